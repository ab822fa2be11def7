/*
 * Checks the script's date and time functions on a scale that counts seconds. Two process-wide
 * settings steer the results: the user's locale, pinned by pinnedLocale, and useGMT, which selects
 * universal or local time. The tests that change useGMT put it back to false at their end, so that
 * the tests after them start from local time.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/gdateTime.h"
#include "platform/locale.h"
#include "script/sclVariable.h"
#include "script/testTask.h"
#include "scriptlib/scriptEvaluation.h"
#include "support/timezone.h"

namespace {

// 1 January 2001 00:00 on the time scale.
const double newYear2001 = 12622780800.0;

// The user's conventions pinned: day/month/year with "-", "." between hours and minutes, and
// French names; the texts built from them for the life of the object.
struct pinnedLocale {
    // Month and day tables count from 0, so index 1 is February and day 0 is Monday.
    // initDateTimeFormats has to follow setUserLocale, because the format texts are built from the
    // conventions in force.
    pinnedLocale()
    {
        localeConventions c;
        c.dateOrder = 1;
        c.dateSeparator = "-";
        c.timeSeparator = ".";
        c.monthNames[1] = "février";
        c.monthAbbreviations[1] = "févr.";
        c.dayNames[0] = "lundi";
        c.dayAbbreviations[6] = "dim.";
        setUserLocale(&c);
        initDateTimeFormats();
    }
    ~pinnedLocale()
    {
        // The same order as in the constructor: the texts have to be built again after the pinned
        // conventions are gone.
        setUserLocale(nullptr);
        initDateTimeFormats();
    }
};

TEST(sclDateTime, TimeIsTheCurrentPointInTime)
{
    for (bool universal : {false, true}) {
        useGMT = universal;
        // Two readings of the clock enclose the script's own, so the check holds however long the
        // run takes.
        double before = currentTimeSeconds(universal);
        testProgram program("T = TIME");
        testTask task(program);
        EXPECT_EQ(1, task.run());
        double after = currentTimeSeconds(universal);
        double t = 0;
        task.findVariable("T", 1)->getNumber(t);
        EXPECT_LE(before, t);
        EXPECT_GE(after, t);
    }
    useGMT = false;
}

TEST(sclDateTime, CalendarFieldsAndTexts)
{
    pinnedLocale locale;
    const std::string feb29 = "MKTIME(2, 29, 2000, 13, 4, 5)";
    // Near 12.6e9 a double moves in steps of about two microseconds, so adding 7.345 is not exact;
    // SECS must still give 12.345 to within a few units in the last place. INTVMINS$ rounds before
    // it splits: 59.6 becomes 60 seconds and shows as "1.00".
    struct {
        std::string expression;
        double number;
        const char* text; // for a text result
    } cases[] = {
        {"MKTIME(1, 1, 2001, 0, 0, 0)", newYear2001, nullptr},
        {"WKDAY(MKTIME(1, 1, 2001, 0, 0, 0))", 1, nullptr},
        {"WKDAY(MKTIME(1, 7, 2001, 0, 0, 0))", 7, nullptr},
        {"YR(" + feb29 + ")", 2000, nullptr},
        {"MON(" + feb29 + ")", 2, nullptr},
        {"DAY(" + feb29 + ")", 29, nullptr},
        {"HRS(" + feb29 + ")", 13, nullptr},
        {"MINS(" + feb29 + ")", 4, nullptr},
        {"SECS(" + feb29 + " + 7.345)", 12.345, nullptr},
        {"MON$(" + feb29 + ")", 0, "février"},
        {"MONAB$(" + feb29 + ")", 0, "févr."},
        {"WKDAY$(MKTIME(1, 1, 2001, 0, 0, 0))", 0, "lundi"},
        {"WKDAYAB$(MKTIME(1, 7, 2001, 0, 0, 0))", 0, "dim."},
        {"MON$(MKTIME(3, 1, 2001, 0, 0, 0))", 0, "mars"},
        {"TIME$(" + feb29 + ")", 0, "29-02-2000 13.04.05.000"},
        {"INTVHRS$(3725)", 0, "1.02.05"},
        {"INTVMINS$(3725)", 0, "62.05"},
        {"INTVMINS$(59.6)", 0, "1.00"},
        {"INTVHRS$(0)", 0, "0.00.00"},
    };
    for (const auto& c : cases) {
        scriptOutcome o = evaluateScript(c.expression, c.text != nullptr);
        EXPECT_EQ(-1, o.error) << c.expression;
        if (c.text)
            EXPECT_EQ(std::string(c.text), o.text) << c.expression;
        else
            EXPECT_DOUBLE_EQ(c.number, o.number) << c.expression;
    }
}

TEST(sclDateTime, TimesOutsideTheCalendar)
{
    // Offsets include four characters that stand before the expression: the 0 in DAY(0) is at 4
    // and is reported at 8. newYear2001 is 146097 days, 400 Gregorian years, after zero, yet zero
    // itself is refused.
    struct {
        const char* expression;
        long offset; // of the argument that is wrong
    } cases[] = {
        {"MKTIME(2, 29, 2001, 0, 0, 0)", 14},
        {"MKTIME(13, 1, 2001, 0, 0, 0)", 11},
        {"MKTIME(1, 1, 1900, 0, 0, 0)", 17},
        {"MKTIME(1, 1, 2001, 0, 60, 0)", 26},
        {"DAY(0)", 8},
        {"DAY(-1)", 8},
        {"WKDAY$(1000000000000000)", 11},
        {"INTVHRS$(-1)", 13},
    };
    for (const auto& c : cases) {
        scriptOutcome o = evaluateScript(c.expression, false);
        EXPECT_EQ(29, o.error) << c.expression;
        EXPECT_EQ(c.offset, o.errorOffset) << c.expression;
    }
}

TEST(sclDateTime, UniversalAndLocalTime)
{
    // Central European time, one hour ahead of GMT in January, hence the 3600. With useGMT set
    // both functions return their argument as it is, so GMT(-5) stays -5; in local time it gives
    // -1.
    timeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct {
        bool universal;
        const char* expression;
        double value;
    } cases[] = {
        {false, "GMT(12622780800)", newYear2001 - 3600},
        {false, "LCTIME(12622780800)", newYear2001 + 3600},
        {false, "GMT(-5)", -1},
        {true, "GMT(12622780800)", newYear2001},
        {true, "LCTIME(12622780800)", newYear2001},
        {true, "GMT(-5)", -5},
    };
    for (const auto& c : cases) {
        useGMT = c.universal;
        scriptOutcome o = evaluateScript(c.expression, false);
        EXPECT_EQ(-1, o.error) << c.expression;
        EXPECT_EQ(c.value, o.number) << c.expression;
    }
    useGMT = false;
}

}
