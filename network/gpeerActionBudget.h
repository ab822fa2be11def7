#pragma once
// What the lines of a peer's granted requests may write into this console's journal: a remote
// command or request started, a sign-on from another computer, the sign-off or the forced
// sign-off it brings. Each tells who did what here, so none is dropped in any use a person makes
// of the link; a peer that asks without end (a program on it in a loop, or a hostile one) is
// bounded as a followed station's computer is (network/glinkJournalBudget.h), with a budget per
// address a quarter of a station's: a sixty-fourth of the journal's size limit an hour, after a
// hundred-and-twenty-eighth at once. At the 2 MB default that is 32 KB an hour, some 300 lines of
// 110 bytes, after 16 KB, some 150 lines at once: an operator who starts a command every 12 s for
// an hour, or a shift's worth of commands within a minute, is written whole, while one peer at
// its whole budget takes more than a day to fill the half of the journal that a cut keeps.
//
// A line the budget cannot pay for is dropped and counted; one line tells the count once the
// budget pays for it: before the peer's next line written, as one of its connections ends (at
// most once every gpeerLinePace::paceMs, so that a peer that connects for each request does not
// write a count each time), or as the server's sessions close.
//
// The table remembers addressesKept addresses. A newcomer takes the place of one whose budget is
// full again with nothing left to tell (forgetting it gives nothing back), and while none is,
// shares one budget with the other newcomers. So whatever addresses peers take, they write at
// most addressesKept + 1 budgets together: an eighth of the journal an hour.
//
// Not locked: its owner's lock is held around it (glinkSessionRegistry).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/glinkJournalBudget.h"

class gpeerActionBudget {
public:
    static constexpr size_t addressesKept = 7;
    // A station's share (glinkJournalBudget::fitTo) divided by this.
    static constexpr uint32_t stationShares = 4;

    struct verdict {
        bool write = false;
        // The lines not written before this one, whose count is to be told first (0: none).
        uint32_t dropped = 0;
        // That count is the newcomers' that shared a budget, not the address's own.
        bool others = false;
    };
    // A line of that address and that many bytes (glinkJournalBudget::lineFrameBytes included)
    // is due: written when its budget pays for it and for the count before it.
    verdict offer(uint32_t address, uint32_t lineBytes);

    struct untold {
        uint32_t address = 0;
        bool others = false;
        uint32_t dropped = 0; // 0: nothing to tell
    };
    // A connection from that address ended: the count to tell now, if any.
    untold connectionEnded(uint32_t address);
    // Every connection ended with the server's sessions: every count the budgets pay for.
    std::vector<untold> sessionsClosed();

    // A budget's figures at the journal's size limit now.
    static uint32_t bytesPerHour();
    static uint32_t burstBytes();
    // Every address as if it had written nothing (tests start from a fresh console).
    void forget();

private:
    struct place {
        uint32_t address = 0;
        glinkJournalBudget budget;
        bool countTold = false;
        uint32_t countToldAt = 0; // the one clock's tick of its last count told at a connection's end
    };
    std::vector<place> places;
    place others;

    // The address's place, or the one a newcomer takes; the others' when none is free.
    place& placeOf(uint32_t address);
    static void fit(place& p);
};
