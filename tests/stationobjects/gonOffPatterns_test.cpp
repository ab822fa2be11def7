/*
 * Checks how a pair of OFF and ON patterns is filled from keyword lines and then matched at a
 * cursor. setAttribute answers each line with a setter code, and isComplete turns 1 once both
 * patterns are in. match then writes 0 or 1 as the state and moves the cursor past the bytes it
 * took.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gonOffPatterns.h"

namespace {

TEST(gonOffPatterns, OffIsTriedFirstAtThePositionOnly)
{
    gonOffPatterns p;
    EXPECT_EQ(setter::accepted, p.setAttribute(kwOFF_STRING, gstr("OFF")));
    EXPECT_EQ(0, p.isComplete());
    EXPECT_EQ(setter::accepted, p.setAttribute(kwON_STRING, gstr("ON")));
    EXPECT_EQ(1, p.isComplete());

    struct row {
        const char* name;
        const char* text;
        int result;
        uint32_t state;
        int moved;
    } rows[] = {
        {"off before its longer word", "OFFLINE", 1, 0, 3},
        {"on", "ON AIR", 1, 1, 2},
        {"anchored at the position", " OFF", 0, 99, 0},
        {"neither", "STANDBY", 0, 99, 0},
        {"short text", "O", 0, 99, 0},
    };
    // A failed match has to leave both outputs alone: state starts at 99, which no match writes,
    // and the cursor stays at the start of the text.
    for (const row& r : rows) {
        const char* at = r.text;
        uint32_t state = 99;
        EXPECT_EQ(r.result, p.match(at, static_cast<int64_t>(std::strlen(r.text)), state)) << r.name;
        EXPECT_EQ(r.state, state) << r.name;
        EXPECT_EQ(r.moved, at - r.text) << r.name;
    }

    // A text both patterns match reads as OFF.
    gonOffPatterns both;
    // The pattern for ON also takes the digit 0, so the order of trial decides. Giving ON first
    // shows that the order of the lines does not.
    EXPECT_EQ(setter::accepted, both.setAttribute(kwON_STRING, gstr("\"#+\"")));
    EXPECT_EQ(setter::accepted, both.setAttribute(kwOFF_STRING, gstr("0")));
    const char* text = "0";
    uint32_t state = 99;
    EXPECT_EQ(1, both.match(text, 1, state));
    EXPECT_EQ(0u, state);
}

TEST(gonOffPatterns, KeywordLines)
{
    gonOffPatterns p;
    // A refused line leaves the pattern ungiven, so the next line is accepted and not answered
    // givenTwice.
    EXPECT_EQ(setter::badValue, p.setAttribute(kwON_STRING, gstr("ON, YES")));
    EXPECT_FALSE(p.onPattern.isGiven());
    EXPECT_EQ(setter::accepted, p.setAttribute(kwON_STRING, gstr("ON")));
    EXPECT_EQ(setter::givenTwice, p.setAttribute(kwON_STRING, gstr("YES")));
    EXPECT_EQ(setter::unknown, p.setAttribute(kwNAME, gstr("X")));
}

}
