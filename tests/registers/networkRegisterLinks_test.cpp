// The open station's NETWORK registers as they are resolved against the table of linked stations,
// as stations join it, and as the register they follow hands them its state through requests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "registerFixture.h"
#include "network/glistRequest.h"
#include "network/gremoteRegisterLink.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/grequestPropagateState.h"
#include "support/stationTablesDoor.h"

namespace {

class networkRegisterLinks : public registerTest {
protected:
    ~networkRegisterLinks() override
    {
        runQueuedRequests();
        releaseRegisterLinks();
        for (gremoteStation* station : added)
            remoteStationTable().remove(station);
    }
    static gremoteRegisterLink& link(gregister& reg)
    {
        return dynamic_cast<gremoteRegisterLink&>(*reg.getBistateSupplement()->source);
    }
    // A register of the open station that follows station's register, or the whole station.
    gregister& follower(const char* name, const char* station, const char* remoteRegister = nullptr)
    {
        std::string lines = std::string("LEVEL ALARM\nSOURCE NETWORK\nSTATION ") + station + "\n";
        if (remoteRegister)
            lines += std::string("REGISTER ") + remoteRegister + "\n";
        return bistate(name, lines + "END\nEND\n");
    }
    // A linked station in the console's table; loaded: its link is up and its registers came.
    gremoteStation& linkedStation(const char* name, bool loaded)
    {
        auto made = std::make_unique<gremoteStation>();
        made->name = gstr(name);
        gremoteStation* station = made.get();
        EXPECT_EQ(1, remoteStationTable().enter(made));
        added.push_back(station);
        if (loaded)
            station->attachNetworkObjects();
        return *station;
    }
    // A register of a linked station, in alarm and not acknowledged there.
    static gregister& remoteAlarm(gremoteStation& station, const char* name)
    {
        int32_t undefined = 0;
        gregister* reg = stationTables(station).registers.defineElement(gstr(name), undefined);
        reg->level = gregister::levelAlarm;
        reg->error = 0;
        reg->state = 1;
        return *reg;
    }
    static std::vector<gregisterFollower*> followersOf(const gregister& reg)
    {
        std::vector<gregisterFollower*> out;
        for (gregisterFollower* f = reg.followers; f; f = f->nextFollower)
            out.push_back(f);
        return out;
    }

    std::vector<gremoteStation*> added;
};

TEST_F(networkRegisterLinks, AStationNotConfiguredMasksItsRegistersUntilItIsAddedThenAnErrorWaitsForTheFirstValue)
{
    gregister& r = follower("R", "Nord", "Pompe");
    r.error = 0;
    resolveRegisterLinks();
    runQueuedRequests();
    EXPECT_EQ(1, r.autoMasked) << "no station Nord is configured";
    EXPECT_EQ(0, r.error);

    // The operator adds it, in other letters; its link is not up yet.
    gremoteStation& nord = linkedStation("NORD", false);
    moveMatchingEntriesToStation(nord);
    EXPECT_EQ(1, countQueuedRequests());
    runQueuedRequests();
    EXPECT_EQ(0, r.autoMasked);
    EXPECT_EQ(1, r.error) << "in error until a value arrives";
    EXPECT_EQ(std::vector<gremoteRegisterLink*>{&link(r)}, nord.registerLinks());

    // The link comes up with Pompe in alarm; its state reaches R.
    gregister& pompe = remoteAlarm(nord, "Pompe");
    nord.attachNetworkObjects();
    EXPECT_EQ(std::vector<gregisterFollower*>{&link(r)}, followersOf(pompe));
    auto state = std::make_unique<grequestPropagateState>(pompe, 1);
    ASSERT_EQ(1, addListToRequest(*state, pompe));
    state.release()->queue(grequestWait::senderGoesOn);
    runQueuedRequests();
    EXPECT_EQ(0, r.error);
    EXPECT_EQ(1, r.state);
    EXPECT_EQ("1 Alarme R", journalLines().back());
}

TEST_F(networkRegisterLinks, WithNoStationOpenAddingAStationQueuesNothing)
{
    gregister& r = follower("R", "Nord", "Pompe");
    gremoteStation& nord = linkedStation("Nord", false);
    moveMatchingEntriesToStation(nord);
    EXPECT_EQ(0, countQueuedRequests());
    EXPECT_TRUE(nord.registerLinks().empty());
    gregister& pompe = remoteAlarm(nord, "Pompe");
    pompe.addFollower(&link(r));
    grequestPropagateState state(pompe, 1);
    EXPECT_EQ(0, addListToRequest(state, pompe)) << "the link client leaves the links alone";
    gstationAlarmsRequest alarms(1, 1, 1);
    EXPECT_EQ(0, addListToRequest(alarms, std::vector<gremoteRegisterLink*>{&link(r)}));
    pompe.clearFollowers();
}

TEST_F(networkRegisterLinks, TheOpenJoinsEachLinkToItsStationAndGivesItWhatThatStationHolds)
{
    gremoteStation& nord = linkedStation("Nord", true);
    gregister& pompe = remoteAlarm(nord, "Pompe");
    nord.updateAlarmCounts(false, false, true, true);
    gremoteStation& est = linkedStation("Est", false);

    gregister& r = follower("R", "Nord", "Pompe");
    gregister& absent = follower("X", "Nord", "Vanne");
    gregister& whole = follower("S", "nord");
    gregister& down = follower("D", "Est", "Pompe");
    gregister& unknown = follower("U", "Sud", "Pompe");
    resolveRegisterLinks();
    runQueuedRequests();

    EXPECT_EQ(1, r.state) << "Pompe's state";
    EXPECT_EQ(0, r.error);
    EXPECT_EQ(0, r.acknowledged);
    EXPECT_EQ(1, whole.state) << "Nord has an alarm";
    EXPECT_EQ(0, whole.acknowledged);
    // The link waits for a register Nord lacks, and for a link that is down: their registers
    // keep their first error.
    EXPECT_EQ(1, absent.error);
    EXPECT_EQ(0, absent.autoMasked);
    EXPECT_EQ(1, down.error);
    EXPECT_EQ(0, down.autoMasked);
    EXPECT_EQ(1, unknown.autoMasked);
    EXPECT_EQ(std::vector<gregisterFollower*>{&link(r)}, followersOf(pompe));
    EXPECT_EQ((std::vector<gremoteRegisterLink*>{&link(absent), &link(r)}), nord.registerLinks()) << "newest first";
    EXPECT_EQ(std::vector<gremoteRegisterLink*>{&link(whole)}, nord.linkWatchers());
    EXPECT_EQ(std::vector<gremoteRegisterLink*>{&link(down)}, est.registerLinks());

    // The close lets every link go and queues nothing.
    releaseRegisterLinks();
    EXPECT_EQ(0, registerLinksResolved.load());
    EXPECT_TRUE(followersOf(pompe).empty());
    EXPECT_TRUE(nord.registerLinks().empty());
    EXPECT_TRUE(nord.linkWatchers().empty());
    EXPECT_TRUE(est.registerLinks().empty());
    EXPECT_EQ(0, countQueuedRequests());
    nord.updateAlarmCounts(true, true, false, false);
    EXPECT_EQ(0, countQueuedRequests()) << "nobody follows Nord any more";
}

// The remote register's five flags as its state request hands them over, each from a register
// that had a value, was off and unmasked.
TEST_F(networkRegisterLinks, ARemoteRegistersStateReachesItsFollowerThroughItsRequest)
{
    gremoteStation& nord = linkedStation("Nord", true);
    const struct {
        const char* name;
        int32_t state, acknowledged, error, operatorMasked, changed;
        int32_t expectState, expectAcknowledged, expectError, expectAutoMasked;
    } rows[] = {
        {"a new alarm sets it", 1, 0, 0, 0, 1, 1, 0, 0, 0},
        {"acknowledged there, acknowledged here", 1, 1, 0, 0, 1, 1, 1, 0, 0},
        {"on but not changed: not set again", 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"off", 0, 0, 0, 0, 1, 0, 0, 0, 0},
        {"an error there is an error here", 1, 0, 1, 0, 1, 0, 0, 1, 0},
        {"masked there: masked here and nothing else", 1, 0, 1, 1, 1, 0, 0, 0, 1},
    };
    resolveRegisterLinks();
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = "P" + std::to_string(n);
        const std::string local = "L" + std::to_string(n++);
        gregister& remote = remoteAlarm(nord, name.c_str());
        remote.state = row.state;
        remote.acknowledged = row.acknowledged;
        remote.error = row.error;
        remote.operatorMasked = row.operatorMasked;
        gregister& reg = follower(local.c_str(), "Nord", name.c_str());
        reg.error = 0;
        nord.attachNetworkObject(&link(reg));

        auto state = std::make_unique<grequestPropagateState>(remote, row.changed);
        ASSERT_EQ(1, addListToRequest(*state, remote));
        state.release()->queue(grequestWait::senderGoesOn);
        runQueuedRequests();
        EXPECT_EQ(row.expectState, reg.state);
        EXPECT_EQ(row.expectAcknowledged, reg.acknowledged);
        EXPECT_EQ(row.expectError, reg.error);
        EXPECT_EQ(row.expectAutoMasked, reg.autoMasked);
    }
}

}
