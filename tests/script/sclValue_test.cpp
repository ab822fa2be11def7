#include <gtest/gtest.h>

#include <cmath>

#include "script/sclValue.h"

namespace {

TEST(sclValue, NumberKindWordTellsTheRangesItFits)
{
    struct row {
        double x;
        int32_t kind;
    } rows[] = {
        {255, 122},        {256, 58},         {2147483647.0, 58}, {2147483648.0, 50}, {4294967295.0, 50},
        {4294967296.0, 2}, {-1, 74},          {-128, 74},         {-129, 10},         {-2147483648.0, 10},
        {-2147483649.0, 2}, {0.5, 2},         {-0.0, 90},         {0, 90},            {HUGE_VAL, 2},
        {NAN, 2},
    };
    for (const row& r : rows) {
        sclValue v;
        v.setNumber(r.x);
        EXPECT_EQ(r.kind, v.kind) << r.x;
    }
}

TEST(sclValue, SettersReplaceTheKind)
{
    sclValue v;
    v.setString(gstr("abc"));
    EXPECT_EQ(1, v.kind);
    v.setNumber(3);
    EXPECT_TRUE(v.text.isNull());
    gstr s;
    EXPECT_EQ(0, v.copyString(s));
    v.setBoolean(7);
    int32_t b = 0;
    EXPECT_EQ(1, v.getBoolean(b));
    EXPECT_EQ(7, b);
    double d = 0;
    EXPECT_EQ(0, v.getNumber(d));
}

}
