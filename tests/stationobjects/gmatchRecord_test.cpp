/*
 * Checks the bookkeeping of a partly matched reply: where the matched elements lie in the buffer,
 * which values were named, and what becomes of both when the buffer moves. The fixture owns the
 * buffer and the element list; each test builds a gmatchRecord on them and writes the positions by
 * hand, so no matching has to run.
 */
#include <gtest/gtest.h>

#include "definition/gdatabaseTableType.h"
#include "stationobjects/gmessageElementList.h"
#include "stationobjects/gmatchRecord.h"
#include "stationobjects/gmessageElement.h"

namespace {

// A record over a reply buffer for a list of three elements.
class matchRecord : public ::testing::Test {
protected:
    char buffer[16] = {};
    gmessageElementList list{nullptr, 0};

    // addElement answers 0 each time, so it is a status and not an index. A failed ASSERT here
    // keeps the test body from running on a short list.
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(0, list.addElement(gstr("REGEXP")));
    }
    void named(gmatchRecord& r, const char* name)
    {
        int32_t count = 0;
        r.namedValues.defineElement(gstr(name), count)->kind = valueKind::digital;
    }
};

TEST_F(matchRecord, ResetForgetsTheMatch)
{
    gmatchRecord r(buffer, list);
    EXPECT_EQ(3, r.elementCount);
    // One slot more than there are elements, because slot 0 holds the match start.
    ASSERT_EQ(4u, r.positions.size());
    EXPECT_EQ(buffer, r.replyStart);
    r.positions = {buffer + 2, buffer + 4, nullptr, buffer + 7};
    r.counter = 5;
    named(r, "COUNT");
    r.reset(buffer + 1);
    for (const char* p : r.positions)
        EXPECT_EQ(nullptr, p);
    EXPECT_EQ(0, r.counter);
    EXPECT_EQ(0, r.namedValues.countEntries());
    EXPECT_EQ(buffer + 1, r.replyStart);
}

TEST_F(matchRecord, PositionBeforeTakesTheNearestMatchedElement)
{
    gmatchRecord r(buffer, list);
    r.positions = {buffer + 1, buffer + 3, nullptr, nullptr};
    struct row {
        int32_t i;
        const char* expected;
    } rows[] = {{3, buffer + 3}, {2, buffer + 3}, {1, buffer + 3}, {0, buffer + 1}, {9, buffer + 3}};
    // The answer is the nearest set slot at or below i: slots 3 and 2 are null, so both give slot
    // 1. Index 9 lies past the end and is treated like the last slot.
    for (const row& c : rows)
        EXPECT_EQ(c.expected, r.positionBefore(c.i)) << c.i;
    r.positions[1] = nullptr;
    EXPECT_EQ(buffer + 1, r.positionBefore(3)) << "no element matched: the match start";
}

TEST_F(matchRecord, SlideMovesWithTheBufferOrStartsAgain)
{
    gmatchRecord r(buffer, list);
    r.positions = {buffer + 2, buffer + 4, nullptr, buffer + 6};
    named(r, "TEXT");
    // Set positions move back one byte, null ones stay null and named values are kept. From buffer
    // + 2 the start reaches buffer after two calls, so the third has no room left and clears the
    // record.
    r.slide(buffer);
    EXPECT_EQ(buffer + 1, r.positions[0]);
    EXPECT_EQ(buffer + 3, r.positions[1]);
    EXPECT_EQ(nullptr, r.positions[2]);
    EXPECT_EQ(buffer + 5, r.positions[3]);
    EXPECT_EQ(1, r.namedValues.countEntries());
    r.slide(buffer);
    EXPECT_EQ(buffer, r.positions[0]);

    // The match began at the byte the buffer now drops: it cannot be completed.
    r.slide(buffer);
    for (const char* p : r.positions)
        EXPECT_EQ(nullptr, p);
    EXPECT_EQ(0, r.namedValues.countEntries());
    EXPECT_EQ(buffer, r.replyStart);

    // Nothing matched yet: nothing to move, nothing lost.
    named(r, "LATER");
    r.slide(buffer);
    EXPECT_EQ(1, r.namedValues.countEntries());
}

}
