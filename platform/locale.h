#pragma once
// How the console writes and reads what its operator reads and types in its windows and its
// journal: the French conventions, whatever the machine's locale, since the console speaks
// French. A decimal comma (a point is taken too when the operator types a number), dates as
// dd/mm/yyyy, times on 24 hours with ":", French names of the months and days. Station
// files, settings, the link and the journal file's date stamps never use them
// (platform/cnumber.h). Texts are Windows-1252 like the rest of the system.
#include <array>
#include <cstdint>
#include <string>

#include "platform/clock.h"

struct localeConventions {
    std::string decimalSeparator = ",";
    // 0 month/day/year, 1 day/month/year, 2 year/month/day.
    int dateOrder = 1;
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    bool hourLeadingZero = true;
    bool dayLeadingZero = true;
    bool monthLeadingZero = true;
    // Names of the months (January first) and of the days (Monday first), full and short.
    std::array<std::string, 12> monthNames = {"janvier",
                                              "f\xe9vrier",
                                              "mars",
                                              "avril",
                                              "mai",
                                              "juin",
                                              "juillet",
                                              "ao\xfbt",
                                              "septembre",
                                              "octobre",
                                              "novembre",
                                              "d\xe9"
                                              "cembre"};
    std::array<std::string, 12> monthAbbreviations = {"janv.",
                                                      "f\xe9vr.",
                                                      "mars",
                                                      "avril",
                                                      "mai",
                                                      "juin",
                                                      "juil.",
                                                      "ao\xfbt",
                                                      "sept.",
                                                      "oct.",
                                                      "nov.",
                                                      "d\xe9"
                                                      "c."};
    std::array<std::string, 7> dayNames = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
    std::array<std::string, 7> dayAbbreviations = {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."};
};

// The conventions in force: the console's own, unless a test set others.
localeConventions userLocale();
// Replaces the conventions (tests); null goes back to the console's own.
void setUserLocale(const localeConventions* conventions);

// The number as printf's format writes it (one conversion of a double), with the decimal
// separator in force in place of the point.
std::string formatUserNumber(const char* format, double value);
// An amount of bytes as the operator reads it: in octets below a kibibyte, else in Ko or Mo (of
// 1,024 and 1,048,576 bytes, as the settings count megabytes), whole when exact, else with one
// decimal rounded down, so that an amount is never said larger than it is ("3,5 Mo"); a
// non-breaking space before the unit.
std::string formatByteAmount(int64_t bytes);
// The number of a text that the operator typed: one whole, finite number, blanks around it
// allowed. Its decimal mark may be the separator in force, a comma or a point, whatever the
// separator, so that "1,5" and "1.5" are both one and a half; a text with both marks is not a
// number. "-0" reads as 0. False for anything else (value 0).
bool readUserNumber(const char* text, double& value);
// The decimal mark that a number at the start of the text uses (after blanks, a sign and its
// digits): ',' or '.', else the separator in force. Readers of numbers in the operator's
// conventions read with it, so that a point is understood as well as a comma.
char decimalMarkOf(const char* text);

// Local time of the user's time zone (TZ) against universal time, both as 100 ns units since
// 1601. Each date takes the offset in force on it. False when the time cannot be converted.
bool universalToLocalTime(gfileTime universal, gfileTime& local);
bool localToUniversalTime(gfileTime local, gfileTime& universal);
