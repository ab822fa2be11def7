/*
 * Replays schedules of lost links and answers and compares the lines they give with the expected
 * ones. linesOf feeds the events in order to one fresh pace, each with its own tick, so no clock
 * is involved and no row affects the next. A spell opens with one "blind" and closes with "back"
 * once answers have held long enough.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/glinkLossPace.h"

namespace {

constexpr uint32_t hold = glinkLossPace::backAfterMs;
// A loss right after a "back" makes the next spell hold this long instead of the short time; a
// loss exactly this long after it no longer does.
constexpr uint32_t relapse = glinkLossPace::relapseMs;

// What happens to a connection at a tick: its link is lost (after it was up, or a pass in
// vain), or an answer comes.
struct event {
    enum { lostLink, passInVain, answer } what;
    uint32_t at;
};

// The lines each schedule writes: "blind", or "back" with the links that broke meanwhile.
std::vector<std::string> linesOf(const std::vector<event>& events)
{
    glinkLossPace pace;
    std::vector<std::string> lines;
    for (const event& e : events) {
        if (e.what == event::answer) {
            // What counts is that a value came, not its size: a count of 0 still gives the line
            // "back 0".
            if (const auto broken = pace.heard(e.at))
                lines.push_back("back " + std::to_string(*broken));
        } else if (pace.lost(e.at, e.what == event::lostLink)) {
            lines.push_back("blind");
        }
    }
    return lines;
}

}

TEST(glinkLossPace, SchedulesAndTheirLines)
{
    // The rows sit on the limits: with answers from 100 on, the one at 100 + hold - 1 is too early
    // and the one at 100 + hold ends the spell. In the last row 0xFFFFFF00 + hold wraps to hold -
    // 0x100, so elapsed time must come from an unsigned difference.
    const struct {
        const char* name;
        std::vector<event> events;
        std::vector<std::string> lines;
    } rows[] = {
        {"answers while nothing was lost", {{event::answer, 0}, {event::answer, 2 * hold}}, {}},
        {"a restart: blind at once, back once the answers held",
         {{event::lostLink, 0}, {event::answer, 100}, {event::answer, 100 + hold - 1}, {event::answer, 100 + hold}},
         {"blind", "back 0"}},
        {"a quiet server's one answer does not end the spell", {{event::lostLink, 0}, {event::answer, 5 * hold}}, {"blind"}},
        {"links that break before they held are counted, passes in vain are not",
         {{event::lostLink, 0},
          {event::answer, 10},
          {event::lostLink, 20},
          {event::passInVain, 1020},
          {event::answer, 1030},
          {event::lostLink, 1030 + hold - 1},
          {event::answer, 3000},
          {event::answer, 3000 + hold}},
         {"blind", "back 2"}},
        {"gone again soon after: back only after minutes",
         {{event::lostLink, 0},
          {event::answer, 0},
          {event::answer, hold},
          {event::lostLink, hold + 1},
          {event::answer, hold + 2},
          {event::answer, 2 * hold + 2},
          {event::answer, hold + 2 + relapse}},
         {"blind", "back 0", "blind", "back 0"}},
        {"gone again minutes later: the short hold again",
         {{event::lostLink, 0},
          {event::answer, 0},
          {event::answer, hold},
          {event::lostLink, hold + relapse},
          {event::answer, hold + relapse},
          {event::answer, 2 * hold + relapse}},
         {"blind", "back 0", "blind", "back 0"}},
        {"the tick count wraps",
         {{event::lostLink, 0xFFFFFF00u}, {event::answer, 0xFFFFFF00u}, {event::answer, hold - 0x100u}},
         {"blind", "back 0"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.lines, linesOf(r.events)) << r.name;
}
