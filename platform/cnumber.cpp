/*
 * Reads and writes numbers by the "C" locale: strtod_l takes that locale as an argument, while
 * vsnprintf has none and needs the calling thread switched around it.
 */
#include "platform/cnumber.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {
locale_t cLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the "C" locale for the lifetime of the object.
class cLocaleScope {
public:
    cLocaleScope() : previous(uselocale(cLocale())) {}
    ~cLocaleScope() { uselocale(previous); }

private:
    locale_t previous;
};
}

double cStrtod(const char* text, char** end) { return strtod_l(text, end, cLocale()); }

int cFormat(char* buffer, size_t size, const char* format, ...)
{
    cLocaleScope scope;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

std::string cFormatReal(double value)
{
    char buffer[40];
    // Stops at the first precision that reads back equal: 0.1 at 6 digits, 1.0 / 3 at 16. NaN
    // never equals itself, so it runs to 17.
    for (int digits = 6; digits <= 17; ++digits) {
        cFormat(buffer, sizeof buffer, "%.*g", digits, value);
        if (digits == 17 || cStrtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}
