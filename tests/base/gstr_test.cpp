#include <gtest/gtest.h>

#include "base/gstr.h"
#include "network/gbyteStream.h"

TEST(gstr, NullAndEmptyStayApartThroughCopy)
{
    gstr null;
    gstr empty("");
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    gstr a(null), b(empty);
    EXPECT_TRUE(a.isNull());
    EXPECT_FALSE(b.isNull());
    EXPECT_EQ(0, null.compare(empty));
}
