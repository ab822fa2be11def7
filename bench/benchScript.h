#pragma once
// A program given as text and a task that runs it with every statement allowed and no limit,
// for the benchmarks of the interpreter.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/sclSource.h"
#include "script/sclTask.h"

class benchProgram : public sclSource {
public:
    explicit benchProgram(const std::string& text) { code = text.c_str(); }
    const gstr& getName() const override { return name; }
    sclSource* findLocalProgram(const gstr&) override { return nullptr; }
    int isInternal() const override { return 0; }
    gstr name{"BENCH"};
};

class benchTask : public sclTask {
public:
    using sclTask::sclTask;
    int allows(sclCategory) override { return 1; }
    int32_t defaultInstructionLimit() override { return -1; }
    int isStopRequested(gtimeout) override { return 0; }
    void reportError(const sclError& error, sclSource&) override { failed = error.number; }
    int32_t failed = -1;
};

// Runs the program once; a benchmark whose program fails measures nothing, so it stops.
inline void runOnce(const std::string& text)
{
    benchProgram source(text);
    benchTask task(source);
    if (task.run() != 1 || task.failed >= 0) {
        std::fprintf(stderr, "the program failed with script error %d\n", task.failed);
        std::exit(1);
    }
}
