#pragma once
// A task kind for tests: it allows every category, records the script errors it is given (with
// the report text and the offset in the program), and the user's part of PRINT, CONFIRM and
// INPUT, answering questions from a list.
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "script/sclError.h"
#include "script/sclSource.h"
#include "script/sclTask.h"
#include "script/sclVariable.h"
#include "support/interpreterKey.h"

class testProgram : public sclSource {
public:
    explicit testProgram(const char* text, const char* programName = "TEST") : programName(programName) { code = text; }
    const gstr& getName() const override { return programName; }
    sclSource* findLocalProgram(const gstr& name) override
    {
        for (testProgram* p : library)
            if (p->programName == name)
                return p;
        return nullptr;
    }
    int isInternal() const override { return 0; }

    gstr programName;
    // The programs that CALL finds by name.
    std::vector<testProgram*> library;
};

class testTask : public sclTask {
public:
    using sclTask::sclTask;
    // A test runs a program as a driver's own.
    using sclTask::setDriver;

    // Test seam: the argument readers go on from text, as if a statement's keyword ended there
    // (the cursor is the interpreter's own, script/sclRunState.h).
    void readArgumentsFrom(const char* text) { sclRunStateOf(*this, testInterpreterKey()).readPosition = text; }

    struct report {
        int32_t number;
        long offset; // of the error's position in the program text
        std::string message;
    };

    int allows(sclCategory category) override { return refused != category; }
    int32_t defaultInstructionLimit() override { return limit; }
    int isStopRequested(gtimeout timeout) override
    {
        if (timeout.milliseconds > 0)
            stopWaits.push_back(timeout.milliseconds);
        return stopAfter >= 0 && statements++ >= stopAfter;
    }
    int wait(gtimeout timeout) override
    {
        waits.push_back(timeout.milliseconds);
        return waitAnswer;
    }
    void reportError(const sclError& error, sclSource& source) override
    {
        reports.push_back({error.number, static_cast<long>(error.position - source.code.data),
                           scriptErrorMessage(source.getName(), error.number).c_str()});
    }
    int doPrint(int32_t kind, const gstr& text) override
    {
        prints.push_back(std::to_string(kind) + ":" + std::string(text.data ? text.data : "", text.length));
        return 1;
    }
    int doConfirm(int32_t kind, const gstr& text) override
    {
        prints.push_back("?" + std::to_string(kind) + ":" + text.c_str());
        return answers.empty() ? 0 : (answers.pop_front(), 1);
    }
    int doInput(const gstr& prompt, gstr& text) override
    {
        prints.push_back(std::string("input:") + prompt.c_str());
        if (inputs.empty())
            return 0;
        text = inputs.front().c_str();
        inputs.pop_front();
        return 1;
    }

    // A variable's number (-12345 when there is none) or truth value (-1 when there is none).
    double numberOf(const char* name) const
    {
        sclVariable* v = findVariable(name, static_cast<int32_t>(std::strlen(name)));
        double d = -12345;
        if (v)
            v->getNumber(d);
        return d;
    }
    int32_t truthOf(const char* name) const
    {
        sclVariable* v = findVariable(name, static_cast<int32_t>(std::strlen(name)));
        int32_t t = -1;
        if (v)
            v->getBoolean(t);
        return t;
    }

    // The number of the one error reported, -1 for none.
    int32_t error() const { return reports.empty() ? -1 : reports.back().number; }
    long errorOffset() const { return reports.empty() ? -1 : reports.back().offset; }

    int32_t limit = -1;
    std::optional<sclCategory> refused; // the one category refused, if any
    int32_t stopAfter = -1;
    int32_t statements = 0;
    // The waits of DELAY: with a variable (answered waitAnswer), and without one.
    std::vector<uint32_t> waits;
    std::vector<uint32_t> stopWaits;
    int waitAnswer = 1;
    std::vector<report> reports;
    std::vector<std::string> prints;
    std::deque<int> answers;
    std::deque<std::string> inputs;
};
