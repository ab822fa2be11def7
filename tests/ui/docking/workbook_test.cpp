/*
 * These tests drive a docking workbook, its client window and its sheets, and compare paint
 * counts, rectangles, pixels and command states before and after each action. The fixture builds a
 * visible frame with a control bar docked along the bottom before each test that uses it. Paints
 * and palette changes arrive through the Qt event queue, so a test drains the queue after acting
 * and only then looks at the result. The test that destroys its window builds its own frame
 * instead.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>

#include <memory>

#include "ui/qt/painter.h"
#include "support/qt/uiharness.h"
#include "ui/docking/dkControlBar.h"
#include "ui/docking/dkDDIWorkbook.h"
#include "ui/docking/dkDDIWorksheet.h"
#include "ui/docking/dkDrawMetrics.h"

namespace {
const char frameClass[] = "MORVIK_WorkbookTestFrame";

// Counts paints and still does the real painting. SetUp may already have caused some, so tests
// compare with a value read just before the action, not with zero.
class countingWorkbook : public DKDDIWorkbook {
public:
    void OnPaint(gdeviceContext& dc, const grect& area) override
    {
        ++paints;
        DKDDIWorkbook::OnPaint(dc, area);
    }
    int paints = 0;
};

struct workbookFixture : ::testing::Test {
    void SetUp() override
    {
        // SetUp runs once per test, so an earlier test may already have registered the class.
        if (!findWindowClass(frameClass)) {
            gwindowClassInfo info;
            info.name = frameClass;
            registerWindowClass(info);
        }
        ASSERT_TRUE(frame.create(frameClass, "", wsVisible, {0, 0, 600, 400}, nullptr));
        frame.EnableDocking(cbrsAlignTop | cbrsAlignBottom);
        ASSERT_TRUE(log.Create(&frame, "Fenêtre de journal", 0x10008204, dkInnerMargin, 113));
        log.EnableDocking(cbrsAlignBottom);
        frame.DockControlBar(&log, 0u, nullptr);
        frame.RecalcLayout();
        QCoreApplication::processEvents();
    }
    // Declared before log, so log is destroyed first, while the frame it is docked in still
    // exists.
    countingWorkbook frame;
    DKControlBar log;
};
}

TEST_F(workbookFixture, MaximisingOrRestoringASheetRepaintsTheWorkbook)
{
    DKDDIWorksheet sheet;
    ASSERT_TRUE(sheet.create(frame, "Écran", wsChild | wsVisible | wsOverlappedWindow, {10, 10, 200, 150}));
    QCoreApplication::processEvents();
    // Read after the queue is drained, so paints caused by creating the sheet are not taken for
    // those of maximising.
    int before = frame.paints;
    sheet.sysCommand(scMaximize);
    QCoreApplication::processEvents();
    EXPECT_GT(frame.paints, before) << "maximised";
    before = frame.paints;
    sheet.subWindow()->showNormal(); // the frame's restore button
    QCoreApplication::processEvents();
    EXPECT_GT(frame.paints, before) << "restored";
    before = frame.paints;
    sheet.sysCommand(scMinimize);
    QCoreApplication::processEvents();
    EXPECT_EQ(before, frame.paints) << "minimising leaves the workbook alone";
}

TEST_F(workbookFixture, TheClientKeepsItsMarginsAndTheBackgroundNeverCoversIt)
{
    DKDDIWorkbookClient* client = frame.workbookClient();
    ASSERT_NE(nullptr, client);
    client->marginLeft = 10;
    client->marginTop = 6;
    client->marginRight = 4;
    client->marginBottom = 8;
    frame.RecalcLayout();
    grect free = frame.freeArea;
    // The margins come off the free area: with 10 + 4 across and 6 + 8 down, the client is 14
    // narrower and 14 shorter.
    EXPECT_EQ((grect{free.left + 10, free.top + 6, free.right - 4, free.bottom - 8}), client->windowRect());

    const gcolour magenta = rgbColour(255, 0, 255);
    // Magenta marks untouched pixels: whatever is still magenta after OnPaint was not painted.
    gimageContext image(600, 400, magenta);
    frame.OnPaint(image.dc(), frame.clientRect());
    QImage painted = image.image();
    grect inside = client->windowRect();
    EXPECT_EQ(inside.width() * inside.height(), countColour(painted, inside, magenta)) << "the document area is not painted over";
    // Two pixels in lies inside the left margin of 10 and the top margin of 6, so outside the
    // client.
    EXPECT_NE(magenta, pixelAt(painted, free.left + 2, free.top + 2)) << "the margin is";
}

TEST_F(workbookFixture, TheBarCommandsShowAndHideTheBarOfTheirId)
{
    gcontrolBar status;
    // The bar's id is also the command's id, which ties the command to this bar; running it twice
    // hides the bar and shows it again.
    ASSERT_TRUE(status.createBar(&frame, "", wsChild | wsVisible | cbrsAlignBottom, {}, idViewStatusBar));
    EXPECT_EQ(1, frame.queryCommand(idViewStatusBar).checked);
    EXPECT_FALSE(frame.queryCommand(idViewToolBar).enabled) << "no tool bar";
    ASSERT_TRUE(frame.runCommand(idViewStatusBar));
    EXPECT_FALSE(status.isBarVisible());
    EXPECT_EQ(0, frame.queryCommand(idViewStatusBar).checked);
    ASSERT_TRUE(frame.runCommand(idViewStatusBar));
    EXPECT_TRUE(status.isBarVisible());
}

TEST(workbook, DestroyingTheWindowLeavesNoClientObject)
{
    if (!findWindowClass(frameClass)) {
        gwindowClassInfo info;
        info.name = frameClass;
        registerWindowClass(info);
    }
    auto frame = std::make_unique<DKDDIWorkbook>();
    ASSERT_TRUE(frame->create(frameClass, "", wsVisible, {0, 0, 300, 200}, nullptr));
    DKDDIWorksheet sheet;
    ASSERT_TRUE(sheet.create(*frame, "Écran"));
    ASSERT_NE(nullptr, frame->workbookClient());
    frame->destroyWindow();
    // Only the window is gone here; the workbook object still lives, so its pointers can be
    // checked for null before reset deletes it.
    EXPECT_EQ(nullptr, frame->workbookClient());
    EXPECT_EQ(nullptr, frame->mdiClient());
    EXPECT_FALSE(sheet.exists());
    frame.reset();
}

TEST_F(workbookFixture, TheLibraryColoursFollowTheDesktops)
{
    QPalette changed = harnessPalette();
    changed.setColor(QPalette::Button, QColor(10, 20, 30));
    changed.setColor(QPalette::Window, QColor(10, 20, 30));
    QApplication::setPalette(changed);
    QCoreApplication::processEvents();
    // Copied before the palette is put back, because the palette belongs to the whole application
    // and later tests need the harness's own.
    gcolour face = dkMetrics().face;
    QApplication::setPalette(harnessPalette());
    QCoreApplication::processEvents();
    EXPECT_EQ(rgbColour(10, 20, 30), face);
    EXPECT_EQ(rgbColour(212, 208, 200), dkMetrics().face);
}
