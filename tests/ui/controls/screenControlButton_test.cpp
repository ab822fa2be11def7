// The push buttons of a screen's controls: real buttons on a window that stands for the screen
// view, clicked and keyed as an operator would, their faces checked pixel by pixel, and one
// picture of a screen with three buttons written for review.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "base/gbyteStream.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "ui/qt/painter.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"
#include "screens/gscreenWindows.h"
#include "definition/gsignOnState.h"
#include "screens/gwindowDefinition.h"
#include "support/keywordLines.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/controls/screenControlButton.h"

namespace {
using strings = std::vector<std::string>;

const char hostClass[] = "MORVIK_ScreenButtonTestHost";
const gcolour red = rgbColour(255, 0, 0);
const gcolour blue = rgbColour(0, 0, 255);
const gcolour black = rgbColour(0, 0, 0);

gcolour role(QPalette::ColorRole r) { return fromQColor(harnessPalette().color(QPalette::Active, r)); }
const gcolour buttonFace = role(QPalette::Button);

// A control that notes its steps; its running flag is the test's to set.
class countingControl : public gwindowDefinition {
public:
    countingControl(gscreen& owner, strings& steps) : gwindowDefinition(owner), steps(steps) {}
    // The caption tells which control took the step. An empty caption leaves " press".
    void press() override { steps.push_back(std::string(caption.c_str()) + " press"); }
    void run() override { steps.push_back(std::string(caption.c_str()) + " run"); }
    // Nothing is stored in these tests, so both stream methods do nothing.
    void writeTo(gbyteStream&) const override {}
    void readFrom(gbyteStream&) override {}
    // The fixture's list, shared by its controls, so steps of different controls stay in the order
    // they happened.
    strings& steps;
};

// Stands for the screen view: shows the screen from its first corner and hosts the buttons.
class screenHost : public gwindow, public gscreenWindow {
public:
    explicit screenHost(gscreen& shown) : shown(shown) {}
    // Both the window and the screen side get the handle of the one real window.
    gwindowHandle handle() const override { return gwindow::handle(); }
    // Any IN_MENU value other than NO counts as a document view. The tests make a dialog's screen
    // with IN_MENU NO.
    bool isDocumentView() const override { return shown.inMenu != gyesNo::no; }
    void activate() override {}
    void redraw(const grect* area) override { invalidate(area); }
    void setRedraw(bool) override {}
    // The host owns the button; the screen gets only its handle, or noWindow when none could be
    // made.
    gwindowHandle createControlButton(gwindowDefinition& control, const grect& place, bool visible) override
    {
        buttons.push_back(createScreenControlButton(*this, control, place, visible));
        return buttons.back() ? buttons.back()->handle() : noWindow;
    }
    void showControlButton(gwindowDefinition& control, bool visible) override
    {
        for (auto& b : buttons)
            if (b->control() == &control)
                b->showWindow(visible ? swShow : swHide);
    }
    // May run in the middle of a button's own click, when closeOnClick is set.
    void destroyControlButtons() override { buttons.clear(); }

    bool OnControlNotify(uint32_t id, uint32_t code) override
    {
        // Logs the id in decimal with the kind of notice, as in "1064 clicked".
        notified.push_back(std::to_string(id) + (code == buttonClicked ? " clicked" : " other"));
        // Detaching the screen makes it drop its buttons, among them the one whose click is being
        // reported.
        if (closeOnClick)
            shown.detachWindow();
        return true;
    }
    void OnPaint(gdeviceContext& dc, const grect&) override
    {
        // A non-zero low byte means that a background is set and the bits above it are the colour.
        // Otherwise the system window colour is used.
        const uint32_t word = shown.background.word();
        dc.fillSolidRect(clientRect(), (word & 0xff) ? (word >> 8) : dc.systemColour(gsystemColour::window));
        // Puts the screen's first corner at the window's corner: with x1 at 100, an indicator at
        // 120 is drawn at 20. The fill comes before this because clientRect() is in window
        // coordinates.
        dc.setViewportOrigin(-shown.bounds.x1, -shown.bounds.y1);
        gdrawContext context(dc);
        shown.drawIndicators(context);
    }

    gscreen& shown;
    std::vector<std::unique_ptr<CScreenControlButton>> buttons;
    strings notified;
    bool closeOnClick = false;
};

class screenButtons : public ::testing::Test {
protected:
    screenButtons()
    {
        registryClose();
        gwindowClassInfo info;
        info.name = hostClass;
        registerWindowClass(info);
        // High enough for the ordinary controls to show and run. The level test lowers it after
        // this.
        localSecurityLevels().userLevel = 4;
    }
    ~screenButtons() override
    {
        // The hosts refer to the screens, so they go before the station tables are emptied. What
        // follows puts back the shared counters and levels, which would otherwise leak into the
        // next test.
        hosts.clear();
        emptyStationTables();
        undefinedReferenceCount = 0;
        localSecurityLevels().userLevel = 1;
        blinkPhase = 0;
        registryClose();
    }

    gscreen& screen(const char* name, const keywordLines& lines)
    {
        auto* s = dynamic_cast<gscreen*>(screenType.createObject(gstr(name)));
        EXPECT_NE(nullptr, s);
        // Callers leave out the closing END. It is added here so that feed() can report the
        // definition as complete. Later feeds add indicators to the finished screen.
        keywordLines all = lines;
        all.push_back({kwEND, ""});
        EXPECT_EQ(setter::complete, feed(*s, all)) << name;
        return *s;
    }
    // A filled rectangle indicator of the screen.
    static keywordLines rectangle(const char* bounds, const char* colour)
    {
        // Line and fill share one colour, so the outline counts as part of the rectangle and its
        // first pixel is the corner of the bounds.
        return {{kwRECTANGLE, ""},
                {kwBOUNDS, bounds},
                {kwLINE_STYLE, "SOLID, 1, " + std::string(colour)},
                {kwFILL_STYLE, "COLOR, " + std::string(colour)},
                {kwEND, ""}};
    }
    countingControl& control(gscreen& s, const char* caption, grectangle bounds, gyesNo screenColour = gyesNo::no)
    {
        // The screen takes ownership. The reference returned stays valid when the list grows,
        // since the list holds pointers. Controls have to be added before show(), where the
        // buttons are made.
        auto made = std::make_unique<countingControl>(s, steps);
        made->caption = caption;
        made->bounds = bounds;
        made->screenColour = screenColour;
        s.controls.push_back(std::move(made));
        return static_cast<countingControl&>(*s.controls.back());
    }
    // The screen in a shown window of its size, with its buttons.
    screenHost& show(gscreen& s)
    {
        hosts.push_back(std::make_unique<screenHost>(s));
        screenHost& host = *hosts.back();
        // Bounds include their right and bottom, so 0,0,199,99 needs a window of 200 by 100.
        grectangle b = s.bounds.normalised();
        EXPECT_TRUE(host.create(hostClass, "", wsVisible, {0, 0, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1}, nullptr));
        // Attaching makes the screen ask for its buttons, so the window they sit on must exist by
        // then.
        s.attachWindow(&host, 0, 0);
        QCoreApplication::processEvents();
        return host;
    }
    static QWidget* widgetOf(screenHost& host, size_t i) { return host.buttons.at(i)->qwidget(); }
    // Presses at 5,5 and releases there or elsewhere. The move in between is sent only when the
    // points differ, so the button sees the pointer leave before the release.
    static void click(QWidget* w, QPoint release = QPoint(5, 5))
    {
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
        if (release != QPoint(5, 5))
            QTest::mouseMove(w, release);
        QTest::mouseRelease(w, Qt::LeftButton, {}, release);
        QCoreApplication::processEvents();
    }
    static void space(QWidget* w)
    {
        QTest::keyPress(w, Qt::Key_Space);
        QTest::keyRelease(w, Qt::Key_Space);
        QCoreApplication::processEvents();
    }
    // Where the first pixel of the colour is, scanning rows from the top.
    static QPoint firstOf(const QImage& image, gcolour colour)
    {
        // Rows come first, so for a filled rectangle the result is its top left corner. -1,-1
        // means that the colour is absent.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (pixelAt(image, x, y) == colour)
                    return {x, y};
        return {-1, -1};
    }

    // Declared first, so it stands before the constructor body touches the registry and goes after
    // the other members.
    isolatedEnvironment env;
    testJournal journal;
    strings steps;
    std::vector<std::unique_ptr<screenHost>> hosts;
};
}

TEST_F(screenButtons, AClickRunsPressThenRunAndAReleaseOutsideRunsNothing)
{
    gscreen& s = screen("Vue", {{kwBOUNDS, "0,0,199,99"}});
    control(s, "Un", {10, 10, 89, 39});
    screenHost& host = show(s);
    ASSERT_EQ(1u, host.buttons.size());
    QWidget* w = widgetOf(host, 0);
    EXPECT_EQ(CScreenControlButton::controlId, host.buttons[0]->id());
    EXPECT_EQ(QRect(10, 10, 80, 30), w->geometry()) << "the bounds, right and bottom included";

    // 200,200 is well outside the button of 80 by 30.
    click(w, QPoint(200, 200));
    EXPECT_TRUE(steps.empty()) << "released outside";
    EXPECT_FALSE(host.buttons[0]->isPushed()) << "and released all the same";
    EXPECT_TRUE(host.notified.empty());

    click(w);
    EXPECT_EQ((strings{"Un press", "Un run"}), steps);
    EXPECT_EQ(strings{"1064 clicked"}, host.notified) << "the parent told between the two";
    EXPECT_FALSE(host.buttons[0]->isPushed());
}

TEST_F(screenButtons, AUserBelowTheControlsLevelRunsNothing)
{
    gscreen& s = screen("Vue", {{kwBOUNDS, "0,0,199,99"}});
    countingControl& c = control(s, "Un", {10, 10, 89, 39});
    // The control asks for level 3 and the user has 2.
    c.userLevel.kind = 3; // SUPERVISOR
    localSecurityLevels().userLevel = 2;
    screenHost& host = show(s);
    EXPECT_FALSE(host.buttons.at(0)->isVisible()) << "hidden from the user";
    // The click goes straight to the hidden widget, so hiding alone does not explain the empty
    // list: the level is also checked when the click arrives.
    click(widgetOf(host, 0));
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(strings{"1064 clicked"}, host.notified) << "the button still clicks as a button";
}

TEST_F(screenButtons, WhileItsProgramRunsTheButtonShowsPushedAndTakesNothing)
{
    gscreen& s = screen("Dialogue", {{kwBOUNDS, "0,0,199,99"}, {kwIN_MENU, "NO"}});
    feed(s, rectangle("20,20,29,29", "FF-00-00"));
    countingControl& c = control(s, "", {10, 10, 89, 39});
    screenHost& host = show(s);
    QWidget* w = widgetOf(host, 0);

    // The rectangle starts at 20,20 on the screen and the button at 10,10, so it shows at 10,10 on
    // the face.
    const QPoint at = firstOf(renderWidget(w), red);
    EXPECT_EQ(QPoint(10, 10), at) << "the screen's indicator under the button";
    c.running = 1;
    // Setting the flag draws nothing by itself; the face has to be redrawn before it is compared.
    c.redrawButton();
    QCoreApplication::processEvents();
    EXPECT_EQ(at + QPoint(1, 1), firstOf(renderWidget(w), red)) << "pushed: one pixel right and down";

    click(w);
    space(w);
    EXPECT_TRUE(steps.empty()) << "neither a click nor the space bar while it runs";
    // No redraw is needed here: the flag is looked at when the key arrives.
    c.running = 0;
    space(w);
    // Two entries, " press" and " run" because of the empty caption, so only their number is
    // compared.
    EXPECT_EQ((strings{"press", "run"}).size(), steps.size()) << "the space bar on a dialog's screen";
}

TEST_F(screenButtons, OnAScreenWithItsOwnWindowTheSpaceBarDoesNothing)
{
    gscreen& s = screen("Vue", {{kwBOUNDS, "0,0,199,99"}, {kwIN_MENU, "YES"}});
    control(s, "Un", {10, 10, 89, 39});
    screenHost& host = show(s);
    EXPECT_FALSE(host.buttons.at(0)->handlesKeyboard());
    // Press and release are sent apart, so the pushed state can be looked at in between.
    QTest::keyPress(widgetOf(host, 0), Qt::Key_Space);
    EXPECT_FALSE(host.buttons[0]->isPushed()) << "the space bar never pushes it";
    QTest::keyRelease(widgetOf(host, 0), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(host.notified.empty());
}

TEST_F(screenButtons, AButtonDestroyedByItsClickRunsNothingAfterwards)
{
    gscreen& s = screen("Vue", {{kwBOUNDS, "0,0,199,99"}});
    control(s, "Un", {10, 10, 89, 39});
    screenHost& host = show(s);
    host.closeOnClick = true;
    // The press step is logged, the host is told and destroys the button, and control returns into
    // a click whose button no longer exists. The run step must not follow.
    click(widgetOf(host, 0));
    EXPECT_TRUE(host.buttons.empty()) << "the screen's window let its buttons go";
    EXPECT_EQ(strings{"Un press"}, steps) << "nothing after the button went";
}

TEST_F(screenButtons, AControl2FaceShowsOnlyItsGroupsIndicators)
{
    gscreen& s = screen("Vue", {{kwBOUNDS, "0,0,199,99"}});
    feed(s, rectangle("10,10,29,29", "FF-00-00"));
    countingControl& grouped = control(s, "", {10, 10, 59, 39});
    // New indicators are added at the end, so back() is the red rectangle just fed. The link is
    // set on both sides: the control points at the indicator and the indicator is marked as having
    // a control.
    grouped.boundIndicator = s.indicators.back().get();
    s.indicators.back()->hasControl = 1;
    feed(s, rectangle("40,10,49,19", "00-00-FF"));
    // The second button has the same two rectangles at the same places on its face, so only the
    // missing link can explain a different picture.
    control(s, "", {110, 10, 159, 39});
    feed(s, rectangle("110,10,129,29", "FF-00-00"));
    feed(s, rectangle("140,10,149,19", "00-00-FF"));
    screenHost& host = show(s);

    const QImage group = renderWidget(widgetOf(host, 0));
    EXPECT_EQ(0, countColour(group, {0, 0, 50, 30}, red)) << "the indicator it belongs to is not on its face";
    EXPECT_GT(countColour(group, {0, 0, 50, 30}, blue), 0);
    const QImage plain = renderWidget(widgetOf(host, 1));
    EXPECT_GT(countColour(plain, {0, 0, 50, 30}, red), 0) << "a CONTROL shows every indicator under it";
    EXPECT_GT(countColour(plain, {0, 0, 50, 30}, blue), 0);
}

TEST_F(screenButtons, ScreenColourFillsTheFaceWithTheBackground)
{
    gscreen& s = screen("Vue", {{kwBOUNDS, "0,0,199,99"}, {kwBACKGROUND, "20-60-A0"}});
    control(s, "", {10, 10, 59, 39}, gyesNo::yes);
    control(s, "", {110, 10, 159, 39}, gyesNo::no);
    // This screen has no BACKGROUND, so its control asks for a colour that is not there and gets
    // the button face.
    gscreen& d = screen("Dialogue", {{kwBOUNDS, "0,0,199,99"}, {kwIN_MENU, "NO"}});
    control(d, "", {10, 10, 59, 39}, gyesNo::yes);
    screenHost& host = show(s);
    screenHost& dialog = show(d);
    // 25,15 is the middle of a face of 50 by 30, clear of the edges, and the empty caption leaves
    // no text there.
    EXPECT_EQ(rgbColour(0x20, 0x60, 0xA0), pixelAt(renderWidget(widgetOf(host, 0)), 25, 15));
    EXPECT_EQ(buttonFace, pixelAt(renderWidget(widgetOf(host, 1)), 25, 15)) << "SCREEN_COLOR NO";
    EXPECT_EQ(buttonFace, pixelAt(renderWidget(widgetOf(dialog, 0)), 25, 15)) << "YES without BACKGROUND on a dialog's screen";
}

TEST_F(screenButtons, ANarrowButtonNeverShowsAFocusRectangle)
{
    gscreen& s = screen("Dialogue", {{kwBOUNDS, "0,0,299,99"}, {kwIN_MENU, "NO"}});
    control(s, "", {10, 10, 109, 39});
    control(s, "", {150, 10, 159, 39});
    screenHost& host = show(s);
    host.bringToFront();
    // Counts black along one row, four pixels in from the top and sides, where the focus frame has
    // its upper edge. The captions are empty, so no text adds to it. On the narrow button this row
    // is just x 4 and 5.
    auto ringOf = [](const QImage& image) {
        grect inner{4, 4, image.width() - 4, image.height() - 4};
        return countColour(image, {inner.left, inner.top, inner.right, inner.top + 1}, black);
    };
    // Shows first that both buttons can take the focus. Without this, the zero for the narrow one
    // could simply mean that it never had it.
    for (size_t i : {size_t{0}, size_t{1}}) {
        host.buttons[i]->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(host.buttons[i]->hasFocus()) << i;
    }
    host.buttons[0]->setFocus();
    QCoreApplication::processEvents();
    EXPECT_GT(ringOf(renderWidget(widgetOf(host, 0))), 0) << "a wide button's dotted focus frame";
    host.buttons[1]->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(0, ringOf(renderWidget(widgetOf(host, 1)))) << "10 pixels is narrower than 4 units + 4";
}

TEST_F(screenButtons, PictureOfAScreenWithThreeButtons)
{
    // The register is made before the screen because the indicator below refers to it by name.
    auto* reg = dynamic_cast<gregister*>(bistateRegisterType.createObject(gstr("DEFAUT_POMPE")));
    ASSERT_EQ(setter::complete, feed(*reg, {{kwLEVEL, "ALARM"}, {kwEND, ""}}));
    // This puts the indicator in its ON_STATE, which the red count at the end relies on.
    reg->getBistateSupplement()->setState(1, 1, 0);
    gscreen& s = screen("POMPE", {{kwBOUNDS, "0,0,359,139"}, {kwIN_MENU, "NO"}, {kwBACKGROUND, "E0-E8-F0"}});
    feed(s, {{kwBISTATE_IND, "ELLIPSE"},
             {kwBOUNDS, "20,20,59,59"},
             {kwREGISTER, "DEFAUT_POMPE"},
             {kwOFF_STATE, ""},
             {kwLINE_STYLE, "SOLID, 2, 00-60-00"},
             {kwFILL_STYLE, "COLOR, 00-C0-00"},
             {kwEND, ""},
             {kwON_STATE, ""},
             {kwLINE_STYLE, "SOLID, 2, 80-00-00"},
             {kwFILL_STYLE, "COLOR, FF-00-00"},
             {kwEND, ""},
             {kwEND, ""}});
    // The caption is split after \xE9 because the f that follows is a hexadecimal digit and would
    // be read as part of the escape. The same goes for \xC9 before "cran" below.
    feed(s, {{kwTEXT, ""},
             {kwBOUNDS, "70,30,339,49"},
             {kwTEXT, "\"Pompe en d\xE9"
                      "faut : v\xE9rifier l'alimentation\""},
             {kwSTYLE, "SANS SERIF, BOLD, 10, LEFT, 40-00-00"},
             {kwEND, ""}});
    control(s, "D\xE9marrer", {20, 80, 119, 109});
    countingControl& running = control(s, "Arr\xEAter la pompe", {130, 80, 229, 109});
    control(s,
            "\xC9"
            "cran suivant",
            {240, 80, 339, 109}, gyesNo::yes);
    // Set before the buttons are made, so this one is drawn pushed from the start and needs no
    // redrawButton().
    running.running = 1;
    screenHost& host = show(s);
    host.bringToFront();
    host.buttons.at(2)->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(host.buttons[2]->hasFocus());

    QImage picture(host.qwidget()->size(), QImage::Format_RGB32);
    // render() draws the child widgets too, so the buttons are in the picture along with the
    // indicators.
    host.qwidget()->render(&picture);
    const std::filesystem::path path = testOutputPath("morvik-screen-buttons.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
    std::cout << "screen with three buttons: " << path.string() << "\n";
    // The area holds only the ellipse. Its OFF_STATE fill is green, so pure red can come only from
    // the ON_STATE fill.
    EXPECT_GT(countColour(picture, {20, 20, 60, 60}, red), 0) << "the pump in fault";
}
