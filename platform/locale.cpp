#include "platform/locale.h"

#include <cstdint>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <optional>
#include <time.h>
#include <vector>

#include "platform/textcodec.h"

namespace {
constexpr int64_t unitsPerSecond = 10000000;
constexpr int64_t unixEpochIn1601 = 11644473600LL;

// One strftime conversion of a date or time format: its letter and its padding flag
// ('-' none, '_' blanks, 0 the conversion's own).
struct conversion {
    char letter = 0;
    char flag = 0;
    std::string literalBefore; // the text between the previous conversion and this one
};

// Expands the composite conversions (%D, %F, %T, %R, %r) and splits the format into its
// conversions; E and O modifiers and widths are skipped.
void splitFormat(const char* format, std::vector<conversion>& out)
{
    std::string literal;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            literal += *p;
            continue;
        }
        ++p;
        char flag = 0;
        while (*p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#') {
            if (*p == '-' || *p == '_')
                flag = *p;
            ++p;
        }
        while (*p >= '1' && *p <= '9')
            ++p;
        if (*p == 'E' || *p == 'O')
            ++p;
        if (!*p)
            break;
        const char* expansion = nullptr;
        switch (*p) {
        case 'D': expansion = "%m/%d/%y"; break;
        case 'F': expansion = "%Y-%m-%d"; break;
        case 'T': expansion = "%H:%M:%S"; break;
        case 'R': expansion = "%H:%M"; break;
        case 'r': expansion = "%I:%M:%S %p"; break;
        case '%': literal += '%'; continue;
        default: break;
        }
        if (expansion) {
            std::vector<conversion> inner;
            splitFormat(expansion, inner);
            if (!inner.empty())
                inner.front().literalBefore = literal + inner.front().literalBefore;
            literal.clear();
            out.insert(out.end(), inner.begin(), inner.end());
            continue;
        }
        out.push_back({*p, flag, literal});
        literal.clear();
    }
}

// The text in the system's code page; empty when a character has no place there.
std::string systemText(const std::string& utf8)
{
    std::string converted = utf8ToCp1252(utf8);
    if (converted.find('?') != std::string::npos && utf8.find('?') == std::string::npos)
        return {};
    return converted;
}

localeConventions readEnvironment()
{
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!numeric)
        numeric = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    locale_t timeLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (!timeLocale)
        timeLocale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    // The texts are UTF-8 in UTF-8 locales; bytes of older code sets pass through unchanged.
    localeConventions c;
    if (numeric && timeLocale)
        c = conventionsFromFormats(nl_langinfo_l(RADIXCHAR, numeric), nl_langinfo_l(D_FMT, timeLocale),
                                   nl_langinfo_l(T_FMT, timeLocale));
    if (numeric)
        freelocale(numeric);
    if (timeLocale)
        freelocale(timeLocale);
    return c;
}

std::mutex overrideMutex;
std::optional<localeConventions> overridden;
}

localeConventions conventionsFromFormats(const char* radix, const char* dateFormat, const char* timeFormat)
{
    localeConventions c;
    std::string decimal = systemText(radix ? radix : "");
    if (decimal.size() == 1)
        c.decimalSeparator = decimal;

    std::vector<conversion> parts;
    splitFormat(dateFormat ? dateFormat : "", parts);
    int dayAt = -1, monthAt = -1, yearAt = -1;
    for (size_t i = 0; i < parts.size(); ++i) {
        const conversion& part = parts[i];
        switch (part.letter) {
        case 'd': case 'e':
            if (dayAt < 0) {
                dayAt = static_cast<int>(i);
                c.dayLeadingZero = part.letter == 'd' && part.flag == 0;
            }
            break;
        case 'm':
            if (monthAt < 0) {
                monthAt = static_cast<int>(i);
                c.monthLeadingZero = part.flag == 0;
            }
            break;
        case 'Y': case 'y': case 'G': case 'g': case 'C':
            if (yearAt < 0)
                yearAt = static_cast<int>(i);
            break;
        default: break;
        }
    }
    if (dayAt >= 0 && monthAt >= 0 && yearAt >= 0) {
        if (yearAt < monthAt && yearAt < dayAt)
            c.dateOrder = 2;
        else if (dayAt < monthAt)
            c.dateOrder = 1;
        else
            c.dateOrder = 0;
        std::string separator = parts.size() >= 2 ? systemText(parts[1].literalBefore) : std::string();
        if (!separator.empty())
            c.dateSeparator = separator;
    }

    parts.clear();
    splitFormat(timeFormat ? timeFormat : "", parts);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const conversion& part = parts[i];
        if (part.letter != 'H' && part.letter != 'I' && part.letter != 'k' && part.letter != 'l')
            continue;
        c.hourLeadingZero = (part.letter == 'H' || part.letter == 'I') && part.flag == 0;
        std::string separator = parts[i + 1].letter == 'M' ? systemText(parts[i + 1].literalBefore) : std::string();
        if (!separator.empty())
            c.timeSeparator = separator;
        break;
    }
    return c;
}

localeConventions userLocale()
{
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        if (overridden)
            return *overridden;
    }
    static const localeConventions fromEnvironment = readEnvironment();
    return fromEnvironment;
}

void setUserLocale(const localeConventions* conventions)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    if (conventions)
        overridden = *conventions;
    else
        overridden.reset();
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
    if ((offset > 0 && universal > INT64_MAX - offset) || universal + offset < 0)
        return false;
    local = universal + offset;
    return true;
}

bool localToUniversalTime(gfileTime local, gfileTime& universal)
{
    if (local < 0)
        return false;
    time_t seconds = static_cast<time_t>(local / unitsPerSecond - unixEpochIn1601);
    tm broken;
    if (!gmtime_r(&seconds, &broken))
        return false;
    broken.tm_isdst = -1;
    broken.tm_wday = -1; // mktime sets it when it succeeds
    time_t converted = mktime(&broken);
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
