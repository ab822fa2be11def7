/*
 * Checks dates, seconds counted from 1601, 100 ns file times and texts against fixed answers,
 * above all at the limits and for bad input. Plain tests compare whole dates after arithmetic,
 * streaming or a zone change. The fixture tests first choose conventions with use and then format,
 * since the texts depend on settings shared by the process: locale, derived formats, useGMT and
 * the installed clock. TearDown resets these, so one test's choice does not reach the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/gdateTime.h"
#include "base/gbyteStream.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "support/timezone.h"

namespace {
constexpr double seconds2001 = 12622780800.0; // 2001-01-01 00:00 on the 1601 scale

std::string text(const gstr& s) { return std::string(s.c_str(), static_cast<size_t>(s.length)); }

std::string formatted(const gdateTime& d, int formatNumber)
{
    gstr s;
    d.format(s, formatNumber);
    return text(s);
}

// Runs with chosen regional conventions; the environment's come back afterwards.
class regionalTexts : public ::testing::Test {
protected:
    void use(const localeConventions& c)
    {
        setUserLocale(&c);
        initDateTimeFormats();
    }
    // GoogleTest calls this after a failed ASSERT too, so a clock or useGMT set by a test that
    // stopped early does not leak.
    void TearDown() override
    {
        setUserLocale(nullptr);
        initDateTimeFormats();
        useGMT = false;
        gclock::install(nullptr);
    }

    // Order 1 puts the day first: 3 February 2001 becomes 03/02/2001. Fields not set here keep
    // their defaults.
    static localeConventions french()
    {
        localeConventions c;
        c.decimalSeparator = ",";
        c.dateOrder = 1;
        return c;
    }
};
}

// validate gives the position of the first bad field: 0 month, 1 day, 2 year, 3 hour, 4 minute, 5
// second, 6 millisecond, or -1 for a good date. The day is judged before the year, within its
// month and year: 29 February 1900 gives 1 because 1900 is no leap year, while 1 January 1900
// gives 2.
TEST(gdateTime, ValidateNamesTheFirstBadField)
{
    struct validateCase {
        gdateTime date;
        int result;
    };
    const validateCase cases[] = {
        {{2, 29, 1900, 0, 0, 0, 0}, 1},
        {{2, 29, 2000, 0, 0, 0, 0}, -1},
        {{2, 29, 2001, 0, 0, 0, 0}, 1},
        {{4, 31, 2001, 0, 0, 0, 0}, 1},
        {{4, 30, 2001, 23, 59, 59, 999}, -1},
        {{1, 1, 1900, 0, 0, 0, 0}, 2},
        {{12, 31, 1900, 0, 0, 0, 0}, 2},
        {{1, 1, 1901, 0, 0, 0, 0}, -1},
        {{1, 1, 10000, 0, 0, 0, 0}, 2},
        {{13, 1, 2001, 0, 0, 0, 0}, 0},
        {{0, 1, 2001, 0, 0, 0, 0}, 0},
        {{1, 0, 2001, 0, 0, 0, 0}, 1},
        {{1, 1, 2001, 24, 0, 0, 0}, 3},
        {{1, 1, 2001, 0, 60, 0, 0}, 4},
        {{1, 1, 2001, 0, 0, 60, 0}, 5},
        {{1, 1, 2001, 0, 0, 0, 1000}, 6},
        {gdateTime::invalid, 0},
    };
    for (const validateCase& c : cases)
        EXPECT_EQ(c.result, c.date.validate()) << c.date.month << "/" << c.date.day << "/" << c.date.year;
}

TEST(gdateTime, TimeScaleFrom1601)
{
    EXPECT_EQ(0.0, gdateTime(1, 1, 1601, 0, 0, 0, 0).toSeconds());
    EXPECT_EQ(11644473600.0, gdateTime(1, 1, 1970, 0, 0, 0, 0).toSeconds());
    EXPECT_EQ(seconds2001 + 3723, gdateTime(1, 1, 2001, 1, 2, 3, 999).toSeconds());
    // A date that does not exist gives 0, the same as midnight on 1 January 1601, so the result
    // alone does not tell them apart.
    EXPECT_EQ(0.0, gdateTime(4, 31, 2001, 0, 0, 0, 0).toSeconds());
    EXPECT_EQ(0.0, gdateTime::invalid.toSeconds());

    gdateTime d;
    d.setFromSeconds(seconds2001 + 59 * 86400 + 0.5); // the day after 28 February 2001
    EXPECT_EQ(gdateTime(3, 1, 2001, 0, 0, 0, 500), d);
    // Doubles of this size lie about 2 microseconds apart, so .016 is not held exactly; it must
    // still come out as 16 ms.
    d.setFromSeconds(gdateTime(2, 29, 2000, 13, 14, 15, 0).toSeconds() + 0.016);
    EXPECT_EQ(gdateTime(2, 29, 2000, 13, 14, 15, 16), d);
    d.setFromSeconds(gdateTime(12, 31, 2400, 23, 59, 59, 0).toSeconds());
    EXPECT_EQ(gdateTime(12, 31, 2400, 23, 59, 59, 0), d);
    for (double bad : {-1.0, 1e13, 1e300}) {
        gdateTime kept(5, 6, 2007, 8, 9, 10, 11);
        kept.setFromSeconds(bad);
        EXPECT_EQ(gdateTime(5, 6, 2007, 8, 9, 10, 11), kept) << bad;
    }

    EXPECT_DOUBLE_EQ(429.4967296, fileTimeToSeconds(0x100000000ull));
    EXPECT_EQ(0x100000000ull, secondsToFileTime(429.4967296));
    EXPECT_EQ(126227808000000000ull, secondsToFileTime(seconds2001));
    EXPECT_EQ(seconds2001, fileTimeToSeconds(126227808000000000ull));
    EXPECT_EQ(0xFFFFFFFFFFFFFFFFull, secondsToFileTime(-0.5));
}

TEST(gdateTime, DayOfWeekAndAddedMilliseconds)
{
    // Monday is 1 and Sunday 7; 0 marks a date that does not exist.
    EXPECT_EQ(1, gdateTime(1, 1, 2001, 0, 0, 0, 0).dayOfWeek());
    EXPECT_EQ(7, gdateTime(1, 7, 2001, 0, 0, 0, 0).dayOfWeek());
    EXPECT_EQ(2, gdateTime(2, 29, 2000, 0, 0, 0, 0).dayOfWeek());
    EXPECT_EQ(1, gdateTime(1, 1, 1601, 0, 0, 0, 0).dayOfWeek());
    EXPECT_EQ(0, gdateTime(2, 30, 2000, 0, 0, 0, 0).dayOfWeek());

    // The start's own 999 ms are dropped and the added time is rounded to whole seconds. From
    // 23:59:59, 1500 ms count as 2 s and give 00:00:01, whereas 1499 ms count as 1 s and give
    // midnight. Adding 0 therefore clears the milliseconds.
    gdateTime lastMoment(12, 31, 2000, 23, 59, 59, 999);
    EXPECT_EQ(gdateTime(1, 1, 2001, 0, 0, 1, 0), lastMoment.addMilliseconds(1500));
    EXPECT_EQ(gdateTime(1, 1, 2001, 0, 0, 0, 0), lastMoment.addMilliseconds(1499));
    EXPECT_EQ(gdateTime(12, 31, 2000, 23, 59, 59, 0), lastMoment.addMilliseconds(0));
    EXPECT_EQ(gdateTime(2, 29, 2000, 0, 0, 0, 0), gdateTime(2, 28, 2000, 23, 59, 59, 0).addMilliseconds(1000));
    // The argument counts as unsigned; read as signed, 0xFFFFFFFF would be -1 and move the date
    // back.
    EXPECT_EQ(gdateTime(2, 18, 2001, 0, 0, 0, 0).addMilliseconds(0xFFFFFFFF),
              gdateTime(4, 8, 2001, 17, 2, 47, 0)); // 49 days 17:02:47.295 later
    EXPECT_EQ(gdateTime::invalid, gdateTime(13, 1, 2000, 0, 0, 0, 0).addMilliseconds(10));
}

TEST(gdateTime, ComparesFieldByFieldFromTheYear)
{
    // a is greater in month, day and time, yet earlier, because the year decides first.
    gdateTime a(12, 31, 2000, 23, 59, 59, 999), b(1, 1, 2001, 0, 0, 0, 0);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(a >= a);
    EXPECT_FALSE(a > a);
    gdateTime c = a;
    c.millisecond = 998;
    EXPECT_TRUE(c < a);
}

// Version 600 holds six 32-bit fields, 24 bytes; 601 adds the milliseconds and makes 28. Month and
// day fill bytes 0 to 7 and the year bytes 8 to 11, so its 0x07 is at 10.
TEST(gdateTime, StreamFormCarriesMillisecondsAbove600)
{
    gdateTime d(1, 2, 2003, 4, 5, 6, 789);
    for (int32_t version : {600, 601}) {
        gmemoryStream stream;
        stream.version = version;
        d.writeTo(stream);
        stream.flush();
        EXPECT_EQ(version > 600 ? 28u : 24u, stream.size());
        EXPECT_EQ(0x07, stream.bytes()[10]); // the year 2003 = 0x07D3, most significant byte first
        // Other values fill the target so that a missed field shows. Version 600 brings no
        // milliseconds, so the 123 must stay.
        gdateTime back(9, 9, 9999, 9, 9, 9, 123);
        back.readFrom(stream);
        EXPECT_EQ(gdateTime(1, 2, 2003, 4, 5, 6, version > 600 ? 789 : 123), back);
    }
}

TEST(gdateTime, UniversalAndLocalTime)
{
    // POSIX zone rule: one hour ahead of UTC, two in summer from late March to late October. 23:30
    // UTC on 1 July is thus 01:30 the next day.
    timeZoneScope paris("CET-1CEST,M3.5.0,M10.5.0/3");
    gdateTime summer(7, 1, 2001, 23, 30, 0, 250);
    summer.toLocalTime();
    EXPECT_EQ(gdateTime(7, 2, 2001, 1, 30, 0, 250), summer);
    gdateTime bad(2, 30, 2001, 0, 0, 0, 0);
    bad.toLocalTime();
    EXPECT_EQ(gdateTime(2, 30, 2001, 0, 0, 0, 0), bad);

    EXPECT_EQ(seconds2001 + 3600, universalSecondsToLocal(seconds2001));
    EXPECT_EQ(seconds2001 - 3600, localSecondsToUniversal(seconds2001));
    // -1 marks a time that cannot be converted. 1.9e19 exceeds 2^64 even as seconds; 1e15 does
    // not, but its 1e22 units of 100 ns do.
    for (double bad : {-1.0, 1.9e19, 1e15}) {
        EXPECT_EQ(-1, universalSecondsToLocal(bad)) << bad;
        EXPECT_EQ(-1, localSecondsToUniversal(bad)) << bad;
    }

    gmanualClock clock;
    // The cast cuts the sum to whole seconds before multiplying; the 789 ms are added as an
    // integer, so no rounding error enters the clock.
    clock.wall = static_cast<gfileTime>(seconds2001 + 45296.789) * 10000000; // 12:34:56.789 UTC
    clock.wall += 7890000;
    gclock::install(&clock);
    EXPECT_DOUBLE_EQ(seconds2001 + 45296.789, currentTimeSeconds(true));
    EXPECT_DOUBLE_EQ(seconds2001 + 45296.789 + 3600, currentTimeSeconds(false));
    gdateTime now;
    now.setToSystemTime();
    EXPECT_EQ(gdateTime(1, 1, 2001, 12, 34, 56, 789), now);
    int32_t h, m, s, ms;
    getTimeOfDay(h, m, s, ms, false);
    EXPECT_EQ(13, h);
    EXPECT_EQ(789, ms);
    gclock::install(nullptr);
}

// Format 0 follows the region, format 1 is fixed with the year first. Both put a point before the
// milliseconds, even with a decimal comma.
TEST_F(regionalTexts, FixedAndRegionalDateTimeTexts)
{
    use(french());
    gdateTime d(2, 3, 2001, 4, 5, 6, 7);
    EXPECT_EQ("03/02/2001 04:05:06.007", formatted(d, 0));
    EXPECT_EQ("2001/02/03 04:05:06.007", formatted(d, 1));
    EXPECT_EQ(23, dateTimeTextWidth(0));
    EXPECT_EQ(23, dateTimeTextWidth(1));
    EXPECT_EQ("99/99/9999 99:99:99.999", text(dateTimeSampleText(0)));
    EXPECT_EQ("9999/99/99 99:99:99.999", text(dateTimeSampleText(1)));

    // The month's length is not looked at; out-of-range fields give the placeholder.
    EXPECT_EQ("2001/02/31 00:00:00.000", formatted(gdateTime(2, 31, 2001, 0, 0, 0, 0), 1));
    EXPECT_EQ("1900/01/01 00:00:00.000", formatted(gdateTime(1, 1, 1900, 0, 0, 0, 0), 1));
    EXPECT_EQ("???\?/?\?/?? ??:??:??.???", formatted(gdateTime(13, 1, 2001, 0, 0, 0, 0), 1));
    EXPECT_EQ("?\?/?\?/???? ??:??:??.???", formatted(gdateTime::invalid, 0));
    EXPECT_EQ("???\?/?\?/?? ??:??:??.???", formatted(gdateTime(1, 1, 1899, 0, 0, 0, 0), 1));
    EXPECT_EQ("???\?/?\?/?? ??:??:??.???", formatted(gdateTime(1, 1, 2001, 0, 0, 0, 1000), 1));

    // A blank replaces a missing leading zero, so the width stays constant: 8 date digits, a
    // blank, 6 time digits, a point and 3 more digits make 19, and separators of twice 1 and twice
    // 3 characters bring it to 27.
    localeConventions american;
    american.dateOrder = 0;
    american.dateSeparator = "-";
    american.timeSeparator = " h ";
    american.hourLeadingZero = false;
    american.dayLeadingZero = false;
    american.monthLeadingZero = false;
    use(american);
    EXPECT_EQ(" 2- 3-2001  4 h 05 h 06.007", formatted(d, 0));
    EXPECT_EQ(" ?- ?-????  ? h ?? h ??.???", formatted(gdateTime::invalid, 0));
    EXPECT_EQ(19 + 2 * (1 + 3), dateTimeTextWidth(0));
    EXPECT_EQ("2001/02/03 04:05:06.007", formatted(d, 1));

    localeConventions iso;
    iso.dateOrder = 2;
    // A separator that looks like a printf directive must be copied as it stands, not interpreted.
    iso.dateSeparator = "%d";
    use(iso);
    EXPECT_EQ("2001%d02%d03 04:05:06.007", formatted(d, 0));
}

// formatFixed writes fixedTextLength characters and no terminator, so the text is built from
// pointer and length. One field out of range turns the whole text into the placeholder.
TEST_F(regionalTexts, FixedTextWrittenDirectlyMatchesEveryField)
{
    use(french());
    struct {
        gdateTime date;
        const char* text;
    } cases[] = {
        {gdateTime(1, 1, 1900, 0, 0, 0, 0), "1900/01/01 00:00:00.000"},
        {gdateTime(12, 31, 9999, 23, 59, 59, 999), "9999/12/31 23:59:59.999"},
        {gdateTime(10, 9, 2026, 10, 20, 30, 40), "2026/10/09 10:20:30.040"},
        {gdateTime(2, 31, 2001, 0, 0, 0, 5), "2001/02/31 00:00:00.005"},
        {gdateTime::invalid, "???\?/?\?/?? ??:??:??.???"},
        {gdateTime(1, 1, 10000, 0, 0, 0, 0), "???\?/?\?/?? ??:??:??.???"},
        {gdateTime(1, 1, 2001, 24, 0, 0, 0), "???\?/?\?/?? ??:??:??.???"},
        {gdateTime(1, 1, 2001, 0, 0, 0, -1), "???\?/?\?/?? ??:??:??.???"},
    };
    for (const auto& c : cases) {
        char out[gdateTime::fixedTextLength + 1];
        out[gdateTime::fixedTextLength] = '#';
        c.date.formatFixed(out);
        EXPECT_EQ(c.text, std::string(out, gdateTime::fixedTextLength));
        EXPECT_EQ('#', out[gdateTime::fixedTextLength]); // nothing written past the text
        EXPECT_EQ(c.text, formatted(c.date, 1));
    }
}

TEST_F(regionalTexts, RegionalTextsLongerThanAShortBufferAreWhole)
{
    localeConventions wordy;
    wordy.dateOrder = 2;
    wordy.dateSeparator = " -date- ";
    wordy.timeSeparator = " heures et minutes puis secondes ";
    use(wordy);
    // With separators of 8 and 33 characters the text has 19 + 2 * (8 + 33) = 101 characters.
    std::string time = " heures et minutes puis secondes ";
    EXPECT_EQ("2001 -date- 02 -date- 03 04" + time + "05" + time + "06.007", formatted(gdateTime(2, 3, 2001, 4, 5, 6, 7), 0));
    EXPECT_EQ(dateTimeTextWidth(0), static_cast<int32_t>(formatted(gdateTime(2, 3, 2001, 4, 5, 6, 7), 0).size()));
}

// The text is 12 characters of time and 4 blanks, as long as the 16 blanks of blankTimeOfDay. Here
// the region's decimal separator does stand before the milliseconds.
TEST_F(regionalTexts, TimeOfDayTakesTheSettingUseGMT)
{
    timeZoneScope paris("CET-1CEST,M3.5.0,M10.5.0/3");
    use(french());
    gmanualClock clock;
    clock.wall = (static_cast<gfileTime>(seconds2001) + 45296) * 10000000 + 7890000; // 12:34:56.789 UTC
    gclock::install(&clock);

    gstr s;
    useGMT = true;
    formatTimeOfDay(s);
    EXPECT_EQ("12:34:56,789    ", text(s));
    useGMT = false;
    formatTimeOfDay(s);
    EXPECT_EQ("13:34:56,789    ", text(s));
    blankTimeOfDay(s);
    EXPECT_EQ(std::string(16, ' '), text(s));

    localeConventions dotted = french();
    dotted.timeSeparator = ".";
    dotted.hourLeadingZero = false;
    use(dotted);
    clock.wall -= 4 * 36000000000LL;
    formatTimeOfDay(s);
    EXPECT_EQ(" 9.34.56,789    ", text(s));
}

// Rounding comes before the split: 59.6 becomes 60 and gives 1:00, not 0:60. Without hours the
// minutes run on, so 3725 s = 62 * 60 + 5 give 62:05. The sign follows the rounded value, hence no
// minus for -0.4.
TEST_F(regionalTexts, DurationsRoundToWholeSecondsFirst)
{
    use(french());
    struct durationCase {
        double seconds;
        bool withHours;
        const char* text;
    };
    const durationCase cases[] = {
        {3725, true, "1:02:05"},   {3725, false, "62:05"},    {59.6, true, "0:01:00"}, {59.6, false, "1:00"},
        {3599.5, true, "1:00:00"}, {59.4, false, "0:59"},     {0, true, "0:00:00"},    {360000, true, "100:00:00"},
        {-59.6, false, "-1:00"},   {-3725, true, "-1:02:05"}, {-0.4, true, "0:00:00"},
    };
    for (const durationCase& c : cases) {
        gstr s;
        formatDuration(s, c.seconds, c.withHours);
        EXPECT_EQ(c.text, text(s)) << c.seconds;
    }
    localeConventions dotted = french();
    dotted.timeSeparator = ".";
    use(dotted);
    gstr s;
    formatDuration(s, 3725, true);
    EXPECT_EQ("1.02.05", text(s));
}

TEST_F(regionalTexts, LocaleItemsAsTheLocaleGivesThem)
{
    use(french());
    EXPECT_STREQ(",", getLocaleString(localeDecimalSeparator).c_str());
    EXPECT_STREQ("1", getLocaleString(localeDateOrder).c_str());
    EXPECT_STREQ("1", getLocaleString(localeHourLeadingZero).c_str());
    EXPECT_TRUE(getLocaleString(99).isNull());
    int order;
    gstr dateSeparator, timeSeparator;
    bool hourZero, dayZero, monthZero;
    getLocaleDateTimeSettings(order, dateSeparator, timeSeparator, hourZero, dayZero, monthZero);
    EXPECT_EQ(1, order);
    EXPECT_STREQ("/", dateSeparator.c_str());
    EXPECT_STREQ(":", timeSeparator.c_str());
    EXPECT_TRUE(hourZero && dayZero && monthZero);
}
