/*
 * Turns single losses and answers into one loss report and one return report per spell, with blind
 * marking the time between them.
 */
#include "network/glinkLossPace.h"

bool glinkLossPace::lost(uint32_t now, bool linkWasUp)
{
    // A loss restarts the hold, even inside a spell already told.
    backSince.reset();
    if (blind) {
        if (linkWasUp)
            ++brokenLinks;
        return false;
    }
    blind = true;
    brokenLinks = 0;
    // Unsigned subtraction stays right across a tick wrap. Back at 100000 and lost at 250000 is
    // 150000 apart, so this spell must hold 300000.
    const bool relapse = lastBack && now - *lastBack < relapseMs;
    holdMs = relapse ? relapseMs : backAfterMs;
    return true;
}

std::optional<int32_t> glinkLossPace::heard(uint32_t now)
{
    if (!blind)
        return std::nullopt;
    if (!backSince)
        backSince = now;
    if (now - *backSince < holdMs)
        return std::nullopt;
    blind = false;
    backSince.reset();
    lastBack = now;
    return brokenLinks;
}

gstr glinkLossPace::withBrokenLinks(const gstr& line, int32_t brokenLinks)
{
    constexpr int brokenOnceText = 60470;
    constexpr int brokenText = 60471;
    if (brokenLinks <= 0)
        return line;
    gstr count("");
    count.appendInteger(brokenLinks);
    gstr told;
    told.appendFormat(gstr::loaded(brokenLinks == 1 ? brokenOnceText : brokenText), line, count);
    return told;
}
