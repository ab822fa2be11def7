/*
 * Writes numbers and byte amounts in the operator's form, reads typed numbers, and converts file
 * times between universal and local. The number functions take the separator from userLocale(),
 * which copies the conventions out under overrideMutex, so a setUserLocale on another thread can't
 * change them halfway through a text. The two time functions use the C library's time zone
 * instead, and write their result only when they return true.
 */
#include "platform/locale.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <time.h>

#include "platform/cnumber.h"

namespace {
constexpr int64_t unitsPerSecond = 10000000;
constexpr int64_t unixEpochIn1601 = 11644473600LL;

std::mutex overrideMutex;
std::optional<localeConventions> overridden;

// 0xA0 is the non-breaking space of Windows-1252, the byte formatByteAmount puts before its units.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\xa0'; }
}

localeConventions userLocale()
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    return overridden ? *overridden : localeConventions();
}

void setUserLocale(const localeConventions* conventions)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    if (conventions)
        overridden = *conventions;
    else
        overridden.reset();
}

std::string formatUserNumber(const char* format, double value)
{
    char buffer[64];
    cFormat(buffer, sizeof buffer, format, value);
    const std::string separator = userLocale().decimalSeparator;
    std::string shown;
    for (const char* p = buffer; *p; ++p)
        if (*p == '.')
            shown += separator;
        else
            shown += *p;
    return shown;
}

std::string formatByteAmount(int64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes > 1 ? "\xa0octets" : "\xa0octet");
    const bool mega = bytes >= int64_t{1} << 20;
    const int64_t unit = mega ? int64_t{1} << 20 : 1024;
    const char* name = mega ? "\xa0Mo" : "\xa0Ko";
    if (bytes % unit == 0)
        return std::to_string(bytes / unit) + name;
    // Tenths, rounded down.
    const int64_t tenths = bytes * 10 / unit;
    // 1,600 bytes make 15 tenths (16,000 / 1,024 = 15.6), shown as "1,5 Ko"; 1,048,575 bytes give
    // "1023,9 Ko".
    return std::to_string(tenths / 10) + userLocale().decimalSeparator + std::to_string(tenths % 10) + name;
}

char decimalMarkOf(const char* text)
{
    const char* p = text ? text : "";
    while (isBlank(*p))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p == ',' || *p == '.')
        return *p;
    const std::string separator = userLocale().decimalSeparator;
    return separator.empty() ? '.' : separator.front();
}

bool readUserNumber(const char* text, double& value)
{
    value = 0;
    if (!text)
        return false;
    const std::string separator = userLocale().decimalSeparator;
    // The text in the "C" convention: the separator in force, a comma and a point each stand
    // for the decimal point; a second mark is left as a byte that ends the number there.
    std::string c;
    bool marked = false;
    for (std::string_view rest(text); !rest.empty();) {
        size_t taken = 1;
        bool mark = rest.front() == ',' || rest.front() == '.';
        // An empty separator would match everywhere and remove nothing, so the loop would not end.
        // The test runs even after a comma or point matched, so that a longer separator is taken
        // whole.
        if (!separator.empty() && rest.starts_with(separator)) {
            mark = true;
            taken = separator.size();
        }
        // "1,5.2" becomes "1.5", the byte 0x01 and "2", which the final end test refuses.
        if (mark)
            c += marked ? '\x01' : '.';
        else
            c += rest.front();
        marked = marked || mark;
        rest.remove_prefix(taken);
    }
    size_t first = 0;
    while (first < c.size() && isBlank(c[first]))
        ++first;
    size_t last = c.size();
    while (last > first && isBlank(c[last - 1]))
        --last;
    c = c.substr(first, last - first);
    if (c.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    double read = cStrtod(c.c_str(), &end);
    const bool overflow = errno == ERANGE && std::isinf(read);
    if (!std::isfinite(read) || overflow)
        return false;
    value = read == 0 ? 0.0 : read; // "-0" is 0
    return end != c.c_str() && *end == '\0';
}

bool universalToLocalTime(gfileTime universal, gfileTime& local)
{
    if (universal < 0)
        return false;
    time_t seconds = static_cast<time_t>(universal / unitsPerSecond - unixEpochIn1601);
    tm broken;
    if (!localtime_r(&seconds, &broken))
        return false;
    int64_t offset = static_cast<int64_t>(broken.tm_gmtoff) * unitsPerSecond;
    // Tested by subtraction, since the sum itself would overflow near the top of the range; west
    // of UTC, the first hours of 1601 would fall below zero.
    if ((offset > 0 && universal > INT64_MAX - offset) || universal + offset < 0)
        return false;
    local = universal + offset;
    return true;
}

bool localToUniversalTime(gfileTime local, gfileTime& universal)
{
    if (local < 0)
        return false;
    // The local count is split as if it were UTC to get the wall clock fields, which mktime then
    // reads in the user's zone: two hours east, 14:00 becomes 12:00 UTC.
    time_t seconds = static_cast<time_t>(local / unitsPerSecond - unixEpochIn1601);
    tm broken;
    if (!gmtime_r(&seconds, &broken))
        return false;
    // gmtime_r leaves 0 here, which would have summer times read as standard time; a negative
    // value lets mktime decide from the date.
    broken.tm_isdst = -1;
    broken.tm_wday = -1; // mktime sets it when it succeeds
    time_t converted = mktime(&broken);
    // A returned -1 can't mark the failure, as it is also the second before 1970.
    if (broken.tm_wday < 0)
        return false;
    // West of UTC the universal time is later than the local one: near the top of the range it
    // no longer fits the count.
    int64_t result = 0;
    if (__builtin_add_overflow(static_cast<int64_t>(converted), unixEpochIn1601, &result) ||
        __builtin_mul_overflow(result, unitsPerSecond, &result) ||
        __builtin_add_overflow(result, local % unitsPerSecond, &result) || result < 0)
        return false;
    universal = result;
    return true;
}
