/*
 * Tests a list that sorts numbers into ranges. Each THRESHOLD line adds a limit with its value,
 * kept in ascending order whatever the order of the lines, and BOTTOM gives the value for numbers
 * below the lowest limit. classify then picks the value of the largest limit that the number
 * reaches.
 */
#include <gtest/gtest.h>

#include <vector>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gthresholdList.h"

namespace {

// Follows the linked entries from first through next, so the result shows the stored order.
std::vector<double> order(const gthresholdList& list)
{
    std::vector<double> thresholds;
    for (const gthresholdEntry* e = list.thresholds.first; e; e = e->next)
        thresholds.push_back(e->key);
    return thresholds;
}

TEST(gthresholdList, ThresholdsInOrderEachOnce)
{
    gthresholdList list;
    EXPECT_EQ(0, list.isComplete());
    EXPECT_EQ(setter::accepted, list.setAttribute(kwTHRESHOLD, gstr("10.5, 3")));
    EXPECT_EQ(setter::accepted, list.setAttribute(kwTHRESHOLD, gstr("2, 1")));
    EXPECT_EQ(setter::accepted, list.setAttribute(kwTHRESHOLD, gstr("5, 2")));
    EXPECT_EQ(setter::badValue, list.setAttribute(kwTHRESHOLD, gstr("5, 7")));
    // nan is refused like a text: it compares as neither less nor greater, so it would have no
    // place in an ordered list.
    for (const char* bad : {"5", "5, -1", "5, 1, 2", "x, 1", "nan, 1"})
        EXPECT_EQ(setter::badValue, list.setAttribute(kwTHRESHOLD, gstr(bad))) << bad;
    EXPECT_EQ((std::vector<double>{2, 5, 10.5}), order(list));
    EXPECT_EQ(2u, list.thresholds.first->next->value) << "the refused line left 5 as it was";

    EXPECT_EQ(0, list.isComplete()) << "no BOTTOM";
    EXPECT_EQ(setter::badValue, list.setAttribute(kwBOTTOM, gstr("-1")));
    EXPECT_EQ(setter::accepted, list.setAttribute(kwBOTTOM, gstr("7")));
    EXPECT_EQ(setter::givenTwice, list.setAttribute(kwBOTTOM, gstr("8")));
    EXPECT_EQ(7u, list.bottom);
    EXPECT_EQ(1, list.isComplete());
    EXPECT_EQ(setter::unknown, list.setAttribute(kwVALUE_MAP, gstr("1, 2")));
}

TEST(gthresholdList, ANumberTakesTheValueOfTheLargestThresholdItReaches)
{
    gthresholdList list;
    for (const char* line : {"10, 1", "20, 2"})
        ASSERT_EQ(setter::accepted, list.setAttribute(kwTHRESHOLD, gstr(line)));
    ASSERT_EQ(setter::accepted, list.setAttribute(kwBOTTOM, gstr("0")));
    const struct {
        double number;
        uint32_t value;
    } rows[] = {{9.5, 0}, {10, 1}, {19.9, 1}, {20, 2}, {25, 2}, {-1e300, 0}};
    // A limit belongs to its own range: 10 gives 1 while 9.5 falls to the 0 of BOTTOM, and 19.9
    // still gives 1.
    for (const auto& r : rows)
        EXPECT_EQ(r.value, list.classify(r.number)) << r.number;
}

}
