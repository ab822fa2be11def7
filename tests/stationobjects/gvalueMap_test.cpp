/*
 * Checks a table, filled by VALUE_MAP lines, that translates one integer into another and returns
 * a number without an entry unchanged.
 */
#include <gtest/gtest.h>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gvalueMap.h"

namespace {

TEST(gvalueMap, ANumberIsMappedOnce)
{
    gvalueMap map;
    EXPECT_EQ(setter::accepted, map.setAttribute(kwVALUE_MAP, gstr("3, 7")));
    // The refused 8 must not replace the 7, which map(3) confirms below.
    EXPECT_EQ(setter::badValue, map.setAttribute(kwVALUE_MAP, gstr("3, 8")));
    EXPECT_EQ(setter::accepted, map.setAttribute(kwVALUE_MAP, gstr("202, 1")));
    for (const char* bad : {"3", "4, -1", "4, 5, 6", "x, 1", ""})
        EXPECT_EQ(setter::badValue, map.setAttribute(kwVALUE_MAP, gstr(bad))) << bad;
    EXPECT_EQ(setter::unknown, map.setAttribute(kwTHRESHOLD, gstr("1, 2")));
    EXPECT_EQ(7u, map.map(3));
    EXPECT_EQ(1u, map.map(202));
    EXPECT_EQ(4u, map.map(4));
}

}
