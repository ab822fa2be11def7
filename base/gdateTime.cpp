/*
 * Converts calendar dates to and from counts of 100 ns units since 1 January 1601, and turns
 * dates, times of day and durations into text, in the locale's format or in a fixed one.
 * Arithmetic and zone changes take a date to whole seconds with secondsOf, work on the count, and
 * split it into fields again with fromCount. Locale texts are printf formats that buildTexts
 * derives from the user's settings and keeps in one shared record. Readers reach that record
 * through builtTexts, which builds it on first use if initDateTimeFormats has not. A date outside
 * the showable ranges is formatted as a placeholder of question marks.
 */
#include "base/gdateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/gbyteStream.h"
#include "platform/clock.h"
#include "platform/locale.h"

// Read by formatTimeOfDay on every call, so a change shows in the next text it makes.
std::atomic<bool> useGMT{false};

// What addMilliseconds returns when the date or the sum does not fit the time scale.
const gdateTime gdateTime::invalid;

namespace {
constexpr int64_t unitsPerSecond = 10000000;
constexpr int64_t secondsPerDay = 86400;
// All bits set lies above INT64_MAX, so a caller's single test against INT64_MAX catches both this
// mark and real counts too large for the signed type.
constexpr uint64_t notConvertible = 0xFFFFFFFFFFFFFFFFull;
// Seconds below this fit a count of 100 ns units with room to round.
constexpr double largestSeconds = 1844674407370.0;

bool isLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month must be 1 to 12, since it indexes the table; callers check it first.
int32_t daysInMonth(int32_t month, int32_t year)
{
    static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// The dates the time scale can hold: 1601 to 30827, every field within its range.
bool isConvertible(const gdateTime& d)
{
    // Year 1601 starts the scale and 30827 is the last year that fits whole in a signed 64-bit
    // count. The month is tested before daysInMonth uses it as an index. The milliseconds are not
    // looked at, because secondsOf does not use them.
    return d.year >= 1601 && d.year <= 30827 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= daysInMonth(d.month, d.year) && d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 &&
           d.second >= 0 && d.second <= 59;
}

// Days from 1 January 1601 to the date.
int64_t daysSince1601(int32_t year, int32_t month, int32_t day)
{
    int64_t y = year - 1;
    // Leap days in the years before this one, less the 388 that fall before 1601. For 2000, y is
    // 1999: 499 - 19 + 4 = 484, so 96 leap days. The year's own leap day comes in through
    // daysInMonth below.
    int64_t leapDays = (y / 4 - y / 100 + y / 400) - (1600 / 4 - 1600 / 100 + 1600 / 400);
    int64_t days = 365 * static_cast<int64_t>(year - 1601) + leapDays;
    for (int32_t m = 1; m < month; ++m)
        days += daysInMonth(m, year);
    return days + day - 1;
}

// Whole seconds of a convertible date on the time scale.
int64_t secondsOf(const gdateTime& d)
{
    return daysSince1601(d.year, d.month, d.day) * secondsPerDay + d.hour * 3600 + d.minute * 60 + d.second;
}

// The seven fields of a count of 100 ns units (at most 2^63 - 1: year 30828).
gdateTime fromCount(int64_t count)
{
    gdateTime d;
    int64_t seconds = count / unitsPerSecond;
    // Anything finer than a millisecond is cut off, not rounded.
    d.millisecond = static_cast<int32_t>((count % unitsPerSecond) / 10000);
    int64_t days = seconds / secondsPerDay;
    int64_t ofDay = seconds % secondsPerDay;
    d.hour = static_cast<int32_t>(ofDay / 3600);
    d.minute = static_cast<int32_t>(ofDay / 60 % 60);
    d.second = static_cast<int32_t>(ofDay % 60);

    // 1601 starts a 400-year cycle; its centuries and four-year runs end with their leap day.
    int64_t cycles = days / 146097;
    days %= 146097;
    // The last day of a 400-year cycle would give a fifth century, hence the limit of 3. For 31
    // December 2000, days is 146096: 146096 / 36524 is 4, taken as 3, which leaves 36524; then 24
    // four-year runs leave 1460; 1460 / 365 is 4, again taken as 3, which leaves 365. The year is
    // 1601 + 300 + 96 + 3 = 2000, and day 365 counted from 0 is 31 December.
    int64_t centuries = std::min<int64_t>(days / 36524, 3);
    days -= centuries * 36524;
    int64_t runs = days / 1461;
    days %= 1461;
    int64_t years = std::min<int64_t>(days / 365, 3);
    days -= years * 365;
    d.year = static_cast<int32_t>(1601 + 400 * cycles + 100 * centuries + 4 * runs + years);
    d.month = 1;
    // days counts from 0 here, so a value equal to the month's length already belongs to the next
    // month.
    while (days >= daysInMonth(d.month, d.year)) {
        days -= daysInMonth(d.month, d.year);
        ++d.month;
    }
    d.day = static_cast<int32_t>(days) + 1;
    return d;
}

std::string formatted(const char* format, ...)
{
    // Texts of dates fit the stack buffer unless the locale's separators are long: one pass.
    char shortText[64];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args; a second pass over a long text needs its own copy, taken
    // before that.
    va_copy(again, args);
    int n = std::vsnprintf(shortText, sizeof shortText, format, args);
    va_end(args);
    std::string text;
    if (n > 0 && static_cast<size_t>(n) < sizeof shortText) {
        text.assign(shortText, static_cast<size_t>(n));
    } else if (n > 0) {
        text.resize(static_cast<size_t>(n));
        // The size passed includes the terminating zero, which lands on the string's own
        // terminator. A formatting error or an empty result leaves the text empty.
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

void assign(gstr& text, const std::string& s) { text.assign(s.data(), static_cast<int32_t>(s.size())); }

// A text from the locale, made safe to stand inside a printf format.
std::string literal(const gstr& text)
{
    std::string s;
    for (int32_t i = 0; i < text.length; ++i) {
        s += text.data[i];
        if (text.data[i] == '%')
            s += '%';
    }
    return s;
}

// The global texts. Written by initDateTimeFormats before worker threads start, read after.
struct dateTimeTexts {
    // In each pair, index 0 follows the locale and index 1 is the fixed year-first format. The
    // format, date and order of one index belong together: order tells dateFields how to arrange
    // the arguments.
    std::string format[2];
    std::string placeholder[2];
    std::string date[2]; // the date part of format
    int order[2] = {2, 2};
    int32_t width[2] = {0, 0};
    std::string timeOfDay;
    int32_t timeOfDayWidth = 0;
    std::string durationWithHours;
    std::string durationWithoutHours;
};

dateTimeTexts texts;
// Set only after texts is complete; the release store and the acquire load in builtTexts make the
// finished strings visible to a thread that sees true.
std::atomic<bool> textsBuilt{false};
std::mutex buildMutex;

// A date-time format and its placeholder for one date order and set of separators.
void buildDateTime(int n, int order, const gstr& dateSeparator, const gstr& timeSeparator, bool hourZero, bool dayZero,
                   bool monthZero)
{
    std::string dsep = literal(dateSeparator), tsep = literal(timeSeparator);
    // Placeholders are copied out without going through printf, so they take the separators as
    // they are; the doubled percent signs of literal would show in them.
    std::string dshown(dateSeparator.c_str(), static_cast<size_t>(dateSeparator.length));
    std::string tshown(timeSeparator.c_str(), static_cast<size_t>(timeSeparator.length));
    const char* dayFormat = dayZero ? "%02d" : "%2d";
    const char* dayShown = dayZero ? "??" : " ?";
    const char* monthFormat = monthZero ? "%02d" : "%2d";
    const char* monthShown = monthZero ? "??" : " ?";
    std::string date, dateShown;
    switch (order) {
    case 0:
        date = std::string(monthFormat) + dsep + dayFormat + dsep + "%04d";
        dateShown = std::string(monthShown) + dshown + dayShown + dshown + "????";
        break;
    case 1:
        date = std::string(dayFormat) + dsep + monthFormat + dsep + "%04d";
        dateShown = std::string(dayShown) + dshown + monthShown + dshown + "????";
        break;
    default:
        // Any order but 0 and 1 is stored as year first, which matches the default case of
        // dateFields.
        order = 2;
        date = std::string("%04d") + dsep + monthFormat + dsep + dayFormat;
        dateShown = std::string("????") + dshown + monthShown + dshown + dayShown;
        break;
    }
    texts.date[n] = date;
    texts.format[n] = date + " " + (hourZero ? "%02d" : "%2d") + tsep + "%02d" + tsep + "%02d.%03d";
    texts.placeholder[n] = dateShown + " " + (hourZero ? "??" : " ?") + tshown + "??" + tshown + "??.???";
    texts.order[n] = order;
    // Each question mark stands for one digit or padding blank, so the placeholder is as long as
    // the text of a showable date.
    texts.width[n] = static_cast<int32_t>(texts.placeholder[n].size());
}

// Both callers hold buildMutex while this overwrites the shared texts.
void buildTexts()
{
    int order;
    gstr dateSeparator, timeSeparator;
    bool hourZero, dayZero, monthZero;
    getLocaleDateTimeSettings(order, dateSeparator, timeSeparator, hourZero, dayZero, monthZero);
    gstr decimal = getLocaleString(localeDecimalSeparator);
    char mark = decimal.length > 0 ? decimal.data[0] : '.';

    buildDateTime(0, order, dateSeparator, timeSeparator, hourZero, dayZero, monthZero);
    std::string tsep = literal(timeSeparator);
    // The locale's decimal mark goes before the milliseconds here, while the date-time formats use
    // a point. The mark stands inside a printf format, so a percent sign has to be doubled.
    texts.timeOfDay = std::string(hourZero ? "%02d" : "%2d") + tsep + "%02d" + tsep + "%02d" +
                      (mark == '%' ? std::string("%%") : std::string(1, mark)) + "%03d";
    // Ten characters of digits and mark, two separators, and four blanks to spare: with one-byte
    // separators the text takes 12 of 16.
    texts.timeOfDayWidth = 2 * timeSeparator.length + 14;
    // The duration fields are doubles without a fraction, hence %.0f. The leading field has no
    // fixed width and grows with the duration.
    texts.durationWithHours = "%.0f" + tsep + "%02.0f" + tsep + "%02.0f";
    texts.durationWithoutHours = "%.0f" + tsep + "%02.0f";
    buildDateTime(1, 2, gstr("/"), gstr(":"), true, true, true);
}

const dateTimeTexts& builtTexts()
{
    if (!textsBuilt.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(buildMutex);
        // Another thread may have built the texts while this one waited for the lock. The mutex
        // already orders the memory, so a relaxed load is enough.
        if (!textsBuilt.load(std::memory_order_relaxed)) {
            buildTexts();
            textsBuilt.store(true, std::memory_order_release);
        }
    }
    return texts;
}

// Every number but 0 selects the fixed format, so the index stays within the pairs.
int formatIndex(int formatNumber) { return formatNumber ? 1 : 0; }

// The three date fields in the order of a format.
void dateFields(int order, int32_t month, int32_t day, int32_t year, int32_t out[3])
{
    // These cases must arrange the values as buildDateTime arranges the conversions, or day and
    // month would change places in the text.
    switch (order) {
    case 0:
        out[0] = month;
        out[1] = day;
        out[2] = year;
        break;
    case 1:
        out[0] = day;
        out[1] = month;
        out[2] = year;
        break;
    default:
        out[0] = year;
        out[1] = month;
        out[2] = day;
        break;
    }
}

int64_t currentCount(bool universal)
{
    gfileTime now = getSystemFileTime();
    gfileTime local;
    // When the platform cannot convert to local time, the universal time is returned instead.
    if (!universal && universalToLocalTime(now, local))
        return local;
    return now;
}
}

void gdateTime::setToSystemTime()
{
    // The result is universal time. A negative count leaves the object as it was.
    gfileTime now = getSystemFileTime();
    if (now >= 0)
        *this = fromCount(now);
}

gdateTime gdateTime::fromFileTimeOrNow(uint64_t count)
{
    gdateTime t;
    // Zero and counts beyond the signed range both mean that there is no usable time, and the
    // current time takes their place.
    if (count == 0 || count > static_cast<uint64_t>(INT64_MAX))
        t.setToSystemTime();
    else
        t = fromCount(static_cast<int64_t>(count));
    return t;
}

void gdateTime::toLocalTime()
{
    if (!isConvertible(*this))
        return;
    // Only whole seconds go through the conversion, so the milliseconds are set aside and put
    // back. If the date or the conversion fails, the object stays unchanged.
    int32_t keep = millisecond;
    gfileTime local;
    if (!universalToLocalTime(secondsOf(*this) * unitsPerSecond, local))
        return;
    *this = fromCount(local);
    millisecond = keep;
}

int gdateTime::dayOfWeek() const
{
    if (!isConvertible(*this))
        return 0;
    // Monday is 1 and Sunday 7; 0 is left for a date that cannot be converted. 1 March 2000 is day
    // 145791, whose remainder by 7 is 2, so it gives 3, a Wednesday.
    return static_cast<int>(daysSince1601(year, month, day) % 7) + 1; // 1 January 1601 was a Monday
}

gdateTime gdateTime::addMilliseconds(uint32_t count) const
{
    if (!isConvertible(*this))
        return invalid;
    // The count is rounded to whole seconds: 1499 adds 1 and 1500 adds 2. The date's own
    // milliseconds are dropped, and the result has 0. Widening before adding 500 keeps a count
    // near the 32-bit limit from wrapping.
    int64_t seconds = secondsOf(*this) + (static_cast<int64_t>(count) + 500) / 1000;
    gdateTime result = fromCount(seconds * unitsPerSecond);
    // At most about 50 days are added, so the count cannot overflow, but the sum can reach year
    // 30828, which is refused here.
    return isConvertible(result) ? result : invalid;
}

double gdateTime::toSeconds() const
{
    // The 0 is also the value of midnight on 1 January 1601; a caller cannot tell the two apart.
    if (!isConvertible(*this))
        return 0;
    return static_cast<double>(secondsOf(*this));
}

void gdateTime::setFromSeconds(double seconds)
{
    uint64_t count = secondsToFileTime(seconds);
    // Catches negative, NaN and too large input alike, and leaves the object unchanged.
    if (count > static_cast<uint64_t>(INT64_MAX))
        return;
    *this = fromCount(static_cast<int64_t>(count));
}

int gdateTime::validate() const
{
    // The result is the position of the first wrong field in the order month, day, year, hour,
    // minute, second, millisecond, or -1 when all are in range. The month has to come first,
    // because the day test uses it as an index.
    if (month < 1 || month > 12)
        return 0;
    if (day < 1 || day > daysInMonth(month, year))
        return 1;
    if (year < 1901 || year > 9999)
        return 2;
    if (hour < 0 || hour > 23)
        return 3;
    if (minute < 0 || minute > 59)
        return 4;
    if (second < 0 || second > 59)
        return 5;
    if (millisecond < 0 || millisecond > 999)
        return 6;
    return -1;
}

namespace {
// Dates a text shows; the month's length is not looked at.
bool isShowable(const gdateTime& d)
{
    // These limits also keep each value within the digits that formatFixed gives it: four for the
    // year, three for the milliseconds, two for the others.
    return d.year >= 1900 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.hour >= 0 &&
           d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0 && d.second <= 59 && d.millisecond >= 0 &&
           d.millisecond <= 999;
}

char* putDigits(char* out, int32_t value, int count)
{
    // Fills from the right, so short values get leading zeros: 7 in two places is 07. Digits
    // beyond count would be lost. Returns the place after the last digit.
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + count;
}
}

// Writes exactly fixedTextLength characters and no terminating zero; the caller provides the room.
void gdateTime::formatFixed(char* out) const
{
    // The escaped question marks keep two of them and a slash from being read as a trigraph.
    static const char placeholder[] = "???\?/?\?/?? ??:??:??.???";
    static_assert(sizeof placeholder - 1 == fixedTextLength);
    if (!isShowable(*this)) {
        std::memcpy(out, placeholder, fixedTextLength);
        return;
    }
    out = putDigits(out, year, 4);
    *out++ = '/';
    out = putDigits(out, month, 2);
    *out++ = '/';
    out = putDigits(out, day, 2);
    *out++ = ' ';
    out = putDigits(out, hour, 2);
    *out++ = ':';
    out = putDigits(out, minute, 2);
    *out++ = ':';
    out = putDigits(out, second, 2);
    *out++ = '.';
    putDigits(out, millisecond, 3);
}

void gdateTime::format(gstr& text, int formatNumber) const
{
    // The fixed format needs neither printf nor the shared texts; only the locale's format goes on
    // below.
    if (formatIndex(formatNumber) == 1) {
        char fixed[fixedTextLength];
        formatFixed(fixed);
        text.assign(fixed, fixedTextLength);
        return;
    }
    const dateTimeTexts& t = builtTexts();
    int n = formatIndex(formatNumber);
    if (!isShowable(*this)) {
        assign(text, t.placeholder[n]);
        return;
    }
    int32_t date[3];
    dateFields(t.order[n], month, day, year, date);
    assign(text, formatted(t.format[n].c_str(), date[0], date[1], date[2], hour, minute, second, millisecond));
}

void gdateTime::writeTo(gbyteStream& stream) const
{
    // The order on the wire is month, day, year, then the time, and readFrom must keep to the same
    // order.
    for (int32_t field : {month, day, year, hour, minute, second})
        stream.writeInt32(field);
    if (stream.version > 600)
        stream.writeInt32(millisecond);
}

void gdateTime::readFrom(gbyteStream& stream)
{
    for (int32_t* field : {&month, &day, &year, &hour, &minute, &second})
        *field = stream.readInt32();
    // A peer at version 600 or below sends no milliseconds; the field then keeps the value it had.
    if (stream.version > 600)
        millisecond = stream.readInt32();
}

std::strong_ordering gdateTime::operator<=>(const gdateTime& other) const
{
    // Largest unit first, so the first difference decides. The fields are compared as they stand,
    // which also orders dates that cannot be converted.
    const int32_t mine[7] = {year, month, day, hour, minute, second, millisecond};
    const int32_t theirs[7] = {other.year, other.month, other.day, other.hour, other.minute, other.second, other.millisecond};
    for (int i = 0; i < 7; ++i) {
        if (mine[i] != theirs[i])
            return mine[i] <=> theirs[i];
    }
    return std::strong_ordering::equal;
}

gstr getLocaleString(int item)
{
    localeConventions c = userLocale();
    // Numeric settings are returned as text too; getLocaleDateTimeSettings turns them back into
    // numbers and flags.
    auto digit = [](int n) { return gstr(std::to_string(n).c_str()); };
    switch (item) {
    case localeDecimalSeparator: return gstr(c.decimalSeparator.c_str());
    case localeDateOrder: return digit(c.dateOrder);
    case localeDateSeparator: return gstr(c.dateSeparator.c_str());
    case localeTimeSeparator: return gstr(c.timeSeparator.c_str());
    case localeHourLeadingZero: return digit(c.hourLeadingZero);
    case localeDayLeadingZero: return digit(c.dayLeadingZero);
    case localeMonthLeadingZero: return digit(c.monthLeadingZero);
    default: return gstr();
    }
}

void getLocaleDateTimeSettings(int& dateOrder, gstr& dateSeparator, gstr& timeSeparator, bool& hourLeadingZero,
                               bool& dayLeadingZero, bool& monthLeadingZero)
{
    gstr order = getLocaleString(localeDateOrder);
    dateOrder = order.length > 0 ? order.data[0] - '0' : 0;
    dateSeparator = getLocaleString(localeDateSeparator);
    timeSeparator = getLocaleString(localeTimeSeparator);
    hourLeadingZero = getLocaleString(localeHourLeadingZero).c_str()[0] != '0';
    dayLeadingZero = getLocaleString(localeDayLeadingZero).c_str()[0] != '0';
    monthLeadingZero = getLocaleString(localeMonthLeadingZero).c_str()[0] != '0';
}

double fileTimeToSeconds(uint64_t count)
{
    // Splitting as integers keeps the whole seconds exact; converting a count above 2^53 to double
    // in one step could lose its low bits. 15000000 gives 1 + 0.5.
    return static_cast<double>(count / unitsPerSecond) + static_cast<double>(count % unitsPerSecond) * 1e-7;
}

uint64_t secondsToFileTime(double seconds)
{
    // Written as negated comparisons so that NaN, for which every comparison is false, is refused
    // too.
    if (!(seconds >= 0) || !(seconds < largestSeconds))
        return notConvertible;
    double whole = std::floor(seconds);
    // The fraction may round up to a full 10000000 units; the addition below then carries it into
    // the next second.
    uint64_t units = static_cast<uint64_t>(std::llround((seconds - whole) * 1e7));
    return static_cast<uint64_t>(whole) * unitsPerSecond + units;
}

double currentTimeSeconds(bool universal) { return fileTimeToSeconds(static_cast<uint64_t>(currentCount(universal))); }

namespace {
// Seconds through one of the platform's conversions; -1 outside [0, largest] or when the
// platform cannot convert them.
double convertedSeconds(double seconds, double largest, bool (*convert)(gfileTime, gfileTime&))
{
    if (seconds < 0 || seconds > largest)
        return -1;
    uint64_t count = secondsToFileTime(seconds);
    gfileTime converted;
    // NaN passes the range test above, but secondsToFileTime marks it as not convertible and it
    // ends here.
    if (count > static_cast<uint64_t>(INT64_MAX) || !convert(static_cast<gfileTime>(count), converted))
        return -1;
    return fileTimeToSeconds(static_cast<uint64_t>(converted));
}
}

double localSecondsToUniversal(double seconds) { return convertedSeconds(seconds, 1.844674407371e19, localToUniversalTime); }

double universalSecondsToLocal(double seconds) { return convertedSeconds(seconds, 1.84467440737e19, universalToLocalTime); }

void getTimeOfDay(int32_t& hour, int32_t& minute, int32_t& second, int32_t& millisecond, bool universal)
{
    // One reading of the clock gives all four fields, so they belong to the same moment.
    gdateTime now = fromCount(currentCount(universal));
    hour = now.hour;
    minute = now.minute;
    second = now.second;
    millisecond = now.millisecond;
}

void initDateTimeFormats()
{
    // Builds again even when the texts exist, so it takes up changed locale settings. Readers use
    // the texts without the lock, so no other thread may be formatting during this call.
    std::lock_guard<std::mutex> lock(buildMutex);
    buildTexts();
    textsBuilt.store(true, std::memory_order_release);
}

int32_t dateTimeTextWidth(int formatNumber) { return builtTexts().width[formatIndex(formatNumber)]; }

gstr dateTimeSampleText(int formatNumber)
{
    const dateTimeTexts& t = builtTexts();
    int n = formatIndex(formatNumber);
    int32_t date[3];
    dateFields(t.order[n], 99, 99, 9999, date);
    gstr text;
    // Formats directly, without the range check of format, so that every field is filled with
    // nines; the fixed format gives 9999/99/99 99:99:99.999.
    assign(text, formatted(t.format[n].c_str(), date[0], date[1], date[2], 99, 99, 99, 999));
    return text;
}

void formatTimeOfDay(gstr& text, gstr* date)
{
    const dateTimeTexts& t = builtTexts();
    // One reading of the clock for both: a line made at midnight has its own day.
    const gdateTime now = fromCount(currentCount(useGMT.load()));
    std::string s = formatted(t.timeOfDay.c_str(), now.hour, now.minute, now.second, now.millisecond);
    // Pads with blanks to the common width, the same that blankTimeOfDay fills, so either text can
    // stand in the other's place.
    if (s.size() < static_cast<size_t>(t.timeOfDayWidth))
        s.append(static_cast<size_t>(t.timeOfDayWidth) - s.size(), ' ');
    assign(text, s);
    if (date) {
        int32_t fields[3];
        dateFields(t.order[0], now.month, now.day, now.year, fields);
        assign(*date, formatted(t.date[0].c_str(), fields[0], fields[1], fields[2]));
    }
}

void blankTimeOfDay(gstr& text) { assign(text, std::string(static_cast<size_t>(builtTexts().timeOfDayWidth), ' ')); }

void formatDuration(gstr& text, double seconds, bool withHours)
{
    const dateTimeTexts& t = builtTexts();
    // Rounding comes before the split into fields, so no field can show 60: 3599.6 becomes 3600
    // and reads as one hour, not 59 minutes and 60 seconds. -0.3 rounds to 0 and gets no minus
    // sign.
    double s = std::floor(seconds + 0.5);
    // A negative duration (a clock set back) is its magnitude after a minus sign, not a
    // negative count in every field.
    std::string sign = s < 0 ? "-" : "";
    s = std::fabs(s);
    if (withHours)
        assign(text, sign + formatted(t.durationWithHours.c_str(), std::floor(s / 3600), std::floor(std::fmod(s, 3600) / 60),
                                      std::fmod(s, 60)));
    else
        assign(text, sign + formatted(t.durationWithoutHours.c_str(), std::floor(s / 60), std::fmod(s, 60)));
}
