#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gstationPath.h"
#include "base/plog.h"
#include "network/glinkEvent.h"
#include "network/glinkedScreens.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "network/gremoteStationTable.h"
#include "network/gstationImage.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gscreen.h"
#include "station/gstationSequence.h"
#include "support/openStationText.h"
#include "support/qt/uiharness.h"
#include "support/stationLinkDoor.h"
#include "support/scriptedLinkServer.h"
#include "support/stationTablesDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"
#include "ui/qt/dialog.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/screens.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/networkWindow.h"
#include "ui/windows/screenDoc.h"

namespace {

const char linkedStation[] = "SCREEN POMPES\n"
                             "    TITLE \"Pompes et réservoirs\"\n"
                             "    BOUNDS 100,50,399,249\n"
                             "    BACKGROUND 00-80-00\n"
                             "    SHOW YES\n"
                             "END\n"
                             "SCREEN CACHE\n"
                             "    BOUNDS 0,0,99,99\n"
                             "END\n";

// The station this console opened, whose image is taken, closed and its windows' events gone;
// then the main frame made and placed as at start.
void makeFrameOnceClosed(std::unique_ptr<CMainFrame>& frame)
{
    closeStation();
    QCoreApplication::processEvents();
    frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame());
    frame->restorePlacement();
}

// The frame gone, and what the test put in place of the console's own undone.
void dropFrame(std::unique_ptr<CMainFrame>& frame)
{
    frame.reset();
    QCoreApplication::processEvents();
    plog::setDisplay(nullptr);
    setScreensOverride(nullptr);
    gstationPath::set(gstr());
    registryClose();
}

// An event whose showing the test sees; it answers nothing.
class notedEvent : public glinkEvent {
public:
    notedEvent(gremoteStation* station, int& performed) : glinkEvent(station, linkCode::informationMessage), performed(performed)
    {}
    void perform() override { ++performed; }
    void writeReply(gbyteStream&) override {}
    int& performed;
};

// A main frame, and a remote station whose link is up, loaded from the image of a station
// that this console opened and closed before.
struct linkClientWindows : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&screens);
        // The image is made before the frame exists: the frame's windows never see the
        // station that this console opened and closed.
        ASSERT_TRUE(openStationText(journal, stationText));
        beforeImage();
        gmemoryStream image;
        transmitStationData(image, false);
        image.flush();
        imageBytes.assign(image.bytes(), image.bytes() + image.size());
        ASSERT_NO_FATAL_FAILURE(makeFrameOnceClosed(frame));
        ASSERT_TRUE(screenDocumentTemplate.documents().empty());
        remote.name = gstr(utf8ToCp1252("Usine Nord").c_str());
        gmemoryStream in;
        in.setBytes(image.bytes(), image.size());
        remote.receiveStationData(in, false, in.readByte());
        remote.computers().setComputerCount(1);
        door = std::make_unique<stationLinkDoor>(remote, replies);
    }
    void TearDown() override
    {
        remote.closeScreenWindows();
        remote.dropLinkedObjects();
        dropFrame(frame);
    }
    // The station this console opened, before it sends its image and closes.
    virtual void beforeImage() {}
    void postConnected(std::unique_ptr<gremoteStationRef> reference)
    {
        ASSERT_TRUE(postToMainWindow(msgOpenLinkedScreens, 0, 0,
                                     std::make_unique<gpayload<std::unique_ptr<gremoteStationRef>>>(std::move(reference))));
        QCoreApplication::processEvents();
    }

    const char* stationText = linkedStation;
    std::vector<uint8_t> imageBytes;
    isolatedEnvironment env;
    testJournal journal;
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
    gremoteStation remote;
    gmemoryStream replies;
    std::unique_ptr<stationLinkDoor> door;
};

// Two screens that the station shows as dialogs at link-up (SHOW YES, IN_MENU NO), around one
// in a document window.
const char dialogsStation[] = "SCREEN ALERTE\n"
                              "    TITLE \"Alerte niveau\"\n"
                              "    BOUNDS 0,0,199,99\n"
                              "    SHOW YES\n"
                              "    IN_MENU NO\n"
                              "END\n"
                              "SCREEN POMPES\n"
                              "    BOUNDS 0,0,199,99\n"
                              "    SHOW YES\n"
                              "END\n"
                              "SCREEN CONSIGNES\n"
                              "    TITLE \"Consignes\"\n"
                              "    BOUNDS 0,0,199,99\n"
                              "    SHOW YES\n"
                              "    IN_MENU NO\n"
                              "END\n";

struct linkClientDialogs : linkClientWindows {
    linkClientDialogs() { stationText = dialogsStation; }
    // Whether another thread, as the link's would, takes the station lock within the bound.
    bool lockFreeForTheLink()
    {
        bool took = false;
        std::thread link([&] {
            gmutexLock hold(stationLockOf(remote), gtimeout(5000));
            took = hold.isLocked();
        });
        link.join();
        return took;
    }
};

// A pump's fault, an alarm, on the screen of the menu.
const char alarmStation[] = "BISTATE_REG DEFAUT\n"
                            "    LEVEL ALARM\n"
                            "END\n"
                            "SCREEN POMPES\n"
                            "    BOUNDS 0,0,99,99\n"
                            "    SHOW YES\n"
                            "    BISTATE_IND RECTANGLE\n"
                            "        BOUNDS 0,0,9,9\n"
                            "        REGISTER DEFAUT\n"
                            "        OFF_STATE\n"
                            "            LINE_STYLE SOLID, 1, 00-00-00\n"
                            "            FILL_STYLE COLOR, 00-C0-00\n"
                            "        END\n"
                            "        ON_STATE\n"
                            "            LINE_STYLE SOLID, 1, 00-00-00\n"
                            "            FILL_STYLE COLOR, FF-00-00\n"
                            "        END\n"
                            "    END\n"
                            "END\n";

struct linkClientAlarm : linkClientWindows {
    linkClientAlarm() { stationText = alarmStation; }
    // The message that tells a follower of the fault, as the station sends it.
    void beforeImage() override
    {
        gregister& fault = *gregisterTable.findElement(gstr("DEFAUT"));
        fault.getBistateSupplement()->setState(1, 0, 1);
        gmemoryStream out;
        fault.writeChange(out, linkCode::registerValue);
        out.flush();
        faultCame.assign(out.bytes(), out.bytes() + out.size());
    }
    std::vector<uint8_t> faultCame;
};

}

// F4 while the remote stations' window is in front, at a console that follows a station whose
// alarm waits: the alarm is acknowledged there, by the user signed on there from here; without
// one, the command says so and offers the sign-on there.
TEST_F(linkClientAlarm, F4WithTheRemoteStationsWindowInFrontAcknowledgesAFollowedStationsAlarm)
{
    // A station the console follows, in its table, its link up, counting its alarms as the
    // console's start-up has them counted.
    installRemoteAlarmCounters();
    auto made = std::make_unique<gremoteStation>();
    gremoteStation& followed = *made;
    followed.name = remote.name;
    {
        gmemoryStream in;
        in.setBytes(imageBytes.data(), imageBytes.size());
        followed.receiveStationData(in, false, in.readByte());
    }
    followed.computers().setComputerCount(1);
    gmemoryStream link;
    auto door = std::make_unique<stationLinkDoor>(followed, link);
    ASSERT_EQ(1, remoteStationTable().enter(made));
    {
        gmemoryStream in;
        in.setBytes(faultCame.data(), faultCame.size());
        receiveRegisterMessage(followed, in, in.readByte());
    }
    ASSERT_TRUE(followed.findScreen(gstr("POMPES"))->hasIndicatorInAlarm());
    toggleNetworkWindow();
    ASSERT_NE(nullptr, networkWindow());
    frame->MDIActivate(*networkWindow());
    ASSERT_EQ(networkWindow(), frame->MDIGetActive());

    const gcommandUi refused = frame->queryCommand(idAcknowledgeAlarms);
    EXPECT_TRUE(refused.enabled);
    EXPECT_EQ("\u00ab\u00a0Acquitter alarmes\u00a0\u00bb demande \u00e0 la station Usine Nord le niveau qu'elle a fix\u00e9, "
              "que ce poste n'apprend qu'en y entrant\u00a0; personne n'y est entr\u00e9 \u00e0 partir de ce poste.",
              cp1252ToUtf8(refused.refusal.c_str()));

    followed.signOn().levels().userLevel = userLevelOperator;
    const gcommandUi allowed = frame->queryCommand(idAcknowledgeAlarms);
    EXPECT_TRUE(allowed.enabled);
    EXPECT_TRUE(allowed.refusal.isNull());
    const size_t before = link.size();
    EXPECT_TRUE(frame->runCommand(idAcknowledgeAlarms));
    ASSERT_LT(before, link.size());
    gmemoryStream sent;
    sent.setBytes(link.bytes() + before, link.size() - before);
    EXPECT_EQ(linkCode::acknowledgeScreen, sent.readByte()) << "the screen acknowledged at the station";
    gstr screen;
    screen.readFrom(sent, gbadData::throws);
    EXPECT_EQ("POMPES", std::string(screen.c_str()));
    toggleNetworkWindow();

    door.reset();
    followed.closeScreenWindows();
    followed.dropLinkedObjects();
    remoteStationTable().remove(&followed);
    uninstallRemoteAlarmCounters();
}

// The link goes on reading, and keeping itself alive, while the operator reads a followed
// station's dialog: it runs without the station lock, made and attached under it.
TEST_F(linkClientDialogs, ScreensShownAsDialogsAtLinkUpLeaveTheStationLockToTheLink)
{
    std::vector<std::string> shown;
    std::vector<bool> lockFree;
    gdialog::setModalHook([&](gdialog& d) {
        shown.emplace_back(d.windowText().c_str());
        lockFree.push_back(lockFreeForTheLink());
        std::string path = std::string(::testing::TempDir()) + "linkClient-dialog-" + std::to_string(shown.size()) + ".png";
        renderWidget(d.qwidget()).save(QString::fromStdString(path));
        std::printf("PNG: %s\n", path.c_str());
        d.endDialog(1);
    });
    postConnected(std::make_unique<gremoteStationRef>(&remote));
    gdialog::setModalHook(nullptr);

    std::sort(shown.begin(), shown.end());
    EXPECT_EQ((std::vector<std::string>{"Alerte niveau", "Consignes"}), shown) << "each dialog in turn";
    EXPECT_EQ((std::vector<bool>{true, true}), lockFree);
    ASSERT_EQ(1u, screenDocumentTemplate.documents().size()) << "the screen of the menu in its window";
    for (const char* name : {"ALERTE", "CONSIGNES"})
        EXPECT_EQ(noWindow, remote.findScreen(gstr(name))->window.handle.load()) << name << ": let go once closed";
}

// The station's objects go while the first dialog shows (the operator ends the link, or the
// next image replaces what a lost link left shown): the link thread closes the dialog through
// its window and empties the tables; nothing of the station that went is shown or read after.
TEST_F(linkClientDialogs, ALinkLostWhileADialogShowsClosesItAndShowsNothingMore)
{
    int shown = 0;
    gdialog::setModalHook([&](gdialog& d) {
        ++shown;
        std::thread link([&] {
            remote.closeScreenWindows();
            gmutexLock hold(stationLockOf(remote));
            remote.dropLinkedObjects();
            remote.markLinkDown();
        });
        // The dialog's loop answers the link's close meanwhile.
        while (!d.ended())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        link.join();
    });
    postConnected(std::make_unique<gremoteStationRef>(&remote));
    gdialog::setModalHook(nullptr);
    EXPECT_EQ(1, shown);
    EXPECT_TRUE(screenDocumentTemplate.documents().empty()) << "closed with the link";
}

TEST_F(linkClientWindows, TheLinkedStationsShowScreensOpenWhenItsLinkComesUp)
{
    const int32_t heldBefore = remote.useCount();
    // A post that an earlier link made: the screens it named are another link's.
    auto stale = std::make_unique<gremoteStationRef>(&remote);
    stale->linkGeneration -= 1;
    postConnected(std::move(stale));
    EXPECT_TRUE(screenDocumentTemplate.documents().empty());
    EXPECT_EQ(heldBefore, remote.useCount()) << "the message's reference is gone once handled";

    postConnected(std::make_unique<gremoteStationRef>(&remote));
    auto docs = screenDocumentTemplate.documents();
    ASSERT_EQ(1u, docs.size()) << "only the screen marked SHOW";
    EXPECT_EQ(utf8ToCp1252("Usine Nord - Pompes et réservoirs"), std::string(docs.front()->title().c_str()));

    const std::string path = std::string(::testing::TempDir()) + "linkClient-linkedScreens.png";
    renderWindow(*frame).save(QString::fromStdString(path));
    std::printf("PNG: %s\n", path.c_str());

    // The link goes down: its windows close, on this thread, without the station lock held.
    remote.closeScreenWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screenDocumentTemplate.documents().empty());
}

TEST_F(linkClientWindows, ALinkEventIsShownOnceWhileItsLinkLasts)
{
    int performed = 0;
    ASSERT_TRUE(postToMainWindow(
        msgLinkEvent, 0, 0,
        std::make_unique<gpayload<std::unique_ptr<glinkEvent>>>(std::make_unique<notedEvent>(&remote, performed))));
    QCoreApplication::processEvents();
    EXPECT_EQ(1, performed);

    auto late = std::make_unique<notedEvent>(&remote, performed);
    remote.noteLinkEstablished(); // the link came up again before the event was handled
    ASSERT_TRUE(postToMainWindow(msgLinkEvent, 0, 0, std::make_unique<gpayload<std::unique_ptr<glinkEvent>>>(std::move(late))));
    QCoreApplication::processEvents();
    EXPECT_EQ(1, performed);
}

namespace {
// A pump on the screen marked SHOW, and a screen of details that the operator opens.
const char pumpStation[] = "BISTATE_REG MARCHE\n"
                           "END\n"
                           "SCREEN POMPE\n"
                           "    TITLE \"Pompe\"\n"
                           "    BOUNDS 0,0,199,99\n"
                           "    SHOW YES\n"
                           "    BISTATE_IND RECTANGLE\n"
                           "        BOUNDS 10,10,29,29\n"
                           "        REGISTER MARCHE\n"
                           "        ON_STATE\n"
                           "            LINE_STYLE SOLID, 1, 00-00-00\n"
                           "            FILL_STYLE COLOR, 00-C0-00\n"
                           "        END\n"
                           "        ERROR_STATE\n"
                           "            LINE_STYLE SOLID, 1, 00-00-00\n"
                           "            FILL_STYLE COLOR, 80-80-80\n"
                           "        END\n"
                           "    END\n"
                           "END\n"
                           "SCREEN DETAIL\n"
                           "    TITLE \"Détail\"\n"
                           "    BOUNDS 0,0,99,99\n"
                           "END\n";

// A console that follows the pump's station through its link thread, from a scripted computer
// of version 510 whose image says who is signed on there.
struct followerRelink : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&screens);
        ASSERT_TRUE(openStationText(journal, pumpStation));
        gmemoryStream out;
        out.version = 510;
        transmitStationData(out, false);
        out.writeByte(linkCode::otherSignedOn);
        gstr("Jean").writeTo(out);
        out.flush();
        image.assign(out.bytes(), out.bytes() + out.size());
        ASSERT_NO_FATAL_FAILURE(makeFrameOnceClosed(frame));
        previousClock = gclock::install(&clock);
        ASSERT_TRUE(server.bound);
        auto made = std::make_unique<gremoteStation>();
        station = made.get();
        station->name = gstr("B");
        station->computers().setComputerCount(1);
        station->computers().setAddresses({testLinkAddress(61)});
        ASSERT_EQ(1, remoteStationTable().enter(made));
        link = std::thread([this] {
            station->link().run();
            linkEnded = true;
        });
    }
    void TearDown() override
    {
        // Its windows' close comes through this thread's events.
        station->remove();
        EXPECT_TRUE(processEventsUntil([&] { return linkEnded.load(); }));
        link.join();
        QCoreApplication::processEvents();
        auto gone = remoteStationTable().remove(station);
        gclock::install(previousClock);
        dropFrame(frame);
    }
    // The computer takes the link and sends its image; the screens it shows are open.
    std::unique_ptr<scriptedPeer> linkUp()
    {
        auto peer = server.acceptOpening();
        EXPECT_TRUE(peer);
        if (!peer)
            return nullptr;
        peer->send(image);
        EXPECT_TRUE(processEventsUntil([&] { return station->link().connectedEntry() == 0 && documents().count("POMPE") == 1; }));
        return peer;
    }
    // The screens that documents show, by name, with how many show each.
    std::map<std::string, int> documents()
    {
        std::map<std::string, int> shown;
        for (CScreenDoc* doc : screenDocumentTemplate.documents())
            ++shown[doc->screen() ? doc->screen()->name.c_str() : "(none)"];
        return shown;
    }

    isolatedEnvironment env;
    testJournal journal;
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
    gmanualClock clock;
    gclock* previousClock = nullptr;
    scriptedServer server{testLinkAddress(61)};
    std::vector<uint8_t> image;
    gremoteStation* station = nullptr;
    std::thread link;
    std::atomic<bool> linkEnded{false};
};
}

// A lost link leaves the station's windows open, their indicators in the error look; the next
// link leaves one window per screen, on the screens it brought, the operator's own among them,
// and the status bar names who is signed on there.
TEST_F(followerRelink, RelinkingLeavesOneWindowPerScreenOnTheNewScreens)
{
    auto peer = linkUp();
    ASSERT_TRUE(peer);
    const gremoteStationRef reference(station);
    ASSERT_TRUE(showLinkedScreen(reference, station->findScreen(gstr("DETAIL"))));
    ASSERT_EQ((std::map<std::string, int>{{"DETAIL", 1}, {"POMPE", 1}}), documents());

    peer->close();
    ASSERT_TRUE(processEventsUntil([&] { return station->link().isPausing(); }));
    EXPECT_EQ((std::map<std::string, int>{{"DETAIL", 1}, {"POMPE", 1}}), documents()) << "still open, lost";
    EXPECT_NE(0, station->findRegister(gstr("MARCHE"))->error.load()) << "its pump in error";

    clock.advance(gremoteStation::linkPassPause);
    auto again = linkUp();
    ASSERT_TRUE(again);
    processEventsFor(50);
    EXPECT_EQ((std::map<std::string, int>{{"DETAIL", 1}, {"POMPE", 1}}), documents()) << "one window each";
    for (CScreenDoc* doc : screenDocumentTemplate.documents()) {
        ASSERT_NE(nullptr, doc->screen());
        EXPECT_EQ(station->findScreen(doc->screen()->name), doc->screen()) << "the new link's screen";
    }
    for (CScreenDoc* doc : screenDocumentTemplate.documents()) {
        if (doc->screen()->name == gstr("POMPE"))
            frame->MDIActivate(*doc->frame());
    }
    gstatusBar& status = frame->statusBar();
    status.updatePanes();
    EXPECT_EQ("Jean (\xe0 distance)", std::string(status.paneText(status.commandToIndex(idIndicatorUser)).c_str()));
}
