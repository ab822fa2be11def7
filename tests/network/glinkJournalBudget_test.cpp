#include <gtest/gtest.h>

#include "base/plog.h"
#include "network/glinkJournalBudget.h"
#include "support/manualClockScope.h"

// At the default journal size: 64 KB at once (some 500 lines, a station's alarms all coming at
// once), then 128 KB an hour.
TEST(glinkJournalBudget, ItIsAShareOfTheJournalsLimit)
{
    glinkJournalBudget budget;
    for (uint32_t limit : {0u, plog::defaultSizeLimit}) {
        budget.fitTo(limit);
        EXPECT_EQ(64u * 1024, budget.burstBytes());
        EXPECT_EQ(128u * 1024, budget.bytesPerHour());
    }
    budget.fitTo(plog::defaultSizeLimit * 4);
    EXPECT_EQ(256u * 1024, budget.burstBytes());
}

// A computer that floods: its burst passes, then every line is either written or counted, and
// each count is told once, when the budget pays for its line and the flood has paused.
TEST(glinkJournalBudget, BeyondTheBurstLinesAreDroppedAndTheirCountToldOnceThePacePaysForIt)
{
    manualClockScope time;
    glinkJournalBudget budget;
    // 3,600 bytes an hour, 1,800 at once: a byte a second.
    budget.fitTo(57600);
    ASSERT_EQ(3600u, budget.bytesPerHour());
    constexpr uint32_t count = glinkJournalBudget::countLineBytes;
    enum class act { offer, heartbeat, linkEnd, newConnection };
    const struct {
        const char* what;
        uint32_t afterSeconds;
        act does;
        uint32_t bytes;
        bool written;
        uint32_t told; // the count to tell now
    } rows[] = {
        {"within the burst", 0, act::offer, 900, true, 0},
        {"the burst spent", 0, act::offer, 900, true, 0},
        {"dropped", 0, act::offer, 100, false, 0},
        {"dropped again", 0, act::offer, 100, false, 0},
        {"a heartbeat within the flood tells nothing", 0, act::heartbeat, 0, false, 0},
        {"a quiet heartbeat that cannot pay for the count", 100, act::heartbeat, 0, false, 0},
        {"a line that cannot pay for itself and the count", count - 100, act::offer, 100, false, 0},
        {"the flood went on", 0, act::heartbeat, 0, false, 0},
        {"the flood paused: the count told", 0, act::heartbeat, 0, false, 3},
        {"nothing left to tell", 1000, act::heartbeat, 0, false, 0},
        {"a line the pace pays for", 0, act::offer, 100, true, 0},
        {"dropped beyond the credit", 0, act::offer, 1000, false, 0},
        {"the next line paid for, the count told with it", 0, act::offer, 900 - count, true, 1},
        {"dropped", 0, act::offer, 1, false, 0},
        {"the link's end tells it, flood or not", count, act::linkEnd, 0, false, 1},
        {"after hours the burst again, no more", 36000, act::offer, 1800, true, 0},
        {"a new connection starts where the last one stood", 0, act::newConnection, 0, false, 0},
        {"and is dropped", 0, act::offer, 1, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        time.clock.advance(row.afterSeconds * 1000);
        glinkJournalBudget::verdict got;
        switch (row.does) {
        case act::offer: got = budget.offer(row.bytes); break;
        case act::heartbeat: got.dropped = budget.settle(glinkJournalBudget::moment::heartbeat); break;
        case act::linkEnd: got.dropped = budget.settle(glinkJournalBudget::moment::linkEnd); break;
        case act::newConnection: budget.fitTo(57600); break;
        }
        EXPECT_EQ(row.written, got.write);
        EXPECT_EQ(row.told, got.dropped);
    }
}
