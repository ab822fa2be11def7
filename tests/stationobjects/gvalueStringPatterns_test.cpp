/*
 * Tests numbered patterns: a VALUE_STRING line ties a number to a pattern, and match reads the
 * text at the cursor back as that number. Success moves the cursor past the matched bytes; failure
 * leaves both the cursor and the value alone.
 */
#include <gtest/gtest.h>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gvalueStringPatterns.h"

namespace {

TEST(gvalueStringPatterns, TheLowestNumberWhosePatternStartsTheTextWins)
{
    gvalueStringPatterns v;
    EXPECT_EQ(0, v.isComplete());
    EXPECT_EQ(setter::accepted, v.setAttribute(kwVALUE_STRING, gstr("2, OFF")));
    EXPECT_EQ(setter::accepted, v.setAttribute(kwVALUE_STRING, gstr("1, ON")));
    EXPECT_EQ(setter::givenTwice, v.setAttribute(kwVALUE_STRING, gstr("1, OFF")));
    EXPECT_EQ(setter::badValue, v.setAttribute(kwVALUE_STRING, gstr("ON")));
    EXPECT_EQ(setter::badValue, v.setAttribute(kwVALUE_STRING, gstr("3, a, b")));
    EXPECT_EQ(setter::badValue, v.setAttribute(kwVALUE_STRING, gstr("3, x*"))); // may match nothing
    // None of the refused lines for 3 may leave an entry behind.
    EXPECT_EQ(nullptr, v.lists.find(3));
    EXPECT_EQ(setter::unknown, v.setAttribute(kwTITLE, gstr("x")));
    EXPECT_EQ(1, v.isComplete());

    const char* on = "ON";
    const char* position = on;
    uint32_t value = 0;
    EXPECT_EQ(1, v.match(position, 2, value));
    EXPECT_EQ(1u, value);
    EXPECT_EQ(on + 2, position);

    const char* offset = "OFFSET";
    position = offset;
    EXPECT_EQ(1, v.match(position, 6, value));
    EXPECT_EQ(2u, value);
    // OFF matches the start of OFFSET, so three bytes are taken and "SET" remains for whatever
    // reads next.
    EXPECT_EQ(offset + 3, position);

    const char* other = " ON";
    position = other;
    value = 99;
    EXPECT_EQ(0, v.match(position, 3, value));
    EXPECT_EQ(other, position);
    EXPECT_EQ(99u, value);
    position = on;
    EXPECT_EQ(0, v.match(position, 1, value)); // "O" alone is not ON
}

}
