#include <gtest/gtest.h>

#include <string>

#include "platform/locale.h"
#include "support/timezone.h"

namespace {
constexpr gfileTime unitsPerHour = 36000000000LL;
}

TEST(locale, ConventionsFromTheLocalesFormats)
{
    struct formatsCase {
        const char* radix;
        const char* dateFormat;
        const char* timeFormat;
        const char* decimal;
        int order;
        const char* dateSeparator;
        const char* timeSeparator;
        bool hourZero, dayZero, monthZero;
    };
    const formatsCase cases[] = {
        {".", "%m/%d/%y", "%H:%M:%S", ".", 0, "/", ":", true, true, true},       // C
        {",", "%d/%m/%Y", "%T", ",", 1, "/", ":", true, true, true},             // fr_FR
        {",", "%d.%m.%Y", "%T", ",", 1, ".", ":", true, true, true},             // de_DE
        {".", "%m/%d/%Y", "%r", ".", 0, "/", ":", true, true, true},             // en_US
        {".", "%F", "%R", ".", 2, "-", ":", true, true, true},                   // ISO
        // Separators the system's code page cannot hold keep the default.
        {".", "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "%k.%M.%S", ".", 2, "/", ".", false, true, true},
        {",", "%e/%-m/%Y", "%-H h %M", ",", 1, "/", " h ", false, false, false},
        {".", "%D", "%l:%M:%S %p", ".", 0, "/", ":", false, true, true},
        {"", "", "", ".", 0, "/", ":", true, true, true},
    };
    for (const formatsCase& c : cases) {
        SCOPED_TRACE(std::string(c.dateFormat) + " " + c.timeFormat);
        localeConventions got = conventionsFromFormats(c.radix, c.dateFormat, c.timeFormat);
        EXPECT_EQ(c.decimal, got.decimalSeparator);
        EXPECT_EQ(c.order, got.dateOrder);
        EXPECT_EQ(c.dateSeparator, got.dateSeparator);
        EXPECT_EQ(c.timeSeparator, got.timeSeparator);
        EXPECT_EQ(c.hourZero, got.hourLeadingZero);
        EXPECT_EQ(c.dayZero, got.dayLeadingZero);
        EXPECT_EQ(c.monthZero, got.monthLeadingZero);
    }
    // A separator the system's code page has is converted to it.
    EXPECT_EQ("\xb7", conventionsFromFormats("\xc2\xb7", "", "").decimalSeparator);
    // A separator of more than one character cannot be a decimal separator.
    EXPECT_EQ(".", conventionsFromFormats("\xd9\xab", "", "").decimalSeparator);
}

TEST(locale, TestsCanSetTheConventions)
{
    localeConventions french;
    french.decimalSeparator = ",";
    french.dateOrder = 1;
    setUserLocale(&french);
    EXPECT_EQ(",", userLocale().decimalSeparator);
    EXPECT_EQ(1, userLocale().dateOrder);
    setUserLocale(nullptr);
    localeConventions environment = userLocale();
    EXPECT_EQ(1u, environment.decimalSeparator.size());
}

TEST(locale, LocalTimeTakesTheOffsetOfEachDate)
{
    timeZoneScope paris("CET-1CEST,M3.5.0,M10.5.0/3");
    // 2001-01-01 00:00 UTC and 2001-07-01 00:00 UTC as 100 ns units since 1601.
    const gfileTime winter = (12622780800LL) * 10000000LL;
    const gfileTime summer = winter + 181LL * 24 * unitsPerHour;
    gfileTime local = 0, back = 0;
    ASSERT_TRUE(universalToLocalTime(winter + 1234, local));
    EXPECT_EQ(winter + unitsPerHour + 1234, local);
    ASSERT_TRUE(localToUniversalTime(local, back));
    EXPECT_EQ(winter + 1234, back);
    ASSERT_TRUE(universalToLocalTime(summer, local));
    EXPECT_EQ(summer + 2 * unitsPerHour, local);
    ASSERT_TRUE(localToUniversalTime(local, back));
    EXPECT_EQ(summer, back);

    EXPECT_FALSE(universalToLocalTime(-1, local));
    EXPECT_FALSE(localToUniversalTime(-1, back));
}

TEST(locale, TimesBeyondTheRangeAreRefused)
{
    gfileTime converted = 0;
    {
        // West of UTC, the universal time of the last local times lies past the largest count.
        timeZoneScope newYork("EST5EDT,M3.2.0,M11.1.0");
        EXPECT_FALSE(localToUniversalTime(INT64_MAX, converted));
        EXPECT_FALSE(localToUniversalTime(INT64_MAX - 2 * unitsPerHour, converted));
        ASSERT_TRUE(universalToLocalTime(INT64_MAX, converted));
        EXPECT_EQ(INT64_MAX - 4 * unitsPerHour, converted) << "summer time in September 30828";
    }
    timeZoneScope paris("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_FALSE(universalToLocalTime(INT64_MAX, converted));
}
