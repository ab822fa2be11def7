// The main frame's side of the workers' requests for the console's own windows: the console
// brought forward on an alarm, and a box asked for while a modal dialog runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <memory>
#include <thread>
#include <vector>

#include "platform/messagebox.h"
#include "platform/qt/dialog.h"
#include "platform/qt/screens.h"
#include "platform/registry.h"
#include "registers/gregisterNeighbours.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "ui/windows/frameMessages.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/messageRelay.h"

namespace {
const gdialogTemplate smallDialog{900, "Essai", 120, 60, {{gcontrolKind::pushButton, 1, "OK", 10, 10, 50, 14, ctlTabStop}}};

struct frameMessagesFixture : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&displays);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
        frame->showWindow(swShow);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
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
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        shown = d.qwidget()->window();
        // The front went elsewhere: the alarm brings back the dialog, not the frame.
        frame->qwidget()->window()->activateWindow();
        QCoreApplication::processEvents();
        before = QApplication::activeWindow();
        activateFromWorker();
        QCoreApplication::processEvents();
        raised = QApplication::activeWindow();
        d.endDialog(1);
    });
    dialog.doModal();
    gdialog::setModalHook(previous);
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
        std::thread worker([] { gwarningBox(gstr("Alarme pendant le dialogue"), 1); });
        worker.join();
        processEventsFor(20);
        seenInside = user.questions().size();
        d.endDialog(1);
    });
    dialog.doModal();
    gdialog::setModalHook(previous);
    ASSERT_EQ(1u, seenInside) << "handled by the modal dialog's loop";
    EXPECT_EQ("Alarme pendant le dialogue", user.questions()[0].text);
}
