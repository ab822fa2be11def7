// The main frame's side of the workers' requests for the console's own windows: the console
// brought forward on an alarm, a box asked for while a modal dialog runs, and the run-time
// dialogs of a linked computer, acted on only while their station has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <thread>
#include <vector>

#include "network/gremoteRuntimeDialogs.h"
#include "network/gremoteStation.h"
#include "platform/messagebox.h"
#include "ui/qt/dialog.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "registers/gregisterNeighbours.h"
#include "script/gruntimeDialog.h"
#include "script/sclDialogItem.h"
#include "support/scriptedDialogs.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "ui/windows/frameMessages.h"
#include "ui/windows/mainFrame.h"
#include "network/gmainWindowMessages.h"
#include "support/stationTablesDoor.h"

namespace {
// A minimal run-time dialog with one text item. It counts its onEnd calls, which lets a test tell
// a dialog that was run to its end from one that was never started.
class linkedDialog : public gruntimeDialog {
public:
    linkedDialog() { addItem(std::make_unique<sclDialogText>(gstr("Demande du poste 2"))); }
    int onInit() override { return 1; }
    int32_t onButton(int32_t) override { return 0; }
    void onEnd() override { ++ends; }
    int ends = 0;
};

int32_t uses(gremoteStation& station) { return station.useCount(); }

void registerWith(gremoteStation& station, linkedDialog& dialog)
{
    // The station's dialog list is changed under the station's lock, here as in the withdrawal
    // further down.
    gmutexLock hold(stationLockOf(station));
    station.registerRuntimeDialog(&dialog);
}

const gdialogTemplate smallDialog{900, "Essai", 120, 60, {{gcontrolKind::pushButton, 1, "OK", 10, 10, 50, 14, ctlTabStop}}};

struct frameMessagesFixture : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        // Receives the address of a member, so TearDown takes the override away again before
        // `displays` is destroyed.
        setScreensOverride(&displays);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
        frame->showWindow(swShow);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The frame goes first, while the screens it was created on are still in force.
        frame.reset();
        setScreensOverride(nullptr);
        registryClose();
    }
    static void activateFromWorker()
    {
        std::thread worker([] {
            if (gconsoleActivation* activation = gconsoleActivation::current())
                activation->activateConsole();
        });
        // Blocks this thread without handling events. The join can return only because
        // activateConsole does not wait for the user-interface thread; the request is still
        // unhandled when the caller goes on.
        worker.join();
    }

    isolatedEnvironment env;
    std::vector<gscreenInfo> displays{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
};
}

TEST_F(frameMessagesFixture, AnAlarmRestoresAMinimisedConsoleAndOtherwiseRaisesItsModalDialog)
{
    ASSERT_EQ(&frameActivation(), gconsoleActivation::current()) << "installed with the frame";
    frame->showWindow(swMinimize);
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->isMinimized());
    activateFromWorker();
    EXPECT_TRUE(frame->isMinimized()) << "posted: the worker does not wait";
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isMinimized());

    gdialog dialog(smallDialog, frame.get());
    QWidget* raised = nullptr;
    QWidget* shown = nullptr;
    QWidget* before = nullptr;
    // The hook runs inside doModal and must end the dialog itself. The former hook is kept and put
    // back afterwards, so that later dialogs do not meet this one's captured locals.
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        shown = d.qwidget()->window();
        // The front went elsewhere: the alarm brings back the dialog, not the frame.
        frame->qwidget()->window()->activateWindow();
        // Lets the frame's activation take effect, so that `before` holds a window other than the
        // dialog. If the dialog had stayed active, finding it active after the alarm would prove
        // nothing.
        QCoreApplication::processEvents();
        before = QApplication::activeWindow();
        activateFromWorker();
        QCoreApplication::processEvents();
        raised = QApplication::activeWindow();
        d.endDialog(1);
    });
    dialog.doModal();
    gdialog::setModalHook(previous);
    // Had the hook not run, `shown` and `raised` would both be null and compare equal.
    ASSERT_NE(nullptr, shown);
    EXPECT_NE(shown, before);
    EXPECT_EQ(shown, raised);

    frame->shutDown();
    EXPECT_EQ(nullptr, gconsoleActivation::current()) << "no frame: registers bring nothing forward";
}

TEST_F(frameMessagesFixture, AWorkersBoxShowsWhileAModalDialogRuns)
{
    scriptedAnswers user;
    user.answer(messageAnswer::ok);
    gdialog dialog(smallDialog, frame.get());
    size_t seenInside = 0;
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        std::thread worker([] {
            // The text travels as a payload owned by the message, because the worker has already
            // ended when the box is shown.
            postToMainWindow(msgShowMessageBox, 0, messageStyle::ok | messageStyle::iconExclamation,
                             std::make_unique<gpayload<gstr>>(gstr("Alarme pendant le dialogue")));
        });
        worker.join();
        processEventsFor(20);
        // Counted before the dialog ends: a box that appeared only after doModal returned would
        // leave this at 0.
        seenInside = user.questions().size();
        d.endDialog(1);
    });
    dialog.doModal();
    gdialog::setModalHook(previous);
    ASSERT_EQ(1u, seenInside) << "handled by the modal dialog's loop";
    EXPECT_EQ("Alarme pendant le dialogue", user.questions()[0].text);
}

TEST_F(frameMessagesFixture, ALinkedDialogItsStationWithdrewIsNeverShownAndItsReferenceGoesOnce)
{
    scriptedDialogs user;
    gremoteStation station;
    linkedDialog d;
    registerWith(station, d);
    ASSERT_TRUE(gpostRuntimeDialog(msgShowRuntimeDialog, &station, &d));
    EXPECT_EQ(1, uses(station)) << "the queued request holds the station";
    {
        // The withdrawal falls between the post and its handling. The queued message still carries
        // the dialog's address, so the handler has to ask the station whether it still has that
        // dialog, and must give back the reference either way.
        gmutexLock hold(stationLockOf(station));
        station.withdrawRuntimeDialog(&d);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(0, user.shownCount.load());
    EXPECT_EQ(0, d.ends);
    EXPECT_EQ(0, uses(station));

    frame->shutDown();
    // With the frame shut down nothing can handle the message, so the failed post itself has to
    // release the station.
    EXPECT_FALSE(gpostRuntimeDialog(msgShowRuntimeDialog, &station, &d));
    EXPECT_EQ(0, uses(station)) << "no frame: the reference goes at once";
}

// The show runs the dialog on this thread; the update and the close posted after it are
// handled inside its wait and reach the shown dialog.
TEST_F(frameMessagesFixture, AnUpdateAndACloseArrivingWhileTheShowRunsReachTheDialog)
{
    scriptedDialogs user;
    gremoteStation station;
    linkedDialog d;
    registerWith(station, d);
    // These calls only queue. The show starts in processEventsFor below and does not return until
    // the close, queued third, has been handled.
    gpostRuntimeDialog(msgShowRuntimeDialog, &station, &d);
    gpostRuntimeDialog(msgUpdateRuntimeDialog, &station, &d);
    gpostRuntimeDialog(msgCloseRuntimeDialog, &station, &d);
    processEventsFor(50);
    EXPECT_EQ(1, user.shownCount.load());
    EXPECT_EQ(1u, user.updates.size());
    EXPECT_EQ(1, user.closes);
    EXPECT_EQ(1, d.ends) << "the show returned";
    EXPECT_EQ(0, uses(station));
}

TEST_F(frameMessagesFixture, AnUpdateOrCloseWithoutAShownDialogDoesNothing)
{
    scriptedDialogs user;
    gremoteStation station;
    linkedDialog d;
    registerWith(station, d);
    // The dialog is registered with its station but has not been shown, so registration alone must
    // not let these two requests through.
    gpostRuntimeDialog(msgUpdateRuntimeDialog, &station, &d);
    gpostRuntimeDialog(msgCloseRuntimeDialog, &station, &d);
    processEventsFor(20);
    EXPECT_EQ(0, user.shownCount.load());
    EXPECT_TRUE(user.updates.empty());
    EXPECT_EQ(0, user.closes);
    // Nor does it close the dialog once shown later.
    gpostRuntimeDialog(msgShowRuntimeDialog, &station, &d);
    bool openAfterShow = false;
    // Armed before events are handled, because the show then occupies this thread until the dialog
    // closes; the close has to come from an event served inside that wait.
    QTimer::singleShot(20, [&] {
        // Sampled before the new close is posted: one dialog shown and no close yet means that the
        // earlier close was dropped, not kept for later.
        openAfterShow = user.shownCount.load() == 1 && user.closes == 0;
        gpostRuntimeDialog(msgCloseRuntimeDialog, &station, &d);
    });
    processEventsFor(80);
    EXPECT_TRUE(openAfterShow);
    EXPECT_EQ(1, user.closes);
    EXPECT_EQ(0, uses(station));
}
