#pragma once
// The user's regional conventions for what dialogs, the journal and capture lines show:
// the decimal separator and the shape of dates and times. They are read once from the
// environment's LC_NUMERIC and LC_TIME; texts are Windows-1252 like the rest of the system.
// Station files, settings and the link never use them (platform/cnumber.h).
#include <array>
#include <string>

#include "platform/clock.h"

struct localeConventions {
    std::string decimalSeparator = ".";
    // 0 month/day/year, 1 day/month/year, 2 year/month/day.
    int dateOrder = 0;
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    bool hourLeadingZero = true;
    bool dayLeadingZero = true;
    bool monthLeadingZero = true;
    // Names of the months (January first) and of the days (Monday first), full and short.
    std::array<std::string, 12> monthNames = {"January", "February", "March", "April", "May", "June", "July",
                                              "August", "September", "October", "November", "December"};
    std::array<std::string, 12> monthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 7> dayNames = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    std::array<std::string, 7> dayAbbreviations = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
};

// The conventions in force: the environment's, read on first use, unless a test set others.
localeConventions userLocale();
// Replaces the conventions (tests); null goes back to the environment's.
void setUserLocale(const localeConventions* conventions);

// Conventions from a locale's radix character and its strftime date and time formats
// (nl_langinfo D_FMT and T_FMT), all in UTF-8. What cannot be told keeps the default.
localeConventions conventionsFromFormats(const char* radix, const char* dateFormat, const char* timeFormat);

// Local time of the user's time zone (TZ) against universal time, both as 100 ns units since
// 1601. Each date takes the offset in force on it. False when the time cannot be converted.
bool universalToLocalTime(gfileTime universal, gfileTime& local);
bool localToUniversalTime(gfileTime local, gfileTime& universal);
