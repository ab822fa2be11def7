// The remote stations this console follows: one per name in any letter case, found, taken out
// and walked under the table's lock, and closed at shut-down only once nobody refers to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gstrBytes.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "support/waitUntil.h"

namespace {

std::unique_ptr<gremoteStation> named(const char* name)
{
    auto station = std::make_unique<gremoteStation>();
    station->name = gstr(name);
    return station;
}

std::vector<std::string> namesIn(const gremoteStationTable& table)
{
    std::vector<std::string> out;
    for (const gremoteStationRef& ref : table.stations())
        out.push_back(bytesOf(ref.station->name));
    return out;
}
}

TEST(remoteStationTable, EnterRefusesAnEqualNameInAnyLetterCase)
{
    gremoteStationTable table;
    const int32_t changes = glinkChangeCount;
    auto nord = named("Nord");
    gremoteStation* entered = nord.get();
    EXPECT_EQ(1, table.enter(nord));
    EXPECT_FALSE(nord) << "the table took it";
    EXPECT_EQ(changes + 1, glinkChangeCount.load()) << "the connection list refills";

    // The settings store keeps both under one key: the second would overwrite the first's.
    for (const char* same : {"Nord", "NORD", "nord"}) {
        auto again = named(same);
        EXPECT_EQ(0, table.enter(again)) << same;
        EXPECT_TRUE(again) << "the caller keeps a refused station";
    }
    auto sud = named("Sud");
    EXPECT_EQ(1, table.enter(sud));
    EXPECT_EQ(2, table.count());
    EXPECT_EQ(changes + 2, glinkChangeCount.load());

    EXPECT_EQ(entered, table.find(gstr("nOrD")));
    EXPECT_EQ(nullptr, table.find(gstr("Nor")));
    EXPECT_EQ(nullptr, table.find(gstr("")));
}

TEST(remoteStationTable, ReferencesCountWhileHeldAndTheWalkFollowsTheTable)
{
    gremoteStationTable table;
    std::vector<std::string> entered;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Poste" + std::to_string(i);
        auto station = named(name.c_str());
        ASSERT_EQ(1, table.enter(station));
        entered.push_back(name);
    }
    std::vector<std::string> walked = namesIn(table);
    std::sort(walked.begin(), walked.end());
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ(entered, walked) << "every station once";

    gremoteStation* poste = table.find(gstr("poste7"));
    ASSERT_NE(nullptr, poste);
    {
        gremoteStationRef held = table.findReferenced(gstr("POSTE7"));
        EXPECT_EQ(poste, held.station);
        EXPECT_EQ(1, poste->useCount());
        std::vector<gremoteStationRef> all = table.stations();
        EXPECT_EQ(2, poste->useCount());
    }
    EXPECT_EQ(0, poste->useCount());
    EXPECT_EQ(nullptr, table.findReferenced(gstr("Absent")).station);
}

TEST(remoteStationTable, RemoveHandsTheStationBackOnce)
{
    gremoteStationTable table;
    auto est = named("Est");
    gremoteStation* station = est.get();
    ASSERT_EQ(1, table.enter(est));
    auto ouest = named("Ouest");
    ASSERT_EQ(1, table.enter(ouest));

    const int32_t changes = glinkChangeCount;
    std::unique_ptr<gremoteStation> out = table.remove(station);
    EXPECT_EQ(station, out.get());
    EXPECT_EQ(changes + 1, glinkChangeCount.load());
    EXPECT_EQ(nullptr, table.find(gstr("Est")));
    EXPECT_EQ(std::vector<std::string>{"Ouest"}, namesIn(table));
    EXPECT_EQ(nullptr, table.remove(station)) << "no longer in the table";
    EXPECT_EQ(nullptr, table.remove(nullptr));

    // A station of the same name that is not the one entered is not taken out.
    auto other = named("Ouest");
    EXPECT_EQ(nullptr, table.remove(other.get()));
    EXPECT_EQ(1, table.count());

    // Its name is free again.
    EXPECT_EQ(1, table.enter(out));
}

TEST(remoteStationTable, EndAllStationsEndsEveryStationAndWaitsForEachOnesThreads)
{
    // More stations than one wait on several objects can take at once, none with a computer:
    // their link threads wait idle for a request, and their watchdogs for their period.
    constexpr int stationCount = 70;
    gremoteStationTable table;
    std::vector<gremoteStation*> entered;
    for (int i = 0; i < stationCount; ++i) {
        auto station = named(("Poste " + std::to_string(i)).c_str());
        entered.push_back(station.get());
        ASSERT_EQ(1, table.enter(station));
        ASSERT_TRUE(startLinkThreads(*entered.back()));
    }
    // And threads of their own that hold each station until they see it ended, the last one
    // longest, as a link thread busy elsewhere would.
    std::atomic<int> released{0};
    std::vector<std::thread> holders;
    for (int i = 0; i < stationCount; ++i) {
        gremoteStation* station = entered[static_cast<size_t>(i)];
        auto* held = new gremoteStationRef(station);
        holders.emplace_back([held, station, i, &released] {
            waitUntil([&] { return station->hasEnded(); });
            if (i == stationCount - 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Counted before the reference goes: the end may return as soon as it has.
            ++released;
            delete held;
        });
    }

    const int32_t links = glinkChangeCount;
    const int32_t stations = gnetworkChangeCount;
    endAllStations(table);
    EXPECT_EQ(stationCount, released.load()) << "every station waited for, not only the first 64";
    for (std::thread& t : holders)
        t.join();
    EXPECT_EQ(0, table.count());
    EXPECT_NE(links, glinkChangeCount.load());
    EXPECT_NE(stations, gnetworkChangeCount.load());

    const int32_t after = glinkChangeCount;
    endAllStations(table);
    EXPECT_EQ(after, glinkChangeCount.load()) << "an empty table changes nothing";
}

TEST(remoteStationTable, AnEndedStationIsDeletedAtIdleOnceNothingRefersToIt)
{
    gremoteStationTable table;
    auto nord = named("Nord");
    gremoteStation* station = nord.get();
    ASSERT_EQ(1, table.enter(nord));
    auto sud = named("Sud");
    ASSERT_EQ(1, table.enter(sud));

    reapEndedStations(table);
    EXPECT_EQ(2, table.count()) << "nothing ended";

    // A screen window of Nord still open holds it as the operator removes it.
    auto window = std::make_unique<gremoteStationRef>(station);
    station->remove();
    const int32_t links = glinkChangeCount;
    reapEndedStations(table);
    EXPECT_EQ(station, table.find(gstr("Nord"))) << "held by its window";
    EXPECT_EQ(links, glinkChangeCount.load());

    window.reset();
    reapEndedStations(table);
    EXPECT_EQ(std::vector<std::string>{"Sud"}, namesIn(table));
    EXPECT_NE(links, glinkChangeCount.load()) << "the lists show it gone";
}
