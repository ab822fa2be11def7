// The status bars' date and time: French whatever the machine's locale, the conventions a
// test sets otherwise.
#include <gtest/gtest.h>

#include "platform/locale.h"
#include "ui/windows/clockText.h"

TEST(clockText, TheDateIsDayMonthYearAndTheTimeHasTwentyFourHours)
{
    const gdateTime evening(12, 14, 2026, 20, 5, 6, 789);
    EXPECT_STREQ("14/12/2026", shortDate(evening).c_str());
    EXPECT_STREQ("20:05:06", clockTime(evening).c_str());
    const gdateTime morning(1, 2, 2027, 8, 0, 9, 0);
    EXPECT_STREQ("02/01/2027", shortDate(morning).c_str());
    EXPECT_STREQ("08:00:09", clockTime(morning).c_str());

    localeConventions iso;
    iso.dateOrder = 2;
    iso.dateSeparator = "-";
    setUserLocale(&iso);
    EXPECT_STREQ("2026-12-14", shortDate(evening).c_str());
    setUserLocale(nullptr);
}
