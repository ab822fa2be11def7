/*
 * Turns a sign-on record into the status pane's text, taking the first case that applies: lock
 * busy, nobody, no end, time up, time left. The lock is held until the return, since the name and
 * place are read from the record while the text is formatted.
 */
#include "ui/windows/signOnPane.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "definition/gsignOnState.h"

namespace {
enum : int {
    textNobody = 127,
    formatTimeLeft = 116,
    formatRemote = 119,
    formatPlace = 32899,
};

// Fills one of the string table's patterns; they hold %s and %d conversions only.
template <class... Args>
gstr formatted(int patternId, Args... args)
{
    const gstr pattern = gstr::loaded(patternId);
    char text[512];
    // snprintf returns the length the whole text needs, so a result of 512 or more is cut to the
    // 511 characters that fit.
    const int n = std::snprintf(text, sizeof text, pattern.c_str(), args...);
    if (n < 0)
        return gstr("");
    return gstr(text, n < static_cast<int>(sizeof text) ? n : static_cast<int>(sizeof text) - 1);
}

bool noEnd(const gdateTime& d)
{
    const gdateTime& none = gdateTime::invalid;
    return d.month == none.month && d.day == none.day && d.year == none.year && d.hour == none.hour && d.minute == none.minute &&
           d.second == none.second;
}
}

signOnPaneText signOnPaneTextOf(gsignOnState& record, double now, const gstr& timeSeparator)
{
    signOnPaneText pane;
    gmutexLock hold(record.signOnLock, gtimeout(0));
    if (!hold.isLocked()) {
        pane.busy = true;
        return pane;
    }
    pane.signedOn = !record.userName.isNull();
    if (!pane.signedOn) {
        pane.text = gstr::loaded(textNobody);
        return pane;
    }
    const char* name = record.userName.c_str();
    if (noEnd(record.signOffTime)) {
        pane.text = record.place.isNull() ? formatted(formatRemote, name) : formatted(formatPlace, name, record.place.c_str());
        return pane;
    }
    const double remaining = record.signOffSeconds - now;
    // Written as a negation so that a NaN also ends here instead of reaching the integer cast.
    if (!(remaining > 0)) {
        pane.text = record.userName;
        return pane;
    }
    // Rounded up, so the last fraction of a second still counts as 1: 3661.2 s left becomes 3662,
    // shown as 1, 1 and 2. The cap keeps the cast within 32 bits.
    const auto s = static_cast<uint32_t>(std::ceil(std::fmin(remaining, 4294967295.0)));
    const char* sep = timeSeparator.c_str();
    pane.text = formatted(formatTimeLeft, name, static_cast<int>(s / 3600), sep, static_cast<int>((s / 60) % 60), sep,
                          static_cast<int>(s % 60));
    return pane;
}
