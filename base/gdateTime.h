#pragma once
// Calendar dates and times, the continuous time scale (seconds since 1 January 1601 00:00),
// universal and local time, and the texts of dates, times of day and durations.
//
// The texts follow the user's regional conventions (platform/locale.h): initDateTimeFormats
// builds a small set of printf formats from them once, at start-up, and every text is then
// one call with one of those formats. Format 1 is fixed ("2001/02/03 04:05:06.007") for
// texts that must not depend on the user's conventions, and is written digit by digit;
// format 0 is the regional one.
#include <atomic>
#include <compare>
#include <cstdint>

#include "base/gstr.h"

class gbyteStream;

// The setting "UseGMT": 1 takes the time of day of journal and capture lines in universal
// time, 0 in local time. Set at start-up and by the preferences.
extern std::atomic<bool> useGMT;

class gdateTime {
public:
    // Month, day, year, hour, minute and second -1, millisecond 0: no date known.
    static const gdateTime invalid;

    int32_t month = -1;  // 1-12
    int32_t day = -1;    // 1-31
    int32_t year = -1;   // four digits
    int32_t hour = -1;   // 0-23
    int32_t minute = -1; // 0-59
    int32_t second = -1; // 0-59
    int32_t millisecond = 0;

    gdateTime() = default;
    gdateTime(int32_t month, int32_t day, int32_t year, int32_t hour, int32_t minute, int32_t second, int32_t millisecond)
        : month(month), day(day), year(year), hour(hour), minute(minute), second(second), millisecond(millisecond)
    {}

    // The current universal time, milliseconds included.
    void setToSystemTime();
    // The universal time of a count of 100 ns units since 1601; the current time for 0, the
    // count of a moment never noted (as the counts that record when something last changed).
    static gdateTime fromFileTimeOrNow(uint64_t count);
    // Takes the value as universal time and makes it local time (milliseconds kept); an
    // invalid date is left as it is.
    void toLocalTime();
    // 1 Monday to 7 Sunday; 0 for a date that cannot be converted.
    int dayOfWeek() const;
    // The date count milliseconds after this one, to the whole second: this date's
    // milliseconds are ignored, the count is rounded to the nearest second (halves up) and
    // the result's milliseconds are 0. invalid when this date cannot be converted.
    gdateTime addMilliseconds(uint32_t count) const;
    // Seconds on the time scale (milliseconds ignored); 0 when the date cannot be converted.
    double toSeconds() const;
    // Sets all seven fields; nothing changes when the seconds cannot be converted.
    void setFromSeconds(double seconds);
    // -1 when valid, else the first bad field: 0 month, 1 day (within its month), 2 year
    // (1901-9999), 3 hour, 4 minute, 5 second, 6 millisecond.
    int validate() const;

    // The date-time text of format 0 (regional) or 1 (fixed); the format's placeholder
    // ("????/??/?? ??:??:??.???") when a field is out of range.
    void format(gstr& text, int formatNumber) const;
    // The text of format 1 written to out, without a NUL: always fixedTextLength bytes, the
    // placeholder included. For lines made at a high rate (the journal's): no format is read,
    // nothing is allocated.
    static constexpr int32_t fixedTextLength = 23;
    void formatFixed(char* out) const;

    // Month, day, year, hour, minute, second as 32-bit integers, then the millisecond for
    // peers above version 600.
    void writeTo(gbyteStream& stream) const;
    void readFrom(gbyteStream& stream);

    // Year, month, day, hour, minute, second, millisecond, in that order.
    std::strong_ordering operator<=>(const gdateTime& other) const;
    bool operator==(const gdateTime& other) const { return (*this <=> other) == 0; }
};

// Regional items as the locale gives them (texts, or a digit for the numeric ones); the
// null string for an item it does not know.
enum localeItem {
    localeDecimalSeparator,
    localeDateOrder,
    localeDateSeparator,
    localeTimeSeparator,
    localeHourLeadingZero,
    localeDayLeadingZero,
    localeMonthLeadingZero,
};
gstr getLocaleString(int item);
void getLocaleDateTimeSettings(int& dateOrder, gstr& dateSeparator, gstr& timeSeparator, bool& hourLeadingZero,
                               bool& dayLeadingZero, bool& monthLeadingZero);

// The time scale. A 64-bit count of 100 ns units since 1601 is seconds × 10,000,000.
double fileTimeToSeconds(uint64_t count);
// Rounded to the nearest 100 ns; 0xFFFFFFFFFFFFFFFF for seconds outside the count's range.
uint64_t secondsToFileTime(double seconds);
double currentTimeSeconds(bool universal);
// -1 for seconds that are negative or too large to convert.
double localSecondsToUniversal(double seconds);
double universalSecondsToLocal(double seconds);
void getTimeOfDay(int32_t& hour, int32_t& minute, int32_t& second, int32_t& millisecond, bool universal);

// Builds the formats from the user's conventions. Runs once at start-up before any worker
// thread makes a text; texts asked for earlier build them first.
void initDateTimeFormats();
int32_t dateTimeTextWidth(int formatNumber);
// The format filled with its widest values (99, 9999 for the year, 999 for milliseconds).
gstr dateTimeSampleText(int formatNumber);
// The current time of day (universal with "UseGMT"), padded with blanks to its full width;
// with date, also the day it is, as format 0 writes it.
void formatTimeOfDay(gstr& text, gstr* date = nullptr);
// As many blanks as the time of day is wide.
void blankTimeOfDay(gstr& text);
// Hours, minutes and seconds ("1:02:05"), or minutes and seconds ("62:05"). The seconds are
// rounded to whole seconds first, so 59.6 seconds are "1:00", never "0:60".
void formatDuration(gstr& text, double seconds, bool withHours);
