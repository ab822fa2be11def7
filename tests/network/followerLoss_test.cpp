// A follower that loses its link tells the next shift at once, whatever its windows are doing:
// the station's windows are closed through the user-interface thread, which may be busy, and the
// journal line does not wait for them.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "network/gmainWindowMessages.h"
#include "network/gremoteStation.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "screens/gscreen.h"
#include "support/recordingPoster.h"
#include "support/recordingSounds.h"
#include "support/scriptedLinkServer.h"
#include "support/stationTablesDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {
// Windows whose thread is busy: a message sent to one waits until the test lets it through.
class busyWindows : public recordingPoster {
public:
    int64_t send(gwindowHandle, gwindowMessage) override
    {
        std::unique_lock<std::mutex> hold(lock);
        ++waiting;
        changed.notify_all();
        changed.wait(hold, [&] { return released; });
        --waiting;
        return 0;
    }
    bool sendWaits()
    {
        std::lock_guard<std::mutex> hold(lock);
        return waiting > 0;
    }
    void release()
    {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int waiting = 0;
    bool released = false;
};
}

TEST(followerLoss, TheLossIsJournaledBeforeTheStationsWindowsAnswerTheirClose)
{
    constexpr gwindowHandle mainWindowHandle = 77;
    constexpr gwindowHandle viewHandle = 78;
    registryClose();
    isolatedEnvironment env;
    testJournal journal;
    gmanualClock clock;
    gclock* previousClock = gclock::install(&clock);
    recordingSounds sounds;
    busyWindows windows;
    windows.addWindow(mainWindowHandle);
    windows.addWindow(viewHandle);
    registerMainWindow(mainWindowHandle);

    scriptedServer server(testLinkAddress(138));
    ASSERT_TRUE(server.bound);
    gremoteStation station;
    station.name = gstr("Usine");
    station.setComputerCount(1);
    station.setComputerName(0, gstr("Poste0"));
    station.setAddresses({testLinkAddress(138)});
    station.link().setTryEntry(0);
    std::thread link([&] { station.link().run(); });
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    {
        // One of its screens shows in a window.
        gmutexLock hold(stationLockOf(station));
        gremoteStation::tables tables = stationTables(station);
        gscreen* shown = tables.screens.defineElement(gstr("VUE"), tables.forwardReferences);
        shown->setStation(&station);
        shown->window.handle = viewHandle;
    }

    peer->close();
    const std::string lost = "Usine : Le branchement \u00e0 l'ordinateur Poste0 a \u00e9t\u00e9 rompu";
    EXPECT_TRUE(journal.waitForLine(lost)) << "journaled while the window's close waits";
    EXPECT_TRUE(waitUntil([&] { return windows.sendWaits(); })) << "the close was sent";
    windows.release();
    EXPECT_TRUE(waitUntil([&] { return station.link().isPausing(); }));

    station.remove();
    link.join();
    windows.take();
    registerMainWindow(noWindow);
    gclock::install(previousClock);
    registryClose();
}
