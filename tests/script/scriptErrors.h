#pragma once
// The check of a table of failing programs: each row's program must stop with the row's
// script error at the row's byte offset in its text.
#include <gtest/gtest.h>

#include <memory>

#include "script/testTask.h"

struct scriptErrorCase {
    const char* text;
    int32_t error;
    long offset;
};

// makeTask builds the task that runs a row's program (a task kind of the test's own, or a
// testTask with limits set).
template <class rowRange, class taskFactory>
void expectScriptErrors(const rowRange& cases, taskFactory makeTask)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testProgram program(c.text);
        auto task = makeTask(program);
        EXPECT_EQ(0, task->run());
        EXPECT_EQ(c.error, task->error());
        EXPECT_EQ(c.offset, task->errorOffset());
    }
}

template <class rowRange>
void expectScriptErrors(const rowRange& cases)
{
    expectScriptErrors(cases, [](testProgram& program) { return std::make_unique<testTask>(program); });
}
