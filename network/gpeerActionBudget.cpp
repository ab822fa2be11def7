/*
 * Charges each line about a peer's action to the budget of its address, and hands back the counts
 * of dropped lines for the caller to journal. Lines are charged as they are offered; the end of a
 * connection or of all sessions settles what is still untold. A budget is refitted before it is
 * used, so a changed journal size limit applies from then on.
 */
#include "network/gpeerActionBudget.h"

#include <algorithm>

#include "base/plog.h"
#include "network/gpeerLinePace.h"
#include "platform/clock.h"

namespace {

// The journal's size limit that gives a station's budget a peer's share.
uint32_t peerShareOfLimit()
{
    const uint32_t limit = plog::getSizeLimit();
    return (limit > 0 ? limit : plog::defaultSizeLimit) / gpeerActionBudget::stationShares;
}

}

void gpeerActionBudget::fit(place& p) { p.budget.fitTo(peerShareOfLimit()); }

uint32_t gpeerActionBudget::bytesPerHour()
{
    glinkJournalBudget budget;
    budget.fitTo(peerShareOfLimit());
    return budget.bytesPerHour();
}

uint32_t gpeerActionBudget::burstBytes()
{
    glinkJournalBudget budget;
    budget.fitTo(peerShareOfLimit());
    return budget.burstBytes();
}

// The reference may point into the vector, which can move when a place is added, so it must not be
// kept across another call.
gpeerActionBudget::place& gpeerActionBudget::placeOf(uint32_t address)
{
    auto found = std::find_if(places.begin(), places.end(), [&](const place& p) { return p.address == address; });
    if (found != places.end())
        return *found;
    if (places.size() < addressesKept) {
        places.emplace_back();
        places.back().address = address;
        fit(places.back());
        return places.back();
    }
    for (place& p : places) {
        // The place was last fitted to an earlier size limit, and whether it is at rest is judged
        // by the present one.
        fit(p);
        if (!p.budget.atRest())
            continue;
        // A full reset, so that the newcomer does not inherit the time at which the former address
        // was last told a count.
        p = place{};
        p.address = address;
        fit(p);
        return p;
    }
    return others;
}

gpeerActionBudget::verdict gpeerActionBudget::offer(uint32_t address, uint32_t lineBytes)
{
    place& p = placeOf(address);
    fit(p);
    const glinkJournalBudget::verdict told = p.budget.offer(lineBytes);
    return {told.write, told.dropped, &p == &others};
}

gpeerActionBudget::untold gpeerActionBudget::connectionEnded(uint32_t address)
{
    auto found = std::find_if(places.begin(), places.end(), [&](const place& p) { return p.address == address; });
    // An address without a place had its lines charged to the others, so the end of its connection
    // may tell their shared count.
    place& p = found != places.end() ? *found : others;
    // Unsigned subtraction survives the wrap: told at tick 4294967000 and asked at 704, the
    // difference is 1000 ms, still within the pace.
    const uint32_t now = gclock::current().tickCount();
    // Ticks wrap after 49 days: only differences are compared.
    if (p.countTold && now - p.countToldAt < gpeerLinePace::paceMs)
        return {};
    fit(p);
    const uint32_t dropped = p.budget.settle(glinkJournalBudget::moment::linkEnd);
    if (dropped == 0)
        return {};
    // Noted only when a count is really told, so an end with nothing to tell does not delay a
    // later count.
    p.countTold = true;
    p.countToldAt = now;
    return {p.address, &p == &others, dropped};
}

std::vector<gpeerActionBudget::untold> gpeerActionBudget::sessionsClosed()
{
    std::vector<untold> told;
    auto settle = [&](place& p, bool isOthers) {
        fit(p);
        if (const uint32_t dropped = p.budget.settle(glinkJournalBudget::moment::linkEnd))
            told.push_back({p.address, isOthers, dropped});
    };
    for (place& p : places)
        settle(p, false);
    settle(others, true);
    return told;
}

void gpeerActionBudget::forget()
{
    places.clear();
    others = place{};
}
