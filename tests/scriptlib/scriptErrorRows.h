#pragma once
// A table of programs that must fail: each row's program, run by the fixture, raises the error
// at the byte offset given.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

struct scriptErrorRow {
    const char* what;
    const char* program;
    int32_t error;
    long offset;
};

// run(program) answers the error (-1 for none) and its offset as .error and .offset.
template <class runner, size_t count>
void expectErrorsAt(const scriptErrorRow (&rows)[count], runner run)
{
    for (const scriptErrorRow& r : rows) {
        const auto o = run(r.program);
        EXPECT_EQ(r.error, o.error) << r.what;
        EXPECT_EQ(r.offset, o.offset) << r.what;
    }
}
