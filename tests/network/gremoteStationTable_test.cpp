// The remote stations this console follows: one per name in any letter case, found, taken out
// and walked under the table's lock, and closed at shut-down only once nobody refers to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "support/waitUntil.h"

namespace {
std::string str(const gstr& s) { return std::string(s.c_str(), static_cast<size_t>(s.length)); }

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
        out.push_back(str(ref.station->name));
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
        EXPECT_EQ(1, static_cast<int32_t>(poste->useCount));
        std::vector<gremoteStationRef> all = table.stations();
        EXPECT_EQ(2, static_cast<int32_t>(poste->useCount));
    }
    EXPECT_EQ(0, static_cast<int32_t>(poste->useCount));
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

TEST(remoteStationTable, CloseAllEndsEveryStationAndWaitsForTheLastReference)
{
    gremoteStationTable table;
    auto nord = named("Nord");
    gremoteStation* station = nord.get();
    ASSERT_EQ(1, table.enter(nord));
    auto sud = named("Sud");
    ASSERT_EQ(1, table.enter(sud));

    // A link thread holds the station until it sees it ended, as it will when its link ends.
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    std::thread link([&] {
        gremoteStationRef held(station);
        holding = true;
        waitUntil([&] { return station->ended.load(); });
        EXPECT_TRUE(station->linkWake.wait(gtimeout(0))) << "its link thread is woken";
        released = true;
    });
    ASSERT_TRUE(waitUntil([&] { return holding.load(); }));

    const int32_t changes = glinkChangeCount;
    table.closeAll();
    EXPECT_TRUE(released) << "close all returned before the station's last reference went";
    link.join();
    EXPECT_EQ(0, table.count());
    EXPECT_TRUE(table.stations().empty());
    EXPECT_NE(changes, glinkChangeCount.load());

    const int32_t after = glinkChangeCount;
    table.closeAll();
    EXPECT_EQ(after, glinkChangeCount.load()) << "an empty table changes nothing";
}
