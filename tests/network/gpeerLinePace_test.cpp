#include <gtest/gtest.h>

#include "network/gpeerLinePace.h"
#include "support/manualClockScope.h"

namespace {

using outcome = gpeerLinePace::outcome;
constexpr uint32_t pace = gpeerLinePace::paceMs;
constexpr uint32_t hour = 3600000;

}

// A follower that comes back each second and is cut each time used to be journaled again
// whenever one from its address closed by itself between, and never again after hours of good
// service. Its lines now follow the clock alone.
TEST(gpeerLinePace, AnAddressAndReasonIsToldOncePerPaceTheNextLineCountingThoseNotWritten)
{
    manualClockScope time;
    gpeerLinePace lines;
    constexpr uint32_t a = 0x0A00007F;
    constexpr uint32_t b = 0x0B00007F;
    const struct {
        const char* what;
        uint32_t after; // ms the clock moves before the line
        uint32_t address;
        peerLine why;
        outcome expected;
        uint32_t untold;
        uint32_t sinceMs;
    } rows[] = {
        {"the first of an address", 0, a, peerLine::silent, outcome::line, 0, 0},
        {"the same again at once", 1000, a, peerLine::silent, outcome::nothing, 0, 0},
        {"another reason of that address", 0, a, peerLine::badMessage, outcome::line, 0, 0},
        {"another address", 0, b, peerLine::silent, outcome::line, 0, 0},
        {"the last moment within the pace", pace - 1001, a, peerLine::silent, outcome::nothing, 0, 0},
        {"the pace passed: written, with those not written", 1, a, peerLine::silent, outcome::line, 2, pace},
        {"within the new pace", 60000, a, peerLine::silent, outcome::nothing, 0, 0},
        {"after hours of good service", 3 * hour, a, peerLine::silent, outcome::line, 1, 3 * hour + 60000},
        {"and again after hours", 3 * hour, a, peerLine::silent, outcome::line, 0, 3 * hour},
        {"the other reason's own pace", 0, a, peerLine::badMessage, outcome::line, 0, 6 * hour + pace + 59000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        time.clock.advance(row.after);
        const gpeerLinePace::verdict told = lines.offer(row.address, row.why);
        EXPECT_EQ(row.expected, told.what);
        EXPECT_EQ(row.untold, told.untold);
        EXPECT_EQ(row.sinceMs, told.sinceMs);
    }
}

// A peer that takes a new loopback address for each connection: the table keeps its bound, and
// the journal gets at most a line for each address it remembers and one for the others in any
// pace, the others' line counting every line not written.
TEST(gpeerLinePace, APeerThatVariesItsAddressGetsABoundedNumberOfLinesAPace)
{
    manualClockScope time;
    gpeerLinePace lines;
    constexpr uint32_t peers = 1000;
    constexpr auto kept = static_cast<uint32_t>(gpeerLinePace::keysKept);
    uint32_t address = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        uint32_t written = 0;
        gpeerLinePace::verdict others;
        for (uint32_t i = 0; i < peers; ++i) {
            const gpeerLinePace::verdict told = lines.offer(address++, peerLine::noPlace);
            written += told.what != outcome::nothing;
            if (told.what == outcome::othersLine)
                others = told;
            // The first address of the round comes back at once, and is one of those counted.
            if (i == 0) {
                EXPECT_EQ(outcome::nothing, lines.offer(address - 1, peerLine::noPlace).what);
            }
        }
        EXPECT_EQ(kept + 1, written) << "the remembered ones and the others' line";
        EXPECT_EQ(outcome::othersLine, others.what);
        // The round's first newcomer past the table, the others of the round before (and the
        // line the first address did not write, forgotten with it).
        EXPECT_EQ(round == 0 ? 1u : 1 + (peers - kept - 1) + 1, others.untold);
        EXPECT_EQ(round == 0 ? 0u : pace, others.sinceMs);
        time.clock.advance(pace);
    }
}
