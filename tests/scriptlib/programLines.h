#pragma once
// A test program's DECODER and ENCODER entries, given as lines: each entry's keywords up to its
// END.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "definition/gparseObject.h"
#include "script/testTask.h"

using programLine = std::pair<int32_t, const char*>;

inline void defineProgramLines(testProgram& program, const std::vector<programLine>& lines)
{
    gparseObject* open = nullptr;
    for (const programLine& l : lines) {
        if (open) {
            int r = open->setAttribute(l.first, gstr(l.second));
            ASSERT_TRUE(r == setter::accepted || r == setter::complete) << l.second;
            if (r == setter::complete)
                open = nullptr;
            continue;
        }
        ASSERT_EQ(setter::accepted, program.setAttribute(l.first, gstr(l.second), &open)) << l.second;
    }
}
