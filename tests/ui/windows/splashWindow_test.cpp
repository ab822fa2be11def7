// The start-up picture: absent when the command line turned it off, shown over the main window
// being made otherwise; gone at a press anywhere (the press still reaching its target) or after
// its time on the manual clock, the frame's palette taking effect then; "Morvik.bmp" used only
// when it is an 8-bit picture with 256 colours; message boxes owned by the main window while it
// shows. Its picture is kept for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/gregistryKey.h"
#include "definition/gstationState.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "ui/qt/scriptmessagebox.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "resources/dibResources.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/splashWindow.h"

namespace {
// A bitmap file of the picture (w by h, one colour), with bitsPerPixel written into it.
std::string bitmapFile(int32_t w, int32_t h, int bitsPerPixel = 8)
{
    std::array<gcolour, 256> palette{};
    palette[7] = rgbColour(200, 30, 30);
    std::vector<uint8_t> packed = packBitmap(w, h, palette, std::vector<uint8_t>(size_t(w) * h, 7), false);
    packed[14] = static_cast<uint8_t>(bitsPerPixel);
    std::string file = "BM";
    const uint32_t size = 14 + static_cast<uint32_t>(packed.size());
    const uint32_t offset = 14 + 40 + 1024;
    for (uint32_t v : {size, 0u, offset})
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<char>(v >> (8 * i)));
    file.append(reinterpret_cast<const char*>(packed.data()), packed.size());
    return file;
}

struct splashWindow : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&screens);
        setenv("MORVIK_DATA_DIR", env.dir().path().c_str(), 1);
        CSplashWindow::enable(true);
    }
    void TearDown() override
    {
        CSplashWindow::hide();
        CSplashWindow::enable(false);
        if (applicationMainWindow() == frame.get())
            setApplicationMainWindow(nullptr);
        frame.reset();
        unsetenv("MORVIK_DATA_DIR");
        setScreensOverride(nullptr);
        registryClose();
    }
    void make()
    {
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
        frame->restorePlacement();
    }
    isolatedEnvironment env;
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
};
}

TEST_F(splashWindow, TurnedOffByTheCommandLineNoneShowsAndThePaletteIsOnAtOnce)
{
    CSplashWindow::enable(false);
    make();
    EXPECT_EQ(nullptr, CSplashWindow::current());
    EXPECT_TRUE(frame->paletteEnabled());
    EXPECT_FALSE(mainWindowOwnsMessageBoxes());
}

TEST_F(splashWindow, TheBuiltInPictureShowsCentredOverTheFrameUntilAPressAnywhere)
{
    make();
    CSplashWindow* splash = CSplashWindow::current();
    ASSERT_NE(nullptr, splash);
    EXPECT_EQ(501, splash->picture().width());
    EXPECT_EQ(345, splash->picture().height());
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(501, splash->clientRect().width());
    const grect frameRect = frame->windowRect();
    const grect place = splash->windowRect();
    EXPECT_NEAR(frameRect.left + frameRect.width() / 2, place.left + place.width() / 2, 1);
    EXPECT_NEAR(frameRect.top + frameRect.height() / 2, place.top + place.height() / 2, 1);
    // A window the desktop keeps above the main window, shown after it as that window is.
    EXPECT_EQ(Qt::SplashScreen, splash->qwidget()->windowType());
    EXPECT_EQ(frame->qwidget(), splash->qwidget()->parentWidget());
    EXPECT_FALSE(frame->paletteEnabled()) << "not before the picture goes";
    EXPECT_TRUE(mainWindowOwnsMessageBoxes());
    savePicture(*splash, "splashWindow.png");
    CSplashWindow::show(frame.get());
    EXPECT_EQ(splash, CSplashWindow::current()) << "one at most";

    // A click on another window closes the picture, and the click still does its work.
    QPushButton button(QStringLiteral("Ailleurs"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    processEventsFor(20);
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(nullptr, CSplashWindow::current());
    EXPECT_TRUE(frame->paletteEnabled());
    EXPECT_FALSE(mainWindowOwnsMessageBoxes());
}

// The main window comes back at its place of the last run once the picture shows: the picture
// follows it there and is raised above it, which a window manager had put on top when shown.
TEST_F(splashWindow, ThePictureFollowsTheMainWindowToItsPlaceAndStaysAboveIt)
{
    gregistryKey general = gregistryKey::profileSection(gstr("General"));
    general.writeInt(gstr("PosX"), 30);
    general.writeInt(gstr("PosY"), 40);
    general.writeInt(gstr("SizeX"), 700);
    general.writeInt(gstr("SizeY"), 500);
    make();
    CSplashWindow* splash = CSplashWindow::current();
    ASSERT_NE(nullptr, splash);
    const grect frameRect = frame->windowRect();
    ASSERT_NEAR(30, frameRect.left, 4) << "at its place of the last run";
    const grect place = splash->windowRect();
    EXPECT_NEAR(frameRect.left + frameRect.width() / 2, place.left + place.width() / 2, 1);
    EXPECT_NEAR(frameRect.top + frameRect.height() / 2, place.top + place.height() / 2, 1);
}

TEST_F(splashWindow, AKeyOrAClickOnThePictureItselfClosesIt)
{
    for (bool key : {true, false}) {
        CSplashWindow::show(nullptr);
        CSplashWindow* splash = CSplashWindow::current();
        ASSERT_NE(nullptr, splash);
        if (key)
            QTest::keyClick(splash->qwidget(), Qt::Key_Space);
        else
            QTest::mouseClick(splash->qwidget(), Qt::RightButton, {}, QPoint(40, 40));
        processEventsFor(20);
        EXPECT_EQ(nullptr, CSplashWindow::current()) << (key ? "a key" : "a click");
    }
}

TEST_F(splashWindow, ItClosesByItselfAfterItsTime)
{
    gmanualClock clock;
    gclock* previous = gclock::install(&clock);
    make();
    ASSERT_NE(nullptr, CSplashWindow::current());
    clock.advance(CSplashWindow::showTime - 1);
    processEventsFor(60);
    EXPECT_NE(nullptr, CSplashWindow::current());
    EXPECT_FALSE(frame->paletteEnabled());
    clock.advance(1);
    processEventsFor(60);
    EXPECT_EQ(nullptr, CSplashWindow::current());
    EXPECT_TRUE(frame->paletteEnabled());
    gclock::install(previous);
}

TEST_F(splashWindow, OnlyAnEightBitMorvikBmpReplacesTheBuiltInPicture)
{
    const struct {
        const char* name;
        std::string file;
        int32_t width;
    } rows[] = {
        {"8 bits, 256 colours", bitmapFile(40, 30), 40},
        {"24 bits", bitmapFile(40, 30, 24), 501},
        {"damaged", bitmapFile(40, 30).substr(0, 200), 501},
    };
    for (const auto& r : rows) {
        env.dir().write(CSplashWindow::pictureFile, r.file);
        CSplashWindow::show(nullptr);
        ASSERT_NE(nullptr, CSplashWindow::current()) << r.name;
        EXPECT_EQ(r.width, CSplashWindow::current()->picture().width()) << r.name;
        if (r.width == 40) {
            const QImage image = renderWindow(*CSplashWindow::current());
            EXPECT_EQ(rgbColour(200, 30, 30), pixelAt(image, 20, 15));
        }
        CSplashWindow::hide();
    }
}

TEST_F(splashWindow, AMessageBoxShownMeanwhileIsOwnedByTheMainWindow)
{
    make();
    setApplicationMainWindow(frame.get());
    ASSERT_NE(nullptr, CSplashWindow::current());
    CSplashWindow::current()->bringToFront();
    CScriptMessageBox box;
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
        if (QMessageBox* shown = box.box()) {
            owner = shown->parentWidget();
            shown->done(QMessageBox::Ok);
        }
    });
    box.run("Pendant l'image", "", messageStyle::ok);
    EXPECT_EQ(frame->qwidget(), owner);
}
