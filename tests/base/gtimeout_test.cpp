/*
 * Checks a timeout held in whole milliseconds: how it is set from seconds, parsed from text and
 * carried through a stream. Setting and parsing share one rule: a refused value returns 0 and
 * leaves the earlier milliseconds in place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/gtimeout.h"
#include "base/gbyteStream.h"

TEST(gtimeout, SecondsRoundUpToWholeMilliseconds)
{
    struct secondsCase {
        double seconds;
        uint32_t milliseconds;
    };
    const secondsCase cases[] = {
        {0, 0},     {0.0015, 2}, {0.001, 1},
        {0.007, 7}, // 0.007 × 1000 is 7.000000000000001 in binary
        {1e-9, 1},  {2.5, 2500}, {4294967.294, 0xFFFFFFFE},
    };
    for (const secondsCase& c : cases) {
        gtimeout t(123);
        EXPECT_EQ(1, t.setSeconds(c.seconds)) << c.seconds;
        EXPECT_EQ(c.milliseconds, t.milliseconds) << c.seconds;
        EXPECT_FALSE(t.isForever());
    }
}

TEST(gtimeout, BadSecondsFailAndNeverBecomeForever)
{
    // 4294967.295 s is 0xFFFFFFFF ms, one past the largest value accepted above, and 4294967.2945
    // s would reach it by rounding up.
    for (double bad : {-1.0, -1e-9, std::nan(""), 4294967.295, 4294967.2945, 1e300, HUGE_VAL}) {
        gtimeout t(500);
        EXPECT_EQ(0, t.setSeconds(bad)) << bad;
        EXPECT_EQ(500u, t.milliseconds) << bad;
    }
    EXPECT_TRUE(gtimeout::forever.isForever());
    EXPECT_TRUE(gtimeout().isForever());
}

TEST(gtimeout, ParsesSecondsAsAnItem)
{
    gtimeout t(1);
    EXPECT_EQ(1, t.parse("1.5"));
    EXPECT_EQ(1500u, t.milliseconds);
    EXPECT_EQ(0, t.parse("-2"));
    EXPECT_EQ(0, t.parse("nan"));
    EXPECT_EQ(0, t.parse("4294967.295"));
    EXPECT_EQ(0, t.parse("abc"));
    EXPECT_EQ(1500u, t.milliseconds);

    const char* next = nullptr;
    const char* text = "0.25 , 7";
    // A result of 2 means that another item follows the comma and next points at it, past the
    // blanks; 1 means this item was the last.
    EXPECT_EQ(2, t.parseItem(text, next));
    EXPECT_EQ(250u, t.milliseconds);
    EXPECT_STREQ("7", next);
    EXPECT_EQ(1, t.parseItem(next, next));
    EXPECT_EQ(7000u, t.milliseconds);
}

TEST(gtimeout, StreamFormIsOneNetworkOrderInteger)
{
    gmemoryStream stream;
    gtimeout(0x01020304).writeTo(stream);
    gtimeout::forever.writeTo(stream);
    stream.flush();
    // Each timeout takes four bytes, the highest byte first.
    ASSERT_EQ(8u, stream.size());
    EXPECT_EQ(0x01, stream.bytes()[0]);
    EXPECT_EQ(0x04, stream.bytes()[3]);
    gtimeout a(0), b(0);
    a.readFrom(stream);
    b.readFrom(stream);
    EXPECT_EQ(0x01020304u, a.milliseconds);
    EXPECT_TRUE(b.isForever());
}
