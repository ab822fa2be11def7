// What workers post to a real main frame: a worker's box shows on the user-interface thread,
// nothing shows without a frame, and every posted payload is freed once, taken or not; and the
// boxes that belong to a station.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <thread>
#include <vector>

#include "network/glinkEvent.h"
#include "network/gremoteStation.h"
#include "network/gstationDialogue.h"
#include "platform/messagebox.h"
#include "ui/qt/dialog.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "script/sclThreadTask.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/stationLinkDoor.h"
#include "support/tempdir.h"
#include "ui/windows/mainFrame.h"
#include "network/gmainWindowMessages.h"
#include "support/stationTablesDoor.h"

namespace {
// Counts its deletions.
class countedEvent : public glinkMessageEvent {
public:
    countedEvent(gremoteStation* s, int& deleted) : glinkMessageEvent(s, 0), deleted(deleted) {}
    ~countedEvent() override { ++deleted; }
    int& deleted;
};

struct relayFixture : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&displays);
    }
    void TearDown() override
    {
        frame.reset();
        setScreensOverride(nullptr);
        registryClose();
    }
    void make()
    {
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
    }
    static void fromWorker(const std::function<void()>& work)
    {
        std::thread worker(work);
        worker.join();
    }
    static void postBox(const char* text, uint32_t icon)
    {
        postToMainWindow(msgShowMessageBox, 0, messageStyle::ok | icon, std::make_unique<gpayload<gstr>>(gstr(text)));
    }

    isolatedEnvironment env;
    std::vector<gscreenInfo> displays{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
};
}

TEST_F(relayFixture, AWorkersBoxShowsThroughTheFrameAndOnlyWhileThereIsOne)
{
    scriptedAnswers user;
    fromWorker([] { postBox("Avant le cadre", messageStyle::iconExclamation); });
    processEventsFor(20);
    EXPECT_TRUE(user.questions().empty()) << "no frame yet: dropped";

    make();
    user.answer(messageAnswer::ok);
    fromWorker([] { postBox("Port COM3 perdu", messageStyle::iconStop); });
    EXPECT_TRUE(user.questions().empty()) << "the worker does not wait";
    QCoreApplication::processEvents();
    ASSERT_EQ(1u, user.questions().size());
    EXPECT_EQ("Port COM3 perdu", user.questions()[0].text);
    EXPECT_EQ(messageStyle::iconStop, user.questions()[0].style & messageStyle::iconMask);
    EXPECT_EQ(std::this_thread::get_id(), user.questions()[0].thread) << "shown on the user-interface thread";

    frame.reset(); // shutdown: the frame is gone for the workers
    fromWorker([] { postBox("Apr\xe8s", messageStyle::iconInformation); });
    processEventsFor(20);
    EXPECT_EQ(1u, user.questions().size());
}

TEST_F(relayFixture, APostedEventIsFreedOnceWithOrWithoutAFrame)
{
    gremoteStation station;
    int deleted = 0;
    auto post = [&] {
        postToMainWindow(
            msgLinkEvent, 0, 0,
            std::make_unique<gpayload<std::unique_ptr<glinkEvent>>>(std::make_unique<countedEvent>(&station, deleted)));
    };
    post();
    EXPECT_EQ(1, deleted) << "no frame: freed at once";

    make();
    post();
    EXPECT_EQ(1, deleted) << "the message owns it now";
    QCoreApplication::processEvents();
    EXPECT_EQ(2, deleted) << "freed by the frame's message";
}

// A station-bound box on the Qt presenter: it shows the caption as its title, and it goes by
// itself at its next look (every 500 ms) once what it belongs to is gone, answering as if the
// user had declined.
TEST(stationBoundBoxes, CloseThemselvesAtTheirNextLookOnceTheirStationIsGone)
{
    struct row {
        const char* name;
        bool local;
        bool question;
        std::function<void(gremoteStation&)> change;
    };
    const auto linkDrops = [](gremoteStation& s) {
        gmutexLock hold(stationLockOf(s));
        s.markLinkDown();
    };
    const row rows[] = {
        {"question: the link drops", false, true, linkDrops},
        {"question: the link was re-established", false, true, [](gremoteStation& s) { s.noteLinkEstablished(); }},
        {"message: the link drops", false, false, linkDrops},
        {"message: the link was re-established", false, false, [](gremoteStation& s) { s.noteLinkEstablished(); }},
        {"question: the station withdrew its user interface", false, true,
         [](gremoteStation& s) { s.allowUserInterface(false); }},
        {"message: the station withdrew its user interface", false, false,
         [](gremoteStation& s) { s.allowUserInterface(false); }},
        {"this computer: the tasks are told to end", true, true, [](gremoteStation&) { sclThreadTask::endTasks(); }},
    };
    for (const row& r : rows) {
        sclThreadTask::resetBookkeeping();
        gremoteStation station;
        station.name = gstr("USINE");
        gmemoryStream replies;
        stationLinkDoor door(station, replies);
        station.allowUserInterface(true);
        QString title;
        bool changed = false, closedByTheTest = false;
        // A box that never goes by itself is closed here, so that the row fails rather than
        // hangs; this bound is only for that.
        QObject rowScope;
        QTimer::singleShot(30000, &rowScope, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    closedByTheTest = true;
                    box->done(-1);
                }
        });
        QTimer::singleShot(30, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    title = box->windowTitle();
            r.change(station);
            changed = true;
        });
        gremoteStation* owner = r.local ? localStation : &station;
        if (r.question)
            EXPECT_EQ(0, gaskConfirmation(gstr("Pompe 2"), 1, gstr("Arr\xeater ?"), owner)) << r.name;
        else
            gshowMessage(gstr("Pompe 2"), 0, gstr("Arr\xeat"), owner);
        ASSERT_TRUE(changed) << r.name << ": the box showed";
        EXPECT_FALSE(closedByTheTest) << r.name << ": closed by itself";
        EXPECT_EQ(QStringLiteral("Pompe 2"), title) << r.name;
    }
    sclThreadTask::resetBookkeeping();
}

// The text input of a remote station goes too once its link was re-established (the new link
// is another conversation, whose peer never asked) or its station withdrew its user interface
// (its own station is closing).
TEST(stationBoundBoxes, AnInputClosesOnceItsStationsLinkWasReEstablishedOrItsUserInterfaceWithdrawn)
{
    struct row {
        const char* name;
        std::function<void(gremoteStation&)> change;
    };
    const row rows[] = {
        {"the link was re-established", [](gremoteStation& s) { s.noteLinkEstablished(); }},
        {"the station withdrew its user interface", [](gremoteStation& s) { s.allowUserInterface(false); }},
    };
    for (const row& r : rows) {
        gremoteStation station;
        gmemoryStream replies;
        stationLinkDoor door(station, replies);
        station.allowUserInterface(true);
        bool shown = false, closedByItself = false;
        gdialog::setModalHook([&](gdialog& d) {
            shown = true;
            r.change(station);
            // The bound only keeps a broken box from hanging the test.
            closedByItself = processEventsUntil([&] { return d.ended(); }, 30000);
            if (!closedByItself)
                d.endDialog(2);
        });
        gstr value("avant");
        EXPECT_EQ(0, gaskInput(gstr("USINE - Consigne"), gstr("Valeur ?"), value, &station)) << r.name;
        gdialog::setModalHook(nullptr);
        EXPECT_TRUE(shown) << r.name << ": the input was shown";
        EXPECT_TRUE(closedByItself) << r.name << ": closed at its next look";
        EXPECT_EQ("avant", std::string(value.c_str())) << r.name;
    }
}
