/*
 * Checks the conventions used for reading and writing numbers, byte amounts and local times. The
 * tests change process-wide state, namely environment variables, the user locale, the separator
 * and the time zone, mostly through scope objects, so how long each scope lives decides which
 * expectations hold. Numbers are tested in both directions, from typed text to double and from
 * value to text. Times are 100 ns counts since 1601, converted to local time and back under
 * explicit zone rules, up to the ends of the 64-bit range.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/locale.h"
#include "support/environmentScope.h"
#include "support/separatorScope.h"
#include "support/timezone.h"

namespace {
// One hour is 3600 seconds of 10,000,000 units each.
constexpr gfileTime unitsPerHour = 36000000000LL;
}

TEST(locale, TheConsolesConventionsAreFrenchWhateverTheMachinesLocale)
{
    for (const char* machine : {"C", "C.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8"}) {
        environmentScope lang("LANG", machine);
        environmentScope all("LC_ALL", machine);
        const localeConventions c = userLocale();
        EXPECT_EQ(",", c.decimalSeparator) << machine;
        EXPECT_EQ(1, c.dateOrder) << machine;
        EXPECT_EQ("/", c.dateSeparator) << machine;
        EXPECT_EQ(":", c.timeSeparator) << machine;
        EXPECT_TRUE(c.dayLeadingZero && c.monthLeadingZero && c.hourLeadingZero) << machine;
        // Month names count from 0, so 11 is December, and the day names start on Monday. The
        // literal is cut because "cece" style letters after \xe9 would be read as further hex
        // digits.
        EXPECT_EQ("d\xe9"
                  "cembre",
                  c.monthNames[11])
            << machine;
        EXPECT_EQ("lundi", c.dayNames[0]) << machine;
        EXPECT_EQ("dim.", c.dayAbbreviations[6]) << machine;
    }
}

TEST(locale, TestsCanSetTheConventions)
{
    localeConventions english;
    english.decimalSeparator = ".";
    english.dateOrder = 0;
    setUserLocale(&english);
    EXPECT_EQ(".", userLocale().decimalSeparator);
    EXPECT_EQ(0, userLocale().dateOrder);
    // Null brings the built-in French conventions back; without it, later tests in this process
    // would read a point as the separator.
    setUserLocale(nullptr);
    EXPECT_EQ(",", userLocale().decimalSeparator);
    EXPECT_EQ(1, userLocale().dateOrder);
}

TEST(locale, ReadsAWholeFiniteNumberWithEitherDecimalMark)
{
    // A false result still delivers the number read so far: "12abc" gives 12 and "1,234.5" gives
    // 1.234. Text without a number, and values that are not finite, give 0.
    struct readCase {
        const char* name;
        const char* separator;
        const char* text;
        bool whole;
        double value;
    } cases[] = {
        {"comma", ",", "1,5", true, 1.5},
        {"point", ".", "1.5", true, 1.5},
        {"a point where the separator is a comma", ",", "1.5", true, 1.5},
        {"a comma where the separator is a point", ".", "1,5", true, 1.5},
        {"two marks end the number at the second", ",", "1,234.5", false, 1.234},
        {"blanks around", ",",
         " \xa0"
         "2,5 ",
         true, 2.5},
        {"exponent", ",", "-2,5E3", true, -2500},
        {"empty", ",", "", false, 0},
        {"blanks alone", ",", "  ", false, 0},
        {"text after the number", ".", "12abc", false, 12},
        {"no number", ".", "abc", false, 0},
        {"not a number", ".", "nan", false, 0},
        {"infinity", ".", "inf", false, 0},
        {"too large", ".", "1e400", false, 0},
        {"too large negative", ".", "-1e400", false, 0},
        {"minus zero is zero", ".", "-0", true, 0},
        {"the largest double", ".", "1.7976931348623157e308", true, DBL_MAX},
        {"two-character separator written whole", ",,", "3,,25", true, 3.25},
        {"two-character separator as typed", ",,", "3,25", true, 3.25},
    };
    for (const readCase& c : cases) {
        separatorScope locale(c.separator);
        // No row expects -7, so a call that leaves the value untouched is noticed.
        double value = -7;
        EXPECT_EQ(c.whole, readUserNumber(c.text, value)) << c.name;
        EXPECT_EQ(c.value, value) << c.name;
        // Minus zero compares equal to zero, so the comparison above would accept it; the sign bit
        // has to be looked at separately.
        EXPECT_FALSE(std::signbit(value) && value == 0) << c.name;
    }
    double value = -7;
    EXPECT_FALSE(readUserNumber(nullptr, value));
    EXPECT_EQ(0, value);
}

TEST(locale, AnAmountOfBytesIsSaidInItsUnitNeverLargerThanItIs)
{
    // Tenths are cut, not rounded: 2047 bytes are 1.999 Ko and show as 1,9, and one byte short of
    // 4 Mo shows as 3,9, where rounding would give 4,0.
    const struct {
        const char* name;
        int64_t bytes;
        const char* shown; // Windows-1252, a non-breaking space before the unit
    } rows[] = {
        {"one", 1, "1\xa0octet"},
        {"below a kibibyte", 1023, "1023\xa0octets"},
        {"whole kibibytes", 64 * 1024, "64\xa0Ko"},
        {"tenths rounded down", 1024 + 1023, "1,9\xa0Ko"},
        {"whole megabytes, as the settings count them", int64_t{1280} << 20, "1280\xa0Mo"},
        {"just below a whole megabyte more", (int64_t{4} << 20) - 1, "3,9\xa0Mo"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.shown, formatByteAmount(row.bytes)) << row.name;
    separatorScope point(".");
    // Half of 7 Mo is exactly 3.5 Mo, so only the separator is at stake here.
    EXPECT_EQ("3.5\xa0Mo", formatByteAmount((int64_t{7} << 20) / 2));
}

TEST(locale, NumbersAreWrittenWithTheSeparatorAndTheMarkOfATypedNumberIsFound)
{
    EXPECT_EQ("1,5", formatUserNumber("%G", 1.5));
    EXPECT_EQ("64,00", formatUserNumber("%.2f", 64));
    EXPECT_EQ("-1,5E+20", formatUserNumber("%.2G", -1.5e20));
    {
        // The point holds only inside this block; the table below relies on the comma being back
        // for texts that carry no mark.
        separatorScope point(".");
        EXPECT_EQ("1.5", formatUserNumber("%G", 1.5));
        EXPECT_EQ('.', decimalMarkOf("12"));
    }
    // A mark counts only when it follows a leading number, as in " -3.2abc". For "12", the empty
    // text and "abc.5" the answer is the user's own separator.
    const struct {
        const char* text;
        char mark;
    } marks[] = {{"45.5", '.'}, {"45,5", ','}, {" -3.2abc", '.'}, {"+7,", ','}, {"12", ','}, {"", ','}, {"abc.5", ','}};
    for (const auto& m : marks)
        EXPECT_EQ(m.mark, decimalMarkOf(m.text)) << m.text;
}

TEST(locale, LocalTimeTakesTheOffsetOfEachDate)
{
    // POSIX zone strings count westwards, so CET-1 is one hour ahead of UTC. Summer time, two
    // hours ahead, runs from the last Sunday of March to the last Sunday of October.
    timeZoneScope paris("CET-1CEST,M3.5.0,M10.5.0/3");
    // 2001-01-01 00:00 UTC and 2001-07-01 00:00 UTC as 100 ns units since 1601.
    const gfileTime winter = (12622780800LL) * 10000000LL;
    // January to June 2001 have 31 + 28 + 31 + 30 + 31 + 30 = 181 days.
    const gfileTime summer = winter + 181LL * 24 * unitsPerHour;
    gfileTime local = 0, back = 0;
    // The extra 1234 units are a fraction of a second, which must survive the conversion both
    // ways.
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
        // New York is four hours behind UTC at that date, so a local time two hours before the
        // limit still lands two hours past it. The opposite direction subtracts the four hours and
        // fits.
        EXPECT_FALSE(localToUniversalTime(INT64_MAX - 2 * unitsPerHour, converted));
        ASSERT_TRUE(universalToLocalTime(INT64_MAX, converted));
        EXPECT_EQ(INT64_MAX - 4 * unitsPerHour, converted) << "summer time in September 30828";
    }
    timeZoneScope paris("CET-1CEST,M3.5.0,M10.5.0/3");
    // East of UTC the overflow changes sides: here going to local time adds hours to the largest
    // count.
    EXPECT_FALSE(universalToLocalTime(INT64_MAX, converted));
}
