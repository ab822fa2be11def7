// A follower that loses its link tells the next shift at once, whatever its windows are doing,
// and shows what it lost as lost: the station's screens stay, every indicator in its error look,
// until the next image replaces them, their windows closed first and the screens named to be
// shown again. The windows are reached through the user-interface thread, which may be busy.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/glinkCode.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gsignOnState.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteStation.h"
#include "network/gstationImage.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"
#include "station/gstationReader.h"
#include "support/recordingContext.h"
#include "support/recordingPoster.h"
#include "support/recordingSounds.h"
#include "support/scriptedLinkServer.h"
#include "support/stationTablesDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {
using bytes = std::vector<uint8_t>;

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

// Windows that answer at once: the messages sent, in order.
class answeringWindows : public recordingPoster {
public:
    int64_t send(gwindowHandle window, gwindowMessage message) override
    {
        std::lock_guard<std::mutex> hold(lock);
        sent.push_back({window, message.message});
        return 1;
    }
    std::vector<std::pair<gwindowHandle, uint32_t>> sentSoFar()
    {
        std::lock_guard<std::mutex> hold(lock);
        return sent;
    }

private:
    std::mutex lock;
    std::vector<std::pair<gwindowHandle, uint32_t>> sent;
};

constexpr gwindowHandle mainWindowHandle = 77;
constexpr gwindowHandle viewHandle = 78;

// A pump shown by a text that says its state, with the error look of a value that is not known;
// its running is an alarm.
const char pumpStation[] = "BISTATE_REG MARCHE\nTITLE \"Pompe\"\nLEVEL ALARM\nEND\n"
                           "SCREEN VUE\nBOUNDS 0,0,200,100\n"
                           "BISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER MARCHE\n"
                           "ON_STATE\nTEXT \"Marche\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\n"
                           "OFF_STATE\nTEXT \"Arret\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\n"
                           "ERROR_STATE\nTEXT \"Inconnu\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\nEND\nEND\n";

// What a server of version 510 (no offer) sends a viewer of that station: its image and nobody
// signed on; then, once linked, the pump running.
struct pumpServer {
    bytes image;
    bytes running;
};

pumpServer pumpServerBytes(const tempDir& dir)
{
    pumpServer made;
    EXPECT_EQ(stationResult::opened, readStationFile(gstr(dir.write("Pompe.stn", pumpStation).c_str())));
    gmemoryStream image;
    image.version = 510;
    transmitStationData(image, false);
    image.writeByte(linkCode::nobodySignedOn);
    image.flush();
    made.image.assign(image.bytes(), image.bytes() + image.size());
    gregister& pump = *gregisterTable.findElement(gstr("MARCHE"));
    pump.getBistateSupplement()->setState(1, 0, 1);
    gmemoryStream running;
    running.version = 510;
    pump.writeChange(running, linkCode::registerValue);
    running.flush();
    made.running.assign(running.bytes(), running.bytes() + running.size());
    emptyStationTables();
    return made;
}

// The texts the station's first indicator draws now; no screen, nothing.
std::vector<std::string> pumpDrawn(gremoteStation& station)
{
    recordingContext dc;
    {
        gmutexLock hold(stationLockOf(station));
        gscreen* screen = stationTables(station).screens.findElement(gstr("VUE"));
        if (!screen)
            return {};
        gdrawContext context(dc);
        screen->indicators.at(0)->draw(context);
    }
    std::vector<std::string> texts;
    for (const std::string& call : dc.calls)
        if (call.rfind("drawText \"", 0) == 0)
            texts.push_back(call.substr(10, call.find('"', 10) - 10));
    return texts;
}

// The one window of a screen of the station, as a view attaches it.
void showInView(gremoteStation& station, const char* screenName, gwindowHandle view)
{
    gmutexLock hold(stationLockOf(station));
    gscreen* screen = stationTables(station).screens.findElement(gstr(screenName));
    ASSERT_NE(nullptr, screen);
    screen->window.handle = view;
}

struct followerLoss : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        previousClock = gclock::install(&clock);
        station.name = gstr("Usine");
        station.computers().setComputerCount(1);
        station.computers().setComputerName(0, gstr("Poste0"));
    }
    void TearDown() override
    {
        if (link.joinable()) {
            station.remove();
            link.join();
        }
        registerMainWindow(noWindow);
        station.dropLinkedObjects();
        gclock::install(previousClock);
        registryClose();
    }
    // The station's one computer played by the test's server at that link address, and the
    // link to it started.
    void start(int n)
    {
        server.emplace(testLinkAddress(n));
        ASSERT_TRUE(server->bound);
        station.computers().setAddresses({testLinkAddress(n)});
        station.link().setTryEntry(0);
        link = std::thread([this] { station.link().run(); });
    }
    // The test's windows, kept until the link's thread has ended in TearDown: that thread may
    // still be sending them the last close when the test's body returns.
    template <class windowsKind>
    windowsKind& ownWindows()
    {
        auto* made = new windowsKind;
        windows.reset(made);
        return *made;
    }
    // The station's main window, and the others given, open in windows.
    static void openWindows(recordingPoster& windows, std::initializer_list<gwindowHandle> others)
    {
        windows.addWindow(mainWindowHandle);
        for (gwindowHandle other : others)
            windows.addWindow(other);
        registerMainWindow(mainWindowHandle);
    }

    isolatedEnvironment env;
    testJournal journal;
    gmanualClock clock;
    gclock* previousClock = nullptr;
    recordingSounds sounds;
    gremoteStation station;
    std::thread link;
    std::optional<scriptedServer> server;
    std::unique_ptr<recordingPoster> windows;
};
}

TEST_F(followerLoss, TheLossIsJournaledBeforeTheStationsWindowsAnswerTheirClose)
{
    busyWindows& windows = ownWindows<busyWindows>();
    openWindows(windows, {viewHandle});
    ASSERT_NO_FATAL_FAILURE(start(138));
    auto peer = server->acceptViewer();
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

    // The operator ends the link: its windows close, through a thread that is busy.
    station.link().setStayDisconnected(true);
    station.link().raiseRequest();
    EXPECT_TRUE(journal.waitForLine("Usine : Débranchée de l'ordinateur Poste0")) << "journaled while the close waits";
    EXPECT_TRUE(waitUntil([&] { return windows.sendWaits(); })) << "the close was sent";
    windows.release();
    EXPECT_TRUE(waitUntil([&] { return station.link().tryEntry() == -1; }));
    windows.take();
}

// The lost station's pump reads as not known, not as running; the next image takes its place,
// the window of the lost screen closed first and the screen shown again at the link.
TEST_F(followerLoss, AStationShownWhenItsLinkIsLostShowsItsErrorLookUntilTheNextImage)
{
    const pumpServer pump = pumpServerBytes(env.dir());
    answeringWindows& windows = ownWindows<answeringWindows>();
    openWindows(windows, {viewHandle});
    ASSERT_NO_FATAL_FAILURE(start(139));

    auto peer = server->acceptOpening();
    ASSERT_TRUE(peer);
    peer->send(pump.image);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    showInView(station, "VUE", viewHandle);
    peer->send(pump.running);
    ASSERT_TRUE(waitUntil([&] { return pumpDrawn(station) == std::vector<std::string>{"Marche"}; }));
    // The value is drawn as soon as it is read; its indicators blink once its state bytes follow.
    EXPECT_TRUE(waitUntil([] { return hasBlinkingIndicators(); })) << "an alarm to acknowledge";

    peer->close();
    ASSERT_TRUE(journal.waitForLine("Usine : Le branchement à l'ordinateur Poste0 a été rompu"));
    ASSERT_TRUE(waitUntil([&] { return station.link().isPausing(); }));
    EXPECT_EQ(std::vector<std::string>{"Inconnu"}, pumpDrawn(station)) << "the screen stays, its pump not known";
    EXPECT_FALSE(hasBlinkingIndicators()) << "nothing to acknowledge there now";
    EXPECT_TRUE(windows.sentSoFar().empty()) << "its window stays open";
    bool checksControls = false;
    for (const recordingPoster::posted& p : windows.take())
        checksControls = checksControls || (p.window == viewHandle && p.message.message == msgCheckControls);
    EXPECT_TRUE(checksControls) << "the view looks at its controls, which nobody signed on from here may use";

    // A computer that answers without offering its station leaves the screen as it stands.
    clock.advance(gremoteStation::linkPassPause);
    auto silent = server->acceptOpening();
    ASSERT_TRUE(silent);
    silent->close();
    ASSERT_TRUE(waitUntil([&] { return station.link().isPausing(); }));
    EXPECT_EQ(std::vector<std::string>{"Inconnu"}, pumpDrawn(station));

    // The next image: the lost screen's window is closed before it goes, and the new one is
    // shown in its place once linked.
    clock.advance(gremoteStation::linkPassPause);
    auto again = server->acceptOpening();
    ASSERT_TRUE(again);
    again->send(pump.image);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    EXPECT_EQ((std::vector<std::pair<gwindowHandle, uint32_t>>{{viewHandle, msgCloseScreenView}}), windows.sentSoFar());
    const std::vector<gscreen*> shown = station.screensShownAtConnect();
    ASSERT_EQ(1u, shown.size()) << "the screen that had a window";
    EXPECT_EQ("VUE", std::string(shown[0]->name.c_str()));
    EXPECT_TRUE(station.screensShownAtConnect().empty()) << "shown again once";
    again->send(pump.running);
    EXPECT_TRUE(waitUntil([&] { return pumpDrawn(station) == std::vector<std::string>{"Marche"}; }));
    windows.take();
}

// The computer ends the session of a link that goes, and this console's sign-on there with it:
// the journal says so after the loss.
TEST_F(followerLoss, ASignOnFromHereEndsWithItsLink)
{
    recordingPoster& windows = ownWindows<recordingPoster>();
    openWindows(windows, {});
    ASSERT_NO_FATAL_FAILURE(start(140));
    auto peer = server->acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    gsignOnState mine;
    mine.userName = gstr("Moi");
    mine.signedOnLevel = userLevelOperator;
    gmemoryStream record;
    record.version = 510;
    record.writeByte(linkCode::yourSignOn);
    mine.writeTo(record);
    record.flush();
    peer->send(bytes(record.bytes(), record.bytes() + record.size()));
    const std::string signedOn = "Usine : «\u00a0Moi\u00a0» entré à partir de ce poste (ordinateur Poste0)";
    ASSERT_TRUE(journal.waitForLine(signedOn));

    peer->close();
    const std::string ended = "Usine : «\u00a0Moi\u00a0» est sorti avec la fin du branchement à l'ordinateur Poste0";
    ASSERT_TRUE(journal.waitForLine(ended));
    std::vector<std::string> texts;
    for (const std::string& line : journal.lines())
        texts.push_back(line.substr(line.find(" - ") + 3));
    EXPECT_EQ((std::vector<std::string>{"Usine : Le branchement à l'ordinateur Poste0 a été rompu", ended}),
              std::vector<std::string>(texts.end() - 2, texts.end()));
    windows.take();
}
