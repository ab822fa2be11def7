/*
 * Collects the start times of a program from its schedule lines and tests a given minute against
 * them. Hours, days and week days become bit masks, while minutes stay a list because 60 values do
 * not fit into 32 bits. A mask with all bits set, or an empty minute list, doubles as the mark
 * that the line has not been given yet.
 */
#include "stationobjects/gscheduleEntry.h"

#include <algorithm>

#include "base/gstr.h"
#include "definition/gkeywordTokens.h"

namespace {

// The comma-separated values lo..hi of a line into bits of the mask, each value once.
int parseMask(const gstr& value, uint32_t& mask, int32_t lo, int32_t hi)
{
    // No accepted line can produce this value: hours end at bit 23, and days and week days never
    // set bit 0.
    if (mask != gscheduleEntry::allValues)
        return setter::givenTwice;
    uint32_t bits = 0;
    const char* text = value.c_str();
    for (;;) {
        const char* next = nullptr;
        int32_t n = 0;
        int status = parseIntegerItem(text, next, n);
        // The range test comes before the shift, which keeps the shift count within 0 to 31. For
        // "1, 3" the bits become 2, then 10.
        if (status == 0 || n < lo || n > hi || (bits & (1u << n)))
            return setter::badValue;
        bits |= 1u << n;
        if (status == 1)
            break;
        text = next;
    }
    mask = bits;
    return setter::accepted;
}

}

int gscheduleEntry::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwMINUTES: {
        if (!minutes.empty())
            return setter::givenTwice;
        std::vector<int32_t> given;
        const char* text = value.c_str();
        for (;;) {
            const char* next = nullptr;
            int32_t n = 0;
            int status = parseIntegerItem(text, next, n);
            if (status == 0 || n < 0 || n > 59 || std::find(given.begin(), given.end(), n) != given.end())
                return setter::badValue;
            given.push_back(n);
            if (status == 1)
                break;
            text = next;
        }
        // Stored only once the whole line has been read, so a bad value leaves the list empty.
        minutes = std::move(given);
        return setter::accepted;
    }
    case kwHOURS: return parseMask(value, hours, 0, 23);
    case kwDAYS: return parseMask(value, days, 1, 31);
    case kwWEEK_DAYS: return parseMask(value, weekDays, 1, 7);
    default: return gparseObject::setAttribute(token, value);
    }
}

bool gscheduleEntry::matches(int32_t day, int32_t weekDay, int32_t hour, int32_t minute) const
{
    // Day and hour are shift counts and must lie in 0 to 31. A day of month and a week day that
    // are both given must both fit.
    return (days & (1u << day)) && (hours & (1u << hour)) && std::find(minutes.begin(), minutes.end(), minute) != minutes.end() &&
           (weekDays == allValues || (weekDays & (1u << weekDay)));
}
