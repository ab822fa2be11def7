/*
 * Checks how registers of the open station follow those of a remote station through its connects,
 * losses, disconnects and close. The first tests call the station's methods directly: each call
 * changes the follower lists at once but leaves the effects on the registers in the request queue,
 * so a test counts the queued requests, runs them, then reads state, error and autoMasked. The
 * last test has the station's link thread make the same calls against a scripted server, and runs
 * the queue only once that thread has ended.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "registerFixture.h"
#include "base/grequest.h"
#include "network/gremoteRegisterLink.h"
#include "network/gnetworkChangeCounts.h"
#include "network/gremoteStation.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "registers/gregisterBistateSupplement.h"
#include "support/scriptedLinkServer.h"
#include "support/waitUntil.h"
#include "support/stationTablesDoor.h"

namespace {

// A remote station with one register, Pompe (off), and three registers of the open station that follow
// it: R follows Pompe, X a register the remote station does not have, S the station as a whole.
class remoteStationLinks : public registerTest {
protected:
    remoteStationLinks()
    {
        int32_t undefined = 0;
        pompe = stationTables(station).registers.defineElement(gstr("Pompe"), undefined);
        r = &bistate("R", "LEVEL ALARM\nSOURCE NETWORK\nSTATION Nord\nREGISTER Pompe\nEND\nEND\n");
        x = &bistate("X", "LEVEL ALARM\nSOURCE NETWORK\nSTATION Nord\nREGISTER Absent\nEND\nEND\n");
        s = &bistate("S", "LEVEL ALARM\nSOURCE NETWORK\nSTATION Nord\nEND\nEND\n");
        // Every register has had a value.
        for (gregister* reg : {pompe, r, x, s})
            reg->error = 0;
        // Attached newest first: the register links end as r, x.
        station.attachNetworkObject(&link(*x));
        station.attachNetworkObject(&link(*r));
        station.attachNetworkObject(&link(*s));
        // While this is 0, attaching, marking a loss and releasing on request change no follower
        // and queue nothing, so it is set once the three links are in their lists.
        registerLinksResolved = 1;
    }
    ~remoteStationLinks() override
    {
        // Pending requests run while the links are still listed. The release that empties both
        // lists comes next, before the flag goes back to 0.
        runQueuedRequests();
        station.releaseNetworkObjects(gremoteStation::releaseCause::stationClosed);
        registerLinksResolved = 0;
        station.dropLinkedObjects();
    }
    static gremoteRegisterLink& link(gregister& reg)
    {
        // The cast is to a reference, so a register whose source is of another type throws
        // std::bad_cast here instead of giving a null link.
        return dynamic_cast<gremoteRegisterLink&>(*reg.getBistateSupplement()->source);
    }
    // The followers of Pompe, first to last.
    std::vector<gregisterFollower*> followersOfPompe() const
    {
        std::vector<gregisterFollower*> out;
        for (gregisterFollower* f = pompe->followers; f; f = f->nextFollower)
            out.push_back(f);
        return out;
    }
    // In the order of registerLinks(), R before X, so that comparing the two vectors checks the
    // order as well as the contents.
    std::vector<gremoteRegisterLink*> both() { return {&link(*r), &link(*x)}; }

    gremoteStation station;
    // The station's registers as the fixture made them; the link thread's first loss drops them.
    gregister* pompe = nullptr;
    gregister* r = nullptr;
    gregister* x = nullptr;
    gregister* s = nullptr;
};

TEST_F(remoteStationLinks, NothingHappensWhileTheLinksAreNotAttached)
{
    registerLinksResolved = 0;
    station.attachNetworkObjects();
    EXPECT_TRUE(followersOfPompe().empty());
    station.markLinkLost();
    station.releaseNetworkObjects(gremoteStation::releaseCause::disconnectRequested);
    EXPECT_EQ(0, countQueuedRequests());
    EXPECT_EQ(both(), station.registerLinks()) << "the lists stay";
    EXPECT_EQ(1u, station.linkWatchers().size());
}

TEST_F(remoteStationLinks, AConnectAttachesTheNamedRegistersAndTellsTheWatchersNothingIsInAlarm)
{
    // Puts S at 1 first; otherwise the 0 read after the connect could simply be its initial state.
    link(*s).applyStationAlarms(1, 1, 1);
    ASSERT_EQ(1, s->state);
    station.attachNetworkObjects();
    EXPECT_EQ((std::vector<gregisterFollower*>{&link(*r)}), followersOfPompe()) << "X names no register of the station";
    // The single request is the watchers'. Attaching R and X queues none of its own.
    EXPECT_EQ(1, countQueuedRequests());
    runQueuedRequests();
    EXPECT_EQ(0, s->state) << "0, 0, 0";
    EXPECT_EQ(0, r->error);
    EXPECT_EQ(0, x->error);
}

TEST_F(remoteStationLinks, ARequestedDisconnectMasksTheLinksRegistersAndTheCloseForgetsTheLinks)
{
    station.attachNetworkObjects();
    runQueuedRequests();
    station.releaseNetworkObjects(gremoteStation::releaseCause::disconnectRequested);
    EXPECT_TRUE(followersOfPompe().empty());
    EXPECT_EQ(both(), station.registerLinks()) << "kept for the connect the operator asks for later";
    EXPECT_EQ(1u, station.linkWatchers().size());
    // One request covers both registers: running it masks R and X together, and R's error stays 0,
    // unlike after a loss.
    EXPECT_EQ(1, countQueuedRequests());
    runQueuedRequests();
    EXPECT_EQ(1, r->autoMasked);
    EXPECT_EQ(1, x->autoMasked);
    EXPECT_EQ(0, r->error);
    station.attachNetworkObjects();
    EXPECT_EQ((std::vector<gregisterFollower*>{&link(*r)}), followersOfPompe()) << "following again";
    // Empties the queue of what the second connect left there, so that the count of 0 after the
    // close speaks for the close alone.
    runQueuedRequests();

    station.releaseNetworkObjects(gremoteStation::releaseCause::stationClosed);
    EXPECT_TRUE(followersOfPompe().empty());
    EXPECT_TRUE(station.registerLinks().empty());
    EXPECT_TRUE(station.linkWatchers().empty());
    EXPECT_EQ(0, countQueuedRequests()) << "the close queues nothing";
}

// The counterpart of the requested disconnect: Pompe loses its follower and both lists stay in the
// same way, but the registers end with error at 1 and autoMasked at 0.
TEST_F(remoteStationLinks, AnUnrequestedLossMarksTheLinksInErrorAndTheNextConnectAttachesThemAgain)
{
    station.attachNetworkObjects();
    runQueuedRequests();
    station.markLinkLost();
    EXPECT_TRUE(followersOfPompe().empty());
    EXPECT_EQ(both(), station.registerLinks());
    EXPECT_EQ(1u, station.linkWatchers().size());
    runQueuedRequests();
    EXPECT_EQ(1, r->error);
    EXPECT_EQ(1, x->error);
    EXPECT_EQ(0, r->autoMasked);

    station.attachNetworkObjects();
    EXPECT_EQ((std::vector<gregisterFollower*>{&link(*r)}), followersOfPompe());
}

TEST_F(remoteStationLinks, TheLinkStateGivesTheWatchersTheCountsAndTheLinksTheirRegistersState)
{
    station.attachNetworkObjects();
    runQueuedRequests();
    station.updateAlarmCounts(false, false, true, true);
    runQueuedRequests();
    pompe->state = 1;

    std::vector<std::unique_ptr<grequest>> requests;
    station.collectLinkState(requests);
    // X follows no register of the station, so it adds no request.
    ASSERT_EQ(2u, requests.size()) << "the watchers', then Pompe's";
    // release() takes each request out of its unique_ptr before it is queued, so the vector will
    // not delete it a second time.
    for (auto& request : requests)
        request.release()->queue(grequestWait::senderGoesOn);
    runQueuedRequests();
    EXPECT_EQ(1, s->state) << "in alarm, changed";
    EXPECT_EQ(0, s->acknowledged) << "unacknowledged there";
    EXPECT_EQ(1, r->state) << "Pompe is on";

    // Nobody follows: nothing to collect.
    station.releaseNetworkObjects(gremoteStation::releaseCause::stationClosed);
    // The vector still holds two null pointers after the releases above; without this, the check
    // for empty would fail whatever the second collect did.
    requests.clear();
    station.collectLinkState(requests);
    EXPECT_TRUE(requests.empty());
}

// The arguments are in alarm and unacknowledged before the change, then the same two after it.
// Over the six calls the alarms go 1, 2, 2, 2, 1, 0 and the unacknowledged 1, 2, 1, 0, 0, 0. A
// request is queued when a count leaves or reaches zero: at the first call, and at the fourth,
// when the last acknowledgement comes.
TEST_F(remoteStationLinks, TheWatchersHearWhenACountCrossesZero)
{
    // Two registers go in alarm, unacknowledged: only the first crosses zero.
    station.updateAlarmCounts(false, false, true, true);
    station.updateAlarmCounts(false, false, true, true);
    EXPECT_EQ(1, countQueuedRequests());
    // Running the queue brings its count back to 0, so the next expectations count only new
    // requests.
    runQueuedRequests();
    EXPECT_EQ(1, s->state);
    EXPECT_EQ(0, s->acknowledged);

    station.updateAlarmCounts(true, true, true, false);
    EXPECT_EQ(0, countQueuedRequests()) << "one still waits for acknowledgement";
    station.updateAlarmCounts(true, true, true, false);
    EXPECT_EQ(1, countQueuedRequests());
    runQueuedRequests();
    EXPECT_EQ(1, s->acknowledged);

    station.updateAlarmCounts(true, false, false, false);
    station.updateAlarmCounts(true, false, false, false);
    runQueuedRequests();
    EXPECT_EQ(0, s->state);
    EXPECT_EQ(0, station.alarmCount());
}

class silentSounds : public gsoundOutput {
public:
    bool playFile(const std::string&) override { return true; }
    void ringBell() override {}
    void beep(uint32_t, uint32_t) override {}
    void pause(uint32_t) override {}
};

// Nothing runs the queue while the link thread works, so the totals 1, 2, 3 and 4 stand for the
// connect, the loss, the second connect and the disconnect.
TEST_F(remoteStationLinks, TheLinkThreadAttachesAtEachConnectMarksALossAndReleasesOnRequest)
{
    gmanualClock clock;
    gclock* previousClock = gclock::install(&clock);
    silentSounds sounds;
    gsoundOutput* previousSounds = gsoundOutput::install(&sounds);
    // An address of its own: the link tests of other files may run side by side.
    scriptedServer server(testLinkAddress(51));
    ASSERT_TRUE(server.bound);
    station.name = gstr("Nord");
    station.computers().setComputerCount(1);
    station.computers().setAddresses({testLinkAddress(51)});
    // Both counters are read before the thread starts, as it may change them as soon as it runs.
    const int32_t links = glinkChangeCount;
    const int32_t stations = gnetworkChangeCount;
    std::thread thread([this] { station.link().run(); });

    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    EXPECT_TRUE(waitUntil([&] { return countQueuedRequests() == 1; })) << "the watchers hear of the connect";
    EXPECT_NE(links, glinkChangeCount.load()) << "both lists of the network window show the link";
    EXPECT_NE(stations, gnetworkChangeCount.load());

    peer->close();
    EXPECT_TRUE(waitUntil([&] { return countQueuedRequests() == 2; })) << "the links' registers go in error";
    EXPECT_EQ(both(), station.registerLinks()) << "kept for the next connect";
    EXPECT_EQ(1u, station.linkWatchers().size());
    // The clock moves the pause on only once the link thread is in it.
    ASSERT_TRUE(waitUntil([&] { return station.link().isPausing(); }));
    // The installed clock moves only when told to, so this ends the pause without a real wait and
    // the thread connects to the same server again.
    clock.advance(gremoteStation::linkPassPause);
    peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    EXPECT_TRUE(waitUntil([&] { return countQueuedRequests() == 3; })) << "attached again";

    // Entry 0 is the only address given above, and -1 means that none is connected. The disconnect
    // is asked for only once the link shows as connected.
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    station.disconnect(false);
    EXPECT_TRUE(waitUntil([&] { return countQueuedRequests() == 4; })) << "the links' registers masked";
    EXPECT_TRUE(waitUntil([&] { return station.link().connectedEntry() == -1; }));
    EXPECT_EQ(both(), station.registerLinks());
    station.remove();
    // The thread must have ended before the previous clock and sounds come back, since those it
    // uses are locals of this test.
    thread.join();

    // S is set to 1 before the four waiting requests run, so its final 0 comes from them. R keeps
    // the error of the loss, which the second connect did not clear, and has the mask of the
    // disconnect on top.
    link(*s).applyStationAlarms(1, 1, 1);
    runQueuedRequests();
    EXPECT_EQ(0, s->state);
    EXPECT_EQ(1, r->error);
    EXPECT_EQ(1, r->autoMasked);
    EXPECT_EQ(1, x->autoMasked);
    gsoundOutput::install(previousSounds);
    gclock::install(previousClock);
}

}
