/*
 * Checks the station's counts of active and unacknowledged alarms and the calls the grand
 * summaries get when those counts leave or reach zero. updateStationCounters takes one register's
 * flags before and after a change and adjusts the global counts. The tests drain the request queue
 * after each change before they look at the summaries, so the fixture has to start the queue
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/grequest.h"
#include "definition/gstationAlarms.h"
#include "definition/gstationState.h"
#include "registers/ggrandSummaryList.h"
#include "support/drainRequests.h"

namespace {

class recordingSummary : public ggrandSummary {
public:
    void setSummaryState(int32_t on) override { calls.push_back(on ? "on" : "off"); }
    void acknowledgeSummary() override { calls.push_back("acknowledge"); }
    std::vector<std::string> calls;
};

class stationAlarms : public ::testing::Test {
public:
    // One register's flags before and after, then the totals expected once it is done.
    // summaryCalls lists this step's calls only.
    struct change {
        const char* what;
        int32_t oldAlarm, oldUnacknowledged, newAlarm, newUnacknowledged;
        int32_t alarms, unacknowledged;
        int32_t counterStep;
        std::vector<std::string> summaryCalls;
    };

protected:
    void SetUp() override
    {
        // The counts are globals, so they are reset on both sides of a test.
        gstationAlarmCount = 0;
        gstationUnacknowledgedCount = 0;
        ASSERT_TRUE(startRequestQueue());
    }
    void TearDown() override
    {
        // Stopped ahead of the flush, so that no request is left over for the next test.
        stopRequestQueue();
        flushRequestQueue();
        gstationAlarmCount = 0;
        gstationUnacknowledgedCount = 0;
    }
    void play(const std::vector<change>& story, recordingSummary* summary)
    {
        for (const change& c : story) {
            // The change counter is not reset between tests, so only its step can be compared.
            const int32_t counter = getStationChangeCounter();
            const size_t before = summary ? summary->calls.size() : 0;
            updateStationCounters(c.oldAlarm, c.oldUnacknowledged, c.newAlarm, c.newUnacknowledged);
            drainRequests();
            EXPECT_EQ(c.alarms, gstationAlarmCount) << c.what;
            EXPECT_EQ(c.unacknowledged, gstationUnacknowledgedCount) << c.what;
            EXPECT_EQ(counter + c.counterStep, getStationChangeCounter()) << c.what;
            if (summary) {
                EXPECT_EQ(c.summaryCalls, std::vector<std::string>(summary->calls.begin() + before, summary->calls.end()))
                    << c.what;
            }
        }
    }
};

// Two registers go into unacknowledged alarm, are acknowledged, and leave their alarms.
const std::vector<stationAlarms::change> twoAlarms = {
    {"first unacknowledged alarm", 0, 0, 1, 1, 1, 1, 1, {"on"}},
    {"second alarm while the first waits", 0, 0, 1, 1, 2, 2, 0, {}},
    {"an alarm without a change of its flags", 1, 1, 1, 1, 2, 2, 0, {}},
    {"first acknowledged", 1, 1, 1, 0, 2, 1, 0, {}},
    {"last acknowledged: still active", 1, 1, 1, 0, 2, 0, 1, {"acknowledge"}},
    {"first alarm ends", 1, 0, 0, 0, 1, 0, 0, {}},
    {"last alarm ends", 1, 0, 0, 0, 0, 0, 0, {"off"}},
    {"an alarm acknowledged at once", 0, 0, 1, 0, 1, 0, 0, {"on", "acknowledge"}},
    {"it ends", 1, 0, 0, 0, 0, 0, 0, {"off"}},
};

// "on" comes when the alarms go from 0 to 1 and "off" when they return to 0; the second alarm, 1
// to 2, calls nothing. "acknowledge" comes when the last waiting alarm is acknowledged, or when an
// alarm starts already acknowledged. The change counter steps only where the unacknowledged count
// leaves or reaches 0.
TEST_F(stationAlarms, GrandSummariesFollowTheZeroCrossingsOfTheCounts)
{
    recordingSummary first, second;
    first.joinGrandSummaries();
    second.joinGrandSummaries();
    second.joinGrandSummaries(); // once only
    play(twoAlarms, &first);
    // A second entry in the list from the repeated join would double the calls of second.
    EXPECT_EQ(first.calls, second.calls);
}

TEST_F(stationAlarms, WithoutGrandSummariesOnlyTheCountsAndCountersMove)
{
    ASSERT_EQ(0, hasGrandSummaries());
    play(twoAlarms, nullptr);
}

TEST_F(stationAlarms, ASummaryThatIsDestroyedLeavesTheList)
{
    {
        recordingSummary gone;
        gone.joinGrandSummaries();
        EXPECT_EQ(1, hasGrandSummaries());
    }
    EXPECT_EQ(0, hasGrandSummaries());
    // If the list still held the destroyed summary, this new alarm would call into it.
    updateStationCounters(0, 0, 1, 1);
    drainRequests();
}

}
