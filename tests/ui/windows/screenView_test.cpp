/*
 * Opens small stations from text through the real opening sequence and checks what their screen
 * windows show and do: painting, menus, commands, security levels, alarms, printing and the screen
 * selector. The fixture owns the main frame and the settings around it, and takes them down in a
 * fixed order. A typical test changes a register or the model, lets the queued messages run, then
 * renders the window to an image and counts or compares pixels. The user's level, the page layout,
 * the dialog hook and the application's main window are shared by the whole process, so whatever a
 * test changes there must be put back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "base/plog.h"
#include "definition/gsignOnState.h"
#include "definition/gstationState.h"
#include "network/gremoteStation.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "screens/gscreenWindows.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/openStationText.h"
#include "support/qt/paintCounter.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/dialogs/calibrationDialog.h"
#include "ui/qt/dialog.h"
#include "ui/qt/mdi.h"
#include "ui/qt/painter.h"
#include "ui/qt/printer.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/screens.h"
#include "ui/windows/childFrame.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/networkWindow.h"
#include "ui/windows/pageLayout.h"
#include "ui/windows/screenContextMenu.h"
#include "ui/windows/screenDoc.h"
#include "ui/windows/screenView.h"

namespace {
constexpr gcolour blue = rgbColour(0, 0, 255);
constexpr gcolour green = rgbColour(0, 255, 0);

// The texts and commands the menu shows, separators as "-".
struct menuItem {
    std::string text;
    uint32_t command;
    // Compares the text and the command together, so that whole menus can be checked with one
    // EXPECT_EQ on vectors.
    bool operator==(const menuItem&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails, so a
// wrong entry reads as its text and command number instead of raw bytes.
[[maybe_unused]] void PrintTo(const menuItem& item, std::ostream* out) { *out << item.text << " #" << item.command; }
// Separators become "-" with command 0. The texts come out of Qt as UTF-8 with doubled ampersands
// kept, so expected texts must be written the same way.
std::vector<menuItem> itemsOf(QMenu* menu)
{
    std::vector<menuItem> items;
    for (QAction* a : menu->actions())
        items.push_back({a->isSeparator() ? "-" : a->text().toStdString(), a->isSeparator() ? 0 : a->data().toUInt()});
    return items;
}

std::string pngPath(const std::string& name) { return (std::string(::testing::TempDir()) + name); }

// A main frame on one 1280 x 1024 screen, in a settings folder and journal of their own; the
// test opens its station through the real sequence and closes it the same way.
struct screenViewFixture : ::testing::Test {
    // The screen list must be in force before the frame is built and placed, or the placement
    // would depend on the machine's real screens. If LoadFrame fails, the test body is skipped but
    // TearDown still runs.
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&screens);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
        frame->restorePlacement();
    }
    // The order matters: the station closes while its windows still have a frame, the frame is
    // destroyed, and the events left over are handled before the screen list is withdrawn.
    void TearDown() override
    {
        closeStation();
        frame.reset();
        QCoreApplication::processEvents();
        plog::setDisplay(nullptr);
        setScreensOverride(nullptr);
        // The levels are shared by the process. Without this reset, a test that ended as
        // administrator would leave the next one signed on.
        localSecurityLevels().userLevel = userLevelNone;
        gstationPath::set(gstr());
        registryClose();
    }
    // A fatal assertion in a helper leaves only the helper, so the calling test goes on even when
    // the station did not open.
    void open(const std::string& stationText)
    {
        ASSERT_TRUE(openStationText(journal, stationText));
        QCoreApplication::processEvents();
    }
    // The example station on a simulated pump that answers with its state (S=00 running,
    // S=04 in fault), a level of 50 %, its message and the automatic mode.
    void openExample(deviceSimulator& pump, const char* state)
    {
        // The answers are registered before the station opens, so its first requests already find
        // a reply. A later respond to the same request replaces the state, as the alarm tests do.
        pump.respond("S?\r", state);
        pump.respond("N?\r", "N=50.0\r");
        pump.respond("T?\r", "T=En service\r");
        pump.respond("M?\r", "M=2\r");
        open(exampleStation(pump.devicePath()));
    }
    // Handles events until done, for a few seconds at most.
    static bool until(const std::function<bool()>& done) { return processEventsUntil(done); }
    // The name must be one that the open station defines; a screen without a window counts too,
    // such as CACHE.
    gscreen& screenNamed(const char* name)
    {
        gscreen* s = screenTable.findElement(gstr(name));
        EXPECT_NE(nullptr, s);
        return *s;
    }
    // The reference is good only while the screen's document stays open. A test that closes and
    // reopens a window must ask again, since the new window is another object.
    CScreenView& viewOf(const char* name)
    {
        auto* view = dynamic_cast<CScreenView*>(screenNamed(name).window.window);
        EXPECT_NE(nullptr, view);
        return *view;
    }
    // What the window shows, saved where the test prints it.
    QImage shot(const gwindow& window, const std::string& name)
    {
        QImage image = renderWindow(window);
        const std::string path = pngPath(name);
        image.save(QString::fromStdString(path));
        std::printf("PNG: %s\n", path.c_str());
        return image;
    }

    // Destroyed last, because members go in reverse order: the journal and the frame are gone
    // before the environment they worked in.
    isolatedEnvironment env;
    testJournal journal;
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
};

// Three cases in one station: BLEU has a title and a colour, INVERSE has the same corners given
// backwards and no title, and CACHE lacks SHOW and so opens no window. The corners are inclusive:
// 299 - 100 + 1 is 200 across and 149 - 50 + 1 is 100 down.
const char twoScreens[] = "SCREEN BLEU\n"
                          "    TITLE \"Vue bleue\"\n"
                          "    BOUNDS 100,50,299,149\n"
                          "    BACKGROUND 00-00-FF\n"
                          "    SHOW YES\n"
                          "END\n"
                          "SCREEN INVERSE\n"
                          "    BOUNDS 299,149,100,50\n"
                          "    SHOW YES\n"
                          "END\n"
                          "SCREEN CACHE\n"
                          "    BOUNDS 0,0,99,99\n"
                          "END\n";

// A screen that does not start at 0,0, holding shapes of every fill (colours, patterns, colour
// tiles), lines of every style and width, text, frames and register indicators.
std::string shape(const char* kind, const char* bounds, const char* line, const char* fill)
{
    return std::string(kind) + "\nBOUNDS " + bounds + "\nLINE_STYLE " + line + "\nFILL_STYLE " + fill + "\nEND\n";
}

// The first two ENDs close the OFF and ON states and the last closes the indicator. The ON outline
// is wider and dashed, so a change of state touches the edge too.
std::string twoLooks(const char* kind, const char* reg, const char* bounds, const char* off, const char* on)
{
    return std::string("BISTATE_IND ") + kind + "\nBOUNDS " + bounds + "\nREGISTER " + reg +
           "\nOFF_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE " + off +
           "\nEND\nON_STATE\nLINE_STYLE DASHED, 2, 00-00-80\nFILL_STYLE " + on + "\nEND\nEND\n";
}

// Hex escapes give the accented letters as Windows-1252 bytes. The character after such an escape
// must not be a hex digit, or it would be taken into the escape.
std::string mixedStation()
{
    std::string s = "BISTATE_REG MARCHE\nEND\nBISTATE_REG DEFAUT\nEND\nANALOG_REG NIVEAU\nTITLE \"Niveau\"\nLEVEL NONE\nEND\n";
    // 406 - 7 + 1 is 400 and 262 - 3 + 1 is 260. The odd start makes a mistake between screen and
    // window coordinates show up as a shifted picture.
    s += "SCREEN MELANGE\nTITLE \"M\xE9lange\"\nBOUNDS 7,3,406,262\nSHOW YES\n";
    s += shape("RECTANGLE", "12,8,80,60", "DASHED, 1, 00-00-FF", "PATTERN, 3, 00-00-00, FF-FF-FF");
    s += shape("RECTANGLE", "90,8,150,60", "SOLID, 3, 80-00-00", "COLOR PATTERN, 2");
    s += shape("ELLIPSE", "160,8,230,60", "DOTTED, 1, 00-80-00", "PATTERN, 5, C0-00-00, 00-C0-C0");
    s += shape("ELLIPSE", "240,8,300,70", "SOLID, 2, 00-00-00", "COLOR, FF-C0-00");
    s += shape("RECTANGLE", "310,8,400,40", "DASHED, 2, 40-40-40", "EMPTY");
    s += shape("RECTANGLE", "310,45,400,70", "DOTTED, 1, 40-40-40", "COLOR, E0-E0-FF");
    s += "LINE\nPOINTS 12,80,120,140\nLINE_STYLE DOTTED, 1, 00-00-00\nEND\n";
    s += "LINE\nPOINTS 130,80,130,140\nLINE_STYLE SOLID, 4, 00-80-80\nEND\n";
    s += "LINE\nPOINTS 140,140,220,80\nLINE_STYLE DASHED, 1, C0-00-C0\nEND\n";
    s += "SPLINE\nPOINTS 230,140,260,70,330,150,400,80\nLINE_STYLE SOLID, 2, 00-00-C0\nEND\n";
    s += "3D_RECT\nBOUNDS 12,150,120,200\nTYPE SUNKEN3\nEND\n";
    s += "3D_RECT\nBOUNDS 130,150,200,200\nTYPE RAISED\nEND\n";
    s += "3D_RECT\nBOUNDS 12,205,400,208\nTYPE HLINE\nEND\n";
    s += "TEXT\nBOUNDS 20,160,115,190\nTEXT \"Pompe n\xB0 1\"\nSTYLE SANS SERIF, BOLD, 10, CENTER, 00-00-00\nEND\n";
    s += twoLooks("RECTANGLE", "MARCHE", "210,150,260,200", "COLOR, 00-C0-00", "PATTERN, 1, FF-00-00, FF-FF-00");
    s += twoLooks("ELLIPSE", "DEFAUT", "270,150,330,200", "COLOR, 00-C0-00", "COLOR PATTERN, 4");
    s += "LABEL\nBOUNDS 12,215,120,235\nREGISTER NIVEAU\nSUFFIX \" :\"\nSTYLE SANS SERIF, NORMAL, 10, LEFT, 00-00-00\nEND\n";
    s += "TEXT\nBOUNDS 130,215,400,258\nTEXT \"Texte sur deux lignes, assez long pour passer \xE0 la ligne\"\n"
         "STYLE SERIF, ITALIC, 9, LEFT, 80-00-00\nEND\n";
    return s + "END\n";
}

// The whole screen drawn at once into an image of its own, as its window's surface holds it.
QImage drawnAtOnce(gscreen& s, const CScreenView& view)
{
    // The image starts in the palette's window colour, which shows wherever no indicator paints,
    // as in the window being compared.
    gimageContext image(view.totalSize().cx, view.totalSize().cy,
                        paletteColour(view.qwidget()->palette(), gsystemColour::window));
    // Shifts the drawing by the screen's corner: bounds starting at 7,3 give an origin of -7,-3,
    // so screen point 7,3 falls on pixel 0,0.
    image.dc().setViewportOrigin(-s.bounds.x1, -s.bounds.y1);
    {
        // The context lives in a block of its own, so that it is finished before the image is
        // taken.
        gdrawContext context(image.dc());
        s.drawIndicators(context);
    }
    return image.image();
}
// The screen's part of what the window shows (it fits the window: no scrolling).
QImage shownScreen(const CScreenView& view)
{
    // The conversion gives a format without alpha, so a comparison with the drawn image depends on
    // colours alone.
    return renderWindow(view).copy(0, 0, view.totalSize().cx, view.totalSize().cy).convertToFormat(QImage::Format_RGB32);
}
void save(const QImage& image, const char* name)
{
    const std::string path = std::string(::testing::TempDir()) + name;
    image.save(QString::fromStdString(path));
    std::printf("PNG: %s\n", path.c_str());
}
}

TEST_F(screenViewFixture, TheScreensMarkedShowOpenInDocumentWindowsTitledAndFilled)
{
    open(twoScreens);
    // Only the two screens marked SHOW have a document; CACHE is known to the station but its
    // window pointer stays null.
    auto docs = screenDocumentTemplate.documents();
    ASSERT_EQ(2u, docs.size());
    EXPECT_EQ(nullptr, screenNamed("CACHE").window.window);
    CScreenView& blue1 = viewOf("BLEU");
    CScreenView& reversed = viewOf("INVERSE");
    EXPECT_EQ("Vue bleue", std::string(blue1.document().title().c_str()));
    EXPECT_EQ("INVERSE", std::string(reversed.document().title().c_str()));
    // Reversed corners: the same size as the normalised ones.
    EXPECT_EQ(200, blue1.totalSize().cx);
    EXPECT_EQ(100, blue1.totalSize().cy);
    EXPECT_EQ(200, reversed.totalSize().cx);
    EXPECT_EQ(100, reversed.totalSize().cy);
    // The frame fits the screen; made larger, the face colour lies beyond the screen.
    EXPECT_EQ(200, blue1.clientRect().width());
    EXPECT_EQ(100, blue1.clientRect().height());
    QMdiSubWindow* sub = blue1.document().frame()->subWindow();
    // The client area grows to about 260 x 140 while the screen stays 200 x 100. That leaves a
    // strip on the right, where x 230 lies, and one below, where y 120 lies.
    sub->resize(sub->size() + QSize(60, 40));
    QCoreApplication::processEvents();
    QImage image = shot(blue1, "screenView-fill.png");
    EXPECT_EQ(200 * 100, countColour(image, {0, 0, 200, 100}, blue));
    const gcolour face = paletteColour(harnessPalette(), gsystemColour::buttonFace);
    EXPECT_EQ(face, pixelAt(image, 230, 20));
    EXPECT_EQ(face, pixelAt(image, 20, 120));
    // x 200 is the first column past the screen, whose own columns run from 0 to 199.
    EXPECT_NE(face, pixelAt(image, 200, 50)) << "a frame round the screen";
}

TEST_F(screenViewFixture, APostedAreaListRedrawsExactlyItsAreas)
{
    open(twoScreens);
    gscreen& screen = screenNamed("BLEU");
    CScreenView& view = viewOf("BLEU");
    // The model changes behind the window's back: only what is posted shows it.
    screen.background.green = 255;
    screen.background.blue = 0;
    // Posts one list of areas and returns what the window shows once it is drawn. Each call adds
    // to what earlier calls painted, so the counts below are running totals.
    auto post = [&](std::vector<grectangle> areas) {
        EXPECT_TRUE(
            postWindowMessage(view.handle(), msgRedrawAreas, 0, 0, std::make_unique<gchangedAreasPayload>(std::move(areas))));
        // The view draws what it was posted once the messages queued with it are handled, by
        // the end of the frame.
        do
            QCoreApplication::processEvents();
        while (gqtLayer::queuedCount() > 0);
        // Painting is held back to the end of a frame, so an empty queue is not enough. 40 ms
        // leaves room for two frames of 16 ms.
        processEventsFor(40);
        return renderWindow(view);
    };
    QImage image = post({});
    EXPECT_EQ(0, countColour(image, {0, 0, 200, 100}, green)) << "an empty list draws nothing";
    image = post({grectangle::null, grectangle::null});
    EXPECT_EQ(0, countColour(image, {0, 0, 200, 100}, green)) << "null rectangles draw nothing";
    // The posted rectangles include both corners: 10 to 19 is ten pixels each way, hence 100. The
    // grect given to countColour excludes its right and bottom sides, hence 20 there.
    image = post({{10, 10, 19, 19}});
    EXPECT_EQ(100, countColour(image, {0, 0, 200, 100}, green));
    EXPECT_EQ(100, countColour(image, {10, 10, 20, 20}, green));
    // Far outside the screen: clipped, nothing drawn outside the window's screen.
    image = post({{-5000, -5000, -4000, -4000}, {150, 80, 5000, 5000}});
    // The first rectangle lies wholly outside. The second is cut to x 150 to 199 and y 80 to 99,
    // which is 50 * 20 pixels, added to the 100 painted before.
    EXPECT_EQ(100 + 50 * 20, countColour(image, {0, 0, 200, 100}, green));
    EXPECT_EQ(0, countColour(image, {200, 0, image.width(), image.height()}, green));
}

// What the window shows is what drawing the whole screen at once gives, pixel for pixel,
// however its areas were drawn: whole, then area by area at odd places and sizes.
TEST_F(screenViewFixture, TheWindowShowsTheScreenDrawnAtOnceWhateverAreasItRedraws)
{
    open(mixedStation());
    gscreen* s = screenTable.findElement(gstr("MELANGE"));
    ASSERT_NE(nullptr, s);
    auto* view = dynamic_cast<CScreenView*>(s->window.window);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ((gsize{400, 260}), view->totalSize());
    // shownScreen copies 400 x 260 pixels from the client area's corner, so a smaller window would
    // compare pixels that are not the screen's.
    ASSERT_GE(view->clientRect().width(), 400);
    ASSERT_GE(view->clientRect().height(), 260);
    // Switched on before the first drawing, so that the comparison holds one indicator in its ON
    // look and the other in its OFF look.
    gregisterTable.findElement(gstr("MARCHE"))->getBistateSupplement()->setState(1, 0, 1);
    do
        QCoreApplication::processEvents();
    while (gqtLayer::queuedCount() > 0);

    view->redraw(nullptr);
    const QImage whole = shownScreen(*view);
    save(whole, "screenPaint-whole.png");
    // Drawn after the register's change has been handled, and used for both comparisons: nothing
    // changes the model between them.
    const QImage reference = drawnAtOnce(*s, *view);
    EXPECT_EQ(0, countDifferences(reference, whole)) << "the window after a whole redraw";

    // A few looks at chosen pixels (view coordinates: the screen's less 7,3).
    EXPECT_NE(rgbColour(0, 0xC0, 0), pixelAt(whole, 235 - 7, 175 - 3)) << "MARCHE on";
    EXPECT_EQ(rgbColour(0xFF, 0xC0, 0), pixelAt(whole, 270 - 7, 40 - 3)) << "the orange ellipse's middle";
    EXPECT_EQ(rgbColour(0x80, 0, 0), pixelAt(whole, 91 - 7, 30 - 3)) << "the wide outline";
    // The line runs down x 130 with a width of 4. In the window that is x 123, since the screen
    // starts at 7.
    EXPECT_EQ(rgbColour(0x00, 0x80, 0x80), pixelAt(whole, 130 - 7, 110 - 3)) << "the wide line";
    EXPECT_EQ(rgbColour(0xE0, 0xE0, 0xFF), pixelAt(whole, 350 - 7, 60 - 3)) << "the pale rectangle";

    // Areas of odd places and sizes, across patterns, lines, text and the screen's edges.
    const grect areas[] = {{3, 2, 16, 9},       {40, 17, 77, 61},     {150, 30, 151, 31}, {0, 0, 400, 1},
                           {100, 60, 260, 150}, {391, 250, 500, 300}, {-20, -20, 13, 11}, {125, 205, 333, 222},
                           {5, 140, 205, 200},  {220, 150, 330, 199}};
    // Each area is drawn over the finished picture. A pattern or a dashed line started from the
    // area's corner instead of the screen's would leave a visible seam.
    for (const grect& area : areas)
        view->redraw(&area);
    const QImage pieces = shownScreen(*view);
    save(pieces, "screenPaint-areas.png");
    EXPECT_EQ(0, countDifferences(reference, pieces)) << "the window after redrawing areas one by one";
}

TEST_F(screenViewFixture, AreasPostedFasterThanFramesAreDrawnOnceAFrameEachOnce)
{
    open(twoScreens);
    gscreen& screen = screenNamed("BLEU");
    CScreenView& view = viewOf("BLEU");
    // Counts the paints of the view's widget. The 40 ms that follow let the paints of the opening
    // pass before the count is set to zero.
    paintCounter paints(view.qwidget());
    processEventsFor(40);
    paints.paints = 0;
    screen.background.green = 255;
    screen.background.blue = 0;
    // Twenty areas along the top, each posted ten times, one list a change as the model posts.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 200; ++i) {
        // The remainder walks through twenty squares side by side and starts again: i = 23 gives 3
        // * 10, so x runs from 30 to 39. 200 posts therefore name each square ten times.
        const int32_t x = (i % 20) * 10;
        ASSERT_TRUE(postWindowMessage(view.handle(), msgRedrawAreas, 0, 0,
                                      std::make_unique<gchangedAreasPayload>(std::vector<grectangle>{{x, 0, x + 9, 9}})));
        // Handling events after each post gives the view the chance to paint every time, which is
        // what the limit below would catch.
        QCoreApplication::processEvents();
    }
    processEventsFor(40);
    // The allowance follows the time really taken, so a slow machine does not fail the test. After
    // 100 ms, 100 / 16 + 1 gives 7 frames, and up to 9 paints pass.
    const qint64 frames = clock.elapsed() / 16 + 1;
    EXPECT_LE(paints.paints, frames + 2) << "at most a paint a frame, in " << clock.elapsed() << " ms";
    const QImage image = shot(view, "screenView-flood.png");
    // Twenty squares of 10 x 10 make a band of 200 x 10. Counting it first in the whole screen and
    // then in the band alone shows that nothing else was repainted.
    EXPECT_EQ(200 * 10, countColour(image, {0, 0, 200, 100}, green)) << "every area, and nothing else";
    EXPECT_EQ(200 * 10, countColour(image, {0, 0, 200, 10}, green));
}

// The button asks for a supervisor, so it is absent from the first picture. Changing the level
// alone repaints nothing; the posted message makes the view look at its controls again.
TEST_F(screenViewFixture, AViewToldToCheckItsControlsShowsWhatTheNewUserMayUse)
{
    open("SCREEN VUE\n    BOUNDS 0,0,199,99\n    SHOW YES\n"
         "    CONTROL SCREEN\n        BOUNDS 20,20,120,45\n        CAPTION \"Vue suivante\"\n"
         "        SCREEN VUE\n        USER_LEVEL SUPERVISOR\n    END\nEND\n");
    CScreenView& view = viewOf("VUE");
    const QImage before = shot(view, "checkControlsBefore.png");
    localSecurityLevels().userLevel = userLevelSupervisor; // signed on behind the view's back
    EXPECT_EQ(before, renderWindow(view)) << "nothing changes until the view is told";
    ASSERT_TRUE(postWindowMessage(view.handle(), msgCheckControls));
    do
        QCoreApplication::processEvents();
    while (gqtLayer::queuedCount() > 0);
    const QImage after = shot(view, "checkControlsAfter.png");
    EXPECT_NE(before, after) << "the supervisor's button shows";
}

TEST_F(screenViewFixture, AListPostedToAClosedWindowIsFreed)
{
    open(twoScreens);
    CScreenView& view = viewOf("BLEU");
    // The handle is copied because the view no longer exists after its document is closed. The
    // handle may still be posted to, and the result tells whether a window is there.
    const gwindowHandle gone = view.handle();
    // Posted but not handled before the window closes, so the list is still waiting when its
    // receiver goes. The message owns the list through the unique_ptr.
    EXPECT_TRUE(postWindowMessage(gone, msgRedrawAreas, 0, 0,
                                  std::make_unique<gchangedAreasPayload>(std::vector<grectangle>{{0, 0, 9, 9}})));
    view.document().closeDocument();
    QCoreApplication::processEvents();
    EXPECT_EQ(nullptr, screenNamed("BLEU").window.window);
    EXPECT_EQ(1u, screenDocumentTemplate.documents().size());
    EXPECT_FALSE(postWindowMessage(gone, msgRedrawAreas, 0, 0,
                                   std::make_unique<gchangedAreasPayload>(std::vector<grectangle>{{0, 0, 9, 9}})));
}

TEST_F(screenViewFixture, ClosingTheStationClosesItsScreenWindows)
{
    open(twoScreens);
    ASSERT_EQ(2u, screenDocumentTemplate.documents().size());
    // The station is closed here instead of waiting for TearDown, which calls closeStation once
    // more and so relies on a second call being harmless.
    closeStation();
    QCoreApplication::processEvents();
    EXPECT_TRUE(screenDocumentTemplate.documents().empty());
    EXPECT_EQ(nullptr, frame->MDIGetActive());
}

TEST_F(screenViewFixture, WindowCommandsCloseOthersAndChangeToAShownScreen)
{
    open(twoScreens);
    CScreenView& blue1 = viewOf("BLEU");
    CScreenView& reversed = viewOf("INVERSE");
    EXPECT_TRUE(blue1.queryCommand(idCloseOthers).enabled);
    EXPECT_TRUE(reversed.queryCommand(idCloseOthers).enabled);
    // "Changer d'écran" to a screen that has a window brings that window forward.
    frame->MDIActivate(*reversed.document().frame());
    // INVERSE already has a window, so this document keeps BLEU and the other window comes to the
    // front. A screen is shown in one window at a time.
    blue1.document().changeScreen(&screenNamed("INVERSE"));
    QCoreApplication::processEvents();
    EXPECT_EQ(reversed.document().frame(), frame->MDIGetActive());
    EXPECT_EQ(&screenNamed("BLEU"), blue1.document().screen());
    // To a screen without one, the document takes it in place.
    blue1.document().changeScreen(&screenNamed("CACHE"));
    EXPECT_EQ(&screenNamed("CACHE"), blue1.document().screen());
    // The screen left behind loses its link to the window, and the view takes the new screen's
    // size: CACHE runs from 0 to 99, so 100 across.
    EXPECT_EQ(nullptr, screenNamed("BLEU").window.window);
    EXPECT_EQ(100, blue1.totalSize().cx);
    EXPECT_TRUE(blue1.runCommand(idCloseOthers));
    QCoreApplication::processEvents();
    ASSERT_EQ(1u, screenDocumentTemplate.documents().size());
    EXPECT_FALSE(blue1.queryCommand(idCloseOthers).enabled);

    // "Taille automatique": offered while the window and its screen differ in size.
    EXPECT_FALSE(blue1.queryCommand(idAutoSize).enabled);
    QMdiSubWindow* sub = blue1.document().frame()->subWindow();
    // Made 30 pixels larger each way, the window no longer fits its screen, which is what enables
    // the command. Running it brings the client area back to 100 x 100.
    sub->resize(sub->size() + QSize(30, 30));
    QCoreApplication::processEvents();
    EXPECT_TRUE(blue1.queryCommand(idAutoSize).enabled);
    EXPECT_TRUE(blue1.runCommand(idAutoSize));
    QCoreApplication::processEvents();
    EXPECT_EQ(100, blue1.clientRect().width());
    EXPECT_EQ(100, blue1.clientRect().height());

    // The close box closes the document and lets go of the screen.
    blue1.document().frame()->sysCommand(scClose);
    // The document is gone after this, so blue1 must not be used any more; the checks below go
    // through the template and the screen.
    QCoreApplication::processEvents();
    EXPECT_TRUE(screenDocumentTemplate.documents().empty());
    EXPECT_EQ(nullptr, screenNamed("CACHE").window.window);
}

TEST_F(screenViewFixture, ALinkedComputersScreenIsTitledWithItsStation)
{
    gremoteStation remote;
    remote.name = gstr("Usine Nord");
    // The screen and the station are declared before the document, so the document is destroyed
    // first and does not outlive what it shows.
    gscreen screen;
    screen.name = gstr("POMPES");
    screen.station = &remote;
    CScreenDoc doc;
    doc.setScreen(screen);
    EXPECT_EQ("Usine Nord - POMPES", std::string(doc.title().c_str()));
    // With a title set, the title replaces the name, and a screen of the local station gets no
    // station name in front.
    screen.title = gstr("Pompes");
    screen.station = localStation;
    doc.setScreen(screen);
    EXPECT_EQ("Pompes", std::string(doc.title().c_str()));
}

TEST_F(screenViewFixture, CaptureCopiesTheWholeScreenEvenWhenTheWindowShowsPart)
{
    open(twoScreens);
    CScreenView& view = viewOf("BLEU");
    QMdiSubWindow* sub = view.document().frame()->subWindow();
    // Leaves about 100 x 50 of the 200 x 100 screen visible, and the scrolling then hides its top
    // left corner too. A capture of the visible part alone would fail both checks below.
    sub->resize(sub->size() - QSize(100, 50));
    QCoreApplication::processEvents();
    view.scrollTo({30, 20});
    // Emptied first, so that the image read back can only come from this capture.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(view.runCommand(idCaptureScreen));
    QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(QSize(200, 100), copied.size());
    EXPECT_EQ(200 * 100, countColour(copied.convertToFormat(QImage::Format_RGB32), {0, 0, 200, 100}, blue));
}

namespace {
// Twelve registers under one point, the third named with an ampersand, the first configurable.
std::string crowdedStation()
{
    std::string text;
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "R" + std::to_string(i);
        text += "BISTATE_REG " + name + "\n    MASK YES\n    SET_DELAY YES\n";
        if (i == 1)
            text += "    SET_TITLE YES\n";
        if (i == 3)
            text += "    TITLE \"Pompe & vanne\"\n";
        text += "END\n";
    }
    text += "SCREEN FOULE\n    BOUNDS 0,0,199,99\n    SHOW YES\n";
    // All twelve indicators share the same bounds, so the one point (20, 20) lies over every
    // register. That is two more than the ten slots the menu offers.
    for (int i = 1; i <= 12; ++i)
        text += "    BISTATE_IND ELLIPSE\n        BOUNDS 10,10,49,49\n        REGISTER R" + std::to_string(i) +
                "\n        OFF_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n            FILL_STYLE COLOR, 00-C0-00\n        "
                "END\n"
                "        ON_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n            FILL_STYLE COLOR, FF-00-00\n        "
                "END\n    END\n";
    return text + "END\n";
}

// Builds the entries expected for one register, in menu order. The command is a base number plus
// the slot, so slot 2 gives 32856 for masking. A masked register gets the unmask entry in place of
// the mask entry, not beside it.
std::vector<menuItem> group(int slot, const std::string& name, bool masked = false, bool configure = false)
{
    const uint32_t s = static_cast<uint32_t>(slot);
    std::vector<menuItem> items{{"-", 0}};
    if (masked)
        items.push_back({"Démasquer " + name, 32864 + s});
    else
        items.push_back({"Masquer " + name, 32854 + s});
    items.push_back({"Modifier délai de réaction de " + name + "...", 32844 + s});
    if (configure)
        items.push_back({"Configurer " + name + "...", 32874 + s});
    return items;
}
}

TEST_F(screenViewFixture, TheContextMenuGroupsTheFirstTenRegistersUnderThePoint)
{
    open(crowdedStation());
    CScreenView& view = viewOf("FOULE");
    // Masked before the menu is built, so that its group, slot 1, must offer unmasking while the
    // others offer masking.
    gregisterTable.findElement(gstr("R2"))->operatorMasked = 1;
    // Shift+F10 opens the menu at the client area's top left plus (5, 5).
    QTest::keyClick(view.qwidget(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_NE(nullptr, view.contextMenu());
    QMenu* menu = view.contextMenu()->qmenu();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(view.qwidget()->mapToGlobal(QPoint(5, 5)), menu->pos());
    // No register lies under this point, so these ten are the entries the menu always starts with.
    // The expected list below keeps them and adds the register groups.
    EXPECT_EQ(size_t{10}, itemsOf(menu).size()) << "no register at (5, 5)";
    menu->hide();

    // At (20, 20): ten groups, the tenth register's first, "&" doubled.
    const QPoint at = view.qwidget()->mapToGlobal(QPoint(20, 20));
    // Takes the same point twice: on the desktop, for placing the menu, and in the client area,
    // for finding the registers.
    view.openContextMenu({at.x(), at.y()}, {20, 20});
    menu = view.contextMenu()->qmenu();
    std::vector<menuItem> expected = itemsOf(menu);
    // The fixed entries are taken from the menu itself, so this comparison really checks what
    // follows them: the groups, their order and their number.
    expected.resize(10);
    for (int slot = 9; slot >= 0; --slot) {
        // Qt reads a single ampersand in a menu text as the mark of a shortcut letter, so a name
        // holding one must have it doubled to be shown as written.
        const std::string name = slot == 2 ? "Pompe && vanne" : "R" + std::to_string(slot + 1);
        const bool masked = gregisterTable.findElement(gstr(("R" + std::to_string(slot + 1)).c_str()))->operatorMasked;
        // For slot 1 this insists that R2 is really masked; otherwise the expected list would
        // quietly follow the register and the unmask entry would go unchecked.
        EXPECT_TRUE(slot != 1 || masked);
        for (const menuItem& item : group(slot, name, masked, slot == 0))
            expected.push_back(item);
    }
    EXPECT_EQ(expected, itemsOf(menu));
    localSecurityLevels().userLevel = userLevelSupervisor;
    view.contextMenu()->update();
    const std::string png = pngPath("screenView-menu.png");
    renderWidget(menu).save(QString::fromStdString(png));
    std::printf("PNG: %s\n", png.c_str());
    // Renamed while the menu is open: the item keeps the name it was built for.
    gregisterTable.findElement(gstr("R4"))->nameOverride = gstr("Autre");
    EXPECT_EQ(expected, itemsOf(menu));
    menu->hide();
}

TEST_F(screenViewFixture, OperatorActionsFollowTheSecurityLevelsAndMaskingWorks)
{
    open(crowdedStation());
    CScreenView& view = viewOf("FOULE");
    CScreenDoc& doc = view.document();
    const QPoint at = view.qwidget()->mapToGlobal(QPoint(20, 20));
    // The slot commands act on the registers found under the point where the menu was opened. The
    // menu must therefore be opened once, though it can be hidden straight away.
    view.openContextMenu({at.x(), at.y()}, {20, 20});
    view.contextMenu()->qmenu()->hide();
    // One row a level, with what it may do: nobody signed on may do nothing, a supervisor may mask
    // and set delays, and only the administrator may also configure.
    struct row {
        int32_t level;
        bool mask, delay, configure;
    } rows[] = {{userLevelNone, false, false, false},
                {userLevelSupervisor, true, true, false},
                {userLevelAdministrator, true, true, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.level);
        localSecurityLevels().userLevel = r.level;
        for (uint32_t slot = 0; slot < registerSlotCount; ++slot) {
            EXPECT_EQ(r.mask, doc.mayRun(idMaskFirst + slot));
            EXPECT_EQ(r.mask, doc.mayRun(idUnmaskFirst + slot));
            EXPECT_EQ(r.delay, doc.mayRun(idSetDelayFirst + slot));
            EXPECT_EQ(r.configure, doc.mayRun(idConfigureFirst + slot));
            EXPECT_FALSE(doc.mayRun(idCalibrateFirst + slot)) << "no calibratable register";
            // The menu item shows enabled at every level; below the document's, it says why.
            const gcommandUi delay = view.queryCommand(idSetDelayFirst + slot);
            EXPECT_TRUE(delay.enabled);
            // A refusal text must be there exactly when the document would not run the command:
            // neither missing when it is refused nor left over when it is allowed.
            EXPECT_EQ(!r.delay, !delay.refusal.isNull());
        }
        EXPECT_FALSE(doc.mayRun(idAcknowledgeAlarms)) << "nothing to acknowledge";
    }
    // The reaction delay item opens its dialog on the register of its slot.
    localSecurityLevels().userLevel = userLevelSupervisor;
    std::string shownFirst;
    // The hook is called in place of waiting for the operator. It notes the selected register and
    // then ends the dialog with a command, since the call that opened it does not return before
    // that.
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        auto* list = qobject_cast<QListWidget*>(d.item(1081));
        if (list && list->currentItem())
            shownFirst = list->currentItem()->text().toStdString();
        d.runCommand(2);
    });
    EXPECT_TRUE(view.runCommand(idSetDelayFirst + 2));
    // Slot numbers index the screen's list of registers, so slot 2 must open on the third one, the
    // register with the ampersand in its title.
    EXPECT_EQ(doc.screen()->capabilities[2].first->getDisplayName().c_str(), shownFirst);
    // So does the configure item, which lists registers by title.
    localSecurityLevels().userLevel = userLevelAdministrator;
    // Cleared so that the name left by the first dialog cannot make the next check pass.
    shownFirst.clear();
    EXPECT_TRUE(view.runCommand(idConfigureFirst));
    EXPECT_EQ(doc.screen()->capabilities[0].first->getTitle().c_str(), shownFirst);
    // The hook refers to shownFirst, a local variable, so it must not stay in place after this
    // test.
    gdialog::setModalHook(previous);
    // Below the level, masking says which level it needs; declining to sign on masks nothing.
    localSecurityLevels().userLevel = userLevelNone;
    gregister& r4 = *gregisterTable.findElement(gstr("R4"));
    {
        scriptedAnswers answers;
        answers.answer(messageAnswer::no);
        EXPECT_TRUE(view.runCommand(idMaskFirst + 3));
        ASSERT_EQ(1u, answers.questions().size());
        const std::string asked = cp1252ToUtf8(answers.questions()[0].text);
        EXPECT_NE(std::string::npos, asked.find("demande le niveau «\u00a0Opérateur\u00a0» et personne n'est entré.")) << asked;
        EXPECT_NE(std::string::npos, asked.find("Voulez-vous entrer maintenant\u00a0?")) << asked;
        // Masking takes effect through queued work, not within the command. Waiting a little gives
        // a wrongly accepted request time to show itself before the check.
        processEventsFor(50);
        EXPECT_EQ(0, r4.operatorMasked);
    }
    localSecurityLevels().userLevel = userLevelOperator;
    EXPECT_TRUE(view.runCommand(idMaskFirst + 3));
    // Waits for the queued masking in steps of 1 ms, 2000 at most, and stops as soon as the
    // register changes. If it never does, the check below fails instead of the test hanging.
    for (int i = 0; i < 2000 && !r4.operatorMasked; ++i)
        processEventsFor(1);
    EXPECT_EQ(1, r4.operatorMasked);
    EXPECT_TRUE(view.runCommand(idUnmaskFirst + 3));
    for (int i = 0; i < 2000 && r4.operatorMasked; ++i)
        processEventsFor(1);
    EXPECT_EQ(0, r4.operatorMasked);
}

// A comes first in the station and may be calibrated too, but only B is drawn on the screen. A
// dialog that opened on the first register it could calibrate would show A and fail.
TEST_F(screenViewFixture, TheCalibrateEntryOpensTheCalibrationDialogOnItsRegister)
{
    open("ANALOG_REG A\n    TITLE \"Débit\"\n    LEVEL NONE\n    CALIBRATE YES\n    CALIBRATION\n"
         "        POINT 0, 0\n        POINT 10, 100\n    END\nEND\n"
         "ANALOG_REG B\n    TITLE \"Autre\"\n    LEVEL NONE\n    CALIBRATE YES\nEND\n"
         "SCREEN CAL\n    BOUNDS 0,0,199,99\n    SHOW YES\n"
         "    BISTATE_IND ELLIPSE\n        BOUNDS 10,10,49,49\n        REGISTER B\n"
         "        OFF_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n            FILL_STYLE COLOR, 00-C0-00\n        END\n"
         "        ON_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n            FILL_STYLE COLOR, FF-00-00\n        END\n"
         "    END\nEND\n");
    CScreenView& view = viewOf("CAL");
    const QPoint at = view.qwidget()->mapToGlobal(QPoint(20, 20));
    view.openContextMenu({at.x(), at.y()}, {20, 20});
    view.contextMenu()->qmenu()->hide();
    gregisterAnalogSupplement* shownOn = nullptr;
    // Runs in place of the operator: it notes the register the dialog stands on and ends the
    // dialog, so that the command can return. shownOn stays null when no calibration dialog opens.
    gdialog::setModalHook([&](gdialog& d) {
        if (auto* calibration = dynamic_cast<CCalibrationDialog*>(&d))
            shownOn = calibration->currentRegister();
        d.endDialog(2);
    });
    // Below the level the entry stays enabled; run, it says which level it needs and no
    // dialog opens when the operator declines to sign on.
    localSecurityLevels().userLevel = userLevelNone;
    const gcommandUi refused = view.queryCommand(idCalibrateFirst);
    EXPECT_TRUE(refused.enabled);
    EXPECT_NE(std::string::npos, cp1252ToUtf8(refused.refusal.c_str()).find("demande le niveau «\u00a0Surveillant\u00a0»"))
        << cp1252ToUtf8(refused.refusal.c_str());
    {
        scriptedAnswers answers;
        answers.answer(messageAnswer::no);
        EXPECT_TRUE(view.runCommand(idCalibrateFirst));
        ASSERT_EQ(1u, answers.questions().size());
        // Position 0 means that the question starts with the very text the menu entry gave as its
        // refusal, so the two cannot drift apart.
        EXPECT_EQ(0u, answers.questions()[0].text.find(refused.refusal.c_str()));
    }
    EXPECT_EQ(nullptr, shownOn);
    localSecurityLevels().userLevel = userLevelAdministrator;
    EXPECT_TRUE(view.queryCommand(idCalibrateFirst).enabled);
    EXPECT_TRUE(view.queryCommand(idCalibrateFirst).refusal.isNull());
    EXPECT_TRUE(view.runCommand(idCalibrateFirst));
    // Removed before the last check because the hook writes to shownOn, which ends with this test.
    gdialog::setModalHook(nullptr);
    EXPECT_EQ(gregisterTable.findElement(gstr("B"))->getAnalogSupplement(), shownOn)
        << "the register under the point, not the first of the list";
}

TEST_F(screenViewFixture, TheExampleStationsIndicatorBlinksUntilF4AcknowledgesIt)
{
    constexpr gcolour red = rgbColour(255, 0, 0);
    constexpr gcolour yellow = rgbColour(255, 255, 0);
    constexpr gcolour pumpGreen = rgbColour(0, 204, 0);
    // The pump simulator's «n» and «a»: its answer to the state request.
    deviceSimulator pump;
    openExample(pump, "S=00\r");
    // A pointer and not a reference, because the window is closed and opened again further on and
    // the new view has to take its place.
    CScreenView* view = &viewOf("POMPE");
    gregister& fault = *gregisterTable.findElement(gstr("DEFAUT_POMPE"));
    ASSERT_TRUE(until([&] { return pixelAt(renderWindow(*view), 40, 40) == pumpGreen; }));

    pump.respond("S?\r", "S=04\r");
    // The alarm arrives through the device: the station asks, the simulator gives its new answer,
    // and the register changes. Each step therefore waits on events instead of checking at once.
    ASSERT_TRUE(until([&] { return fault.isUnacknowledgedAlarm(); }));
    // The indicator learns it from a request of its own, queued after the register's change.
    EXPECT_TRUE(until([] { return hasBlinkingIndicators(); }));
    // Either colour will do, since the moment of the picture falls anywhere in the blinking.
    ASSERT_TRUE(until([&] {
        const gcolour at = pixelAt(renderWindow(*view), 40, 40);
        return at == red || at == yellow;
    }));
    // "Alarme suivante" brings the screen in alarm back in a window of its own.
    view->document().closeDocument();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->queryCommand(idNextAlarm).enabled);
    EXPECT_TRUE(frame->runCommand(idNextAlarm));
    // The old view ended with its document, so the pointer is fetched again before anything uses
    // it.
    view = &viewOf("POMPE");
    frame->MDIActivate(*view->document().frame());
    QCoreApplication::processEvents();
    EXPECT_EQ(&screenNamed("POMPE"), frame->toolBar().getSelectedScreen()) << "the selector shows the screen in front";
    shot(*frame, "screenView-mainWindow-alarm.png");

    // F4 tells nobody which level it needs and acknowledges nothing; it acknowledges for an
    // operator.
    EXPECT_TRUE(frame->queryCommand(idAcknowledgeAlarms).enabled);
    {
        scriptedAnswers answers;
        answers.answer(messageAnswer::no);
        EXPECT_TRUE(frame->runCommand(idAcknowledgeAlarms));
        ASSERT_EQ(1u, answers.questions().size());
        // Position 0 asks for the text at the very start of the question. The texts are stored as
        // Windows-1252 and converted to UTF-8, the encoding of the literals here.
        EXPECT_EQ(0u,
                  cp1252ToUtf8(answers.questions()[0].text)
                      .find("«\u00a0Acquitter alarmes\u00a0» demande le niveau «\u00a0Opérateur\u00a0» et personne n'est entré."))
            << cp1252ToUtf8(answers.questions()[0].text);
    }
    processEventsFor(50);
    EXPECT_TRUE(fault.isUnacknowledgedAlarm()) << "declined: still to acknowledge";
    // A level above the administrator's closes F4 to everyone: the box says so, and offers no
    // sign-on that could not give it.
    localSecurityLevels().userLevel = userLevelAdministrator;
    // An administrator has level 4, so 5 is out of everyone's reach. That makes the command answer
    // with an explanation and an OK button instead of an offer to sign on.
    localSecurityLevels().levels[actionAcknowledge] = 5;
    {
        scriptedAnswers answers;
        answers.answer(messageAnswer::ok);
        EXPECT_TRUE(frame->queryCommand(idAcknowledgeAlarms).enabled);
        EXPECT_TRUE(frame->runCommand(idAcknowledgeAlarms));
        ASSERT_EQ(1u, answers.questions().size());
        EXPECT_EQ("«\u00a0Acquitter alarmes\u00a0» n'est permis à personne ici\u00a0: il demande le niveau 5, au-delà de "
                  "celui d'un administrateur (4). Un administrateur peut le rouvrir dans «\u00a0Options/Sécurité/"
                  "Privilèges...\u00a0».",
                  cp1252ToUtf8(answers.questions()[0].text));
        EXPECT_EQ(messageStyle::ok | messageStyle::iconExclamation, answers.questions()[0].style);
    }
    processEventsFor(50);
    EXPECT_TRUE(fault.isUnacknowledgedAlarm()) << "closed to the administrator too";
    // The levels are shared by the process and TearDown only resets the user's level, so the
    // action's own level must be put back here. The operator's acknowledgement below needs it too.
    localSecurityLevels().levels[actionAcknowledge] = gsignOnState::defaultLevels[actionAcknowledge];
    localSecurityLevels().userLevel = userLevelOperator;
    EXPECT_TRUE(frame->runCommand(idAcknowledgeAlarms));
    ASSERT_TRUE(until([&] { return !fault.isUnacknowledgedAlarm(); }));
    EXPECT_TRUE(until([] { return !hasBlinkingIndicators(); }));
    // The fault itself is still there: acknowledging stops the blinking on the alarm colour, and
    // green returns only once the pump answers that it is running again.
    EXPECT_TRUE(until([&] { return pixelAt(renderWindow(*view), 40, 40) == red; })) << "settled on its alarm look";
    pump.respond("S?\r", "S=00\r");
    EXPECT_TRUE(until([&] { return pixelAt(renderWindow(*view), 40, 40) == pumpGreen; }));
}

// After a restart the network window opens again, behind the screen in front; in front of it,
// F4 still acknowledges the station's alarms.
TEST_F(screenViewFixture, TheNetworkWindowOfTheLastRunLeavesF4ToTheStation)
{
    deviceSimulator pump;
    openExample(pump, "S=04\r");
    CScreenView& view = viewOf("POMPE");
    gregister& fault = *gregisterTable.findElement(gstr("DEFAUT_POMPE"));
    // Waits for both because the screen's indicator learns of the alarm after the register does,
    // and F4 looks for something to acknowledge.
    ASSERT_TRUE(until([&] { return fault.isUnacknowledgedAlarm() && screenNamed("POMPE").hasIndicatorInAlarm(); }));
    localSecurityLevels().userLevel = userLevelOperator;

    // Writes the setting that a run with the network window open would have left, so that opening
    // at start finds it.
    gregistryKey::profileSection(gstr("General")).writeInt(gstr("ShowNetwork"), 1);
    openNetworkWindowAtStart();
    ASSERT_NE(nullptr, networkWindow());
    EXPECT_EQ(view.document().frame(), frame->MDIGetActive()) << "the screen stays in front";
    const grect area = frame->mdiClient()->clientRect();
    const grect place = networkWindow()->windowRect();
    EXPECT_EQ(area.width(), place.right) << "in the top-right corner, clear of the screen's title";
    EXPECT_EQ(0, place.top);
    EXPECT_GE(networkWindow()->clientRect().height(), CNetworkWindow::leastLines * networkWindow()->list()->itemHeight());

    // Brings the network window forward on purpose: the command must still reach the station's
    // alarms when no screen is in front.
    frame->MDIActivate(*networkWindow());
    ASSERT_EQ(networkWindow(), frame->MDIGetActive());
    EXPECT_TRUE(frame->queryCommand(idAcknowledgeAlarms).enabled);
    EXPECT_TRUE(frame->runCommand(idAcknowledgeAlarms));
    EXPECT_TRUE(until([&] { return !fault.isUnacknowledgedAlarm(); }));
    EXPECT_FALSE(frame->queryCommand(idAcknowledgeAlarms).enabled) << "nothing left to acknowledge";
    // The window is open at this point, so the toggle closes it and leaves none for the next test.
    toggleNetworkWindow();
}

// A name of 600 characters would be cut by a text buffer of fixed size. The comparison is on the
// whole name, so a shortened one fails.
TEST_F(screenViewFixture, AnItemNamesItsRegisterWholeWhateverTheNamesLength)
{
    const std::string longName(600, 'x');
    open("BISTATE_REG LONG\n    TITLE \"" + longName +
         "\"\n    MASK YES\nEND\n"
         "SCREEN S\n    BOUNDS 0,0,99,99\n    SHOW YES\n"
         "    BISTATE_IND RECTANGLE\n        BOUNDS 0,0,9,9\n        REGISTER LONG\n"
         "        OFF_STATE\n            LINE_STYLE SOLID, 1, 00-00-00\n            FILL_STYLE COLOR, 00-C0-00\n"
         "        END\n    END\nEND\n");
    CScreenView& view = viewOf("S");
    std::unique_ptr<gmenu> menu = buildScreenContextMenu(screenMenuPopup, &view, screenNamed("S"), {5, 5});
    const std::vector<menuItem> items = itemsOf(menu->qmenu());
    // The ten fixed entries, one separator and the masking entry. The register allows neither a
    // delay nor a configuration, so its group holds nothing more and the masking entry comes last.
    ASSERT_EQ(size_t{12}, items.size());
    EXPECT_EQ((menuItem{"Masquer " + longName, idMaskFirst}), items.back());
}

namespace {
// The pages of a PDF file the print support wrote.
int pdfPageCount(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int pages = 0;
    // Looks for every page object and skips "/Type /Pages", the node that lists them and starts
    // with the same letters. The comparison covers 12 characters, enough to include the final s:
    // one such node and two pages give 2.
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    return pages;
}
}

TEST_F(screenViewFixture, PrintingWritesThePagesTheLayoutAsksForAndThePreviewShowsThem)
{
    open("SCREEN GRAND\n    BOUNDS 0,0,399,299\n    BACKGROUND 00-00-FF\n    SHOW YES\nEND\n");
    CScreenView& view = viewOf("GRAND");
    gpageLayout layout;
    layout.fillPage = 0;
    for (int32_t& m : layout.printMargins)
        m = 0;
    // Three layouts of the same screen, with the number of pages each must give. In the last one,
    // margins of 3000 on either side leave nothing of a paper 3333 wide, and a blank page is still
    // printed.
    struct row {
        const char* what;
        int32_t fill;
        int32_t margin;
        int pages;
    } rows[] = {
        {"scale 100: two pages across", 0, 0, 2},
        {"fit to page: one page", 1, 0, 1},
        {"no printable area: one blank page", 0, 3000, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        layout.fillPage = r.fill;
        for (int32_t& m : layout.printMargins)
            m = r.margin;
        const std::string path = journal.folder().file("impression.pdf");
        // The three rows write to the same path. Removing the file first means the pages counted
        // are those of this row.
        std::remove(path.c_str());
        // The paper is in thousandths of an inch, so at 600 dots an inch it is about 2000 dots
        // wide and 3000 high. That is narrower than the 2500 dots the screen needs, hence two
        // pages across and one down.
        gprinter printer(path, 600, {3333, 5000});
        const gprintGeometry g = view.printGeometry(printer, layout);
        // The size on paper follows the widget's resolution, so the exact figures hold only at 96
        // dots an inch: 400 / 96 * 600 is 2500 and 300 / 96 * 600 is 1875.
        if (view.qwidget()->logicalDpiX() == 96 && !g.blank() && !r.fill) {
            EXPECT_EQ((grect{0, 0, 2500, 1875}), g.destination);
        }
        EXPECT_EQ(r.pages, g.pageCount());
        // The page count is taken four ways: from the geometry, from the printing, from the file
        // written and from the preview. A difference between any two shows which step disagrees.
        EXPECT_EQ(r.pages, view.printScreen(printer, layout));
        EXPECT_EQ(r.pages, pdfPageCount(path));
        gprinter previewed(journal.folder().file("apercu.pdf"), 600, {3333, 5000});
        EXPECT_EQ(r.pages, previewed.previewPageCount([&](gprinter& on) { view.printScreen(on, layout); }));
    }
}

TEST_F(screenViewFixture, ThePreviewCommandLaysOutWithTheApplicationsLayoutAndPaper)
{
    open("SCREEN GRAND\n    BOUNDS 0,0,399,299\n    BACKGROUND 00-00-FF\n    SHOW YES\nEND\n");
    CScreenView& view = viewOf("GRAND");
    // The layout and the printer belong to the application. Copies are kept and put back at the
    // end, so that later tests do not print with this one's settings.
    const gpageLayout savedLayout = currentPageLayout;
    const std::optional<gprinterSetup> savedPrinter = currentPrinterSetup;
    currentPrinterSetup = gprinterSetup{"", "Letter", {8500, 11000}, "", false};
    struct row {
        const char* what;
        int32_t fill;
        int32_t scale;
        bool severalPages;
    } rows[] = {
        {"filling the page: one page", 1, 100, false},
        {"three times larger: the image spreads over several pages", 0, 300, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        currentPageLayout = gpageLayout{};
        currentPageLayout.fillPage = r.fill;
        currentPageLayout.scale = r.scale;
        int shown = -1;
        // The preview is modal, so runCommand does not return until it is closed. The timer runs
        // inside the preview's own event loop, where it can read the page count and close the
        // window.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* pages = modal ? modal->findChild<QPrintPreviewWidget*>() : nullptr;
            // The dialog may be up before its pages are laid out, so the timer comes back every 10
            // ms until there is at least one.
            if (pages && pages->pageCount() > 0) {
                shown = pages->pageCount();
                modal->close();
            }
        });
        poll.start();
        EXPECT_TRUE(view.runCommand(idFilePrintPreview));
        poll.stop();
        gprinter expected(*currentPrinterSetup);
        // The expected number comes from the same layout and paper, and shown stays at -1 if no
        // preview was seen, which no page count equals.
        EXPECT_EQ(view.printGeometry(expected, currentPageLayout).pageCount(), shown);
        EXPECT_EQ(r.severalPages, shown > 1);
    }
    currentPageLayout = savedLayout;
    currentPrinterSetup = savedPrinter;
}

TEST_F(screenViewFixture, ALinkedComputersScreenInFrontShowsItsUserInTheStatusBar)
{
    open(twoScreens);
    gremoteStation remote;
    remote.name = gstr("Usine Nord");
    remote.signOn().levels().userName = gstr("Luc");
    // Made by hand and not read from a station, so the linked computer needs no network. The
    // screen and the station are local variables and must outlive the document opened on them.
    gscreen screen;
    screen.name = gstr("POMPES");
    screen.bounds = {0, 0, 99, 99};
    screen.setStation(&remote);
    CScreenDoc* doc = screenDocumentTemplate.openDocumentFile(screen);
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ("Usine Nord - POMPES", std::string(doc->title().c_str()));
    gstatusBar& status = frame->statusBar();
    const int pane = status.commandToIndex(idIndicatorUser);
    frame->MDIActivate(*doc->frame());
    // The panes are refreshed explicitly, so the test does not have to wait for an idle moment
    // before reading them.
    status.updatePanes();
    EXPECT_EQ("Luc (\xe0 distance)", std::string(status.paneText(pane).c_str()));
    frame->MDIActivate(*viewOf("BLEU").document().frame());
    status.updatePanes();
    EXPECT_FALSE(status.paneShowsText(pane)) << "nobody signed on here";
    // Closed here, while the screen and the remote station still exist; both end with this
    // function, before TearDown closes the rest.
    doc->closeDocument();
    QCoreApplication::processEvents();
}

TEST_F(screenViewFixture, TheSelectorsNextScreenReachesTheDocumentInFront)
{
    open(twoScreens);
    CScreenView& blue1 = viewOf("BLEU");
    frame->MDIActivate(*blue1.document().frame());
    QCoreApplication::processEvents();
    // The selector lists all the station's screens, so CACHE counts although it has no window.
    ASSERT_EQ(3, frame->toolBar().screenCount());
    // The selector's command goes to the application's main window.
    setApplicationMainWindow(frame.get());
    // Sorted by their texts: CACHE, INVERSE, Vue bleue; after the last comes the first.
    EXPECT_TRUE(frame->runCommand(idNextScreen));
    do
        QCoreApplication::processEvents();
    while (gqtLayer::queuedCount() > 0);
    // BLEU stands under its title, "Vue bleue", the last of the three, so the next one wraps round
    // to CACHE. CACHE has no window, so the document in front takes it in place.
    EXPECT_EQ(&screenNamed("CACHE"), blue1.document().screen());
    EXPECT_EQ("CACHE", std::string(blue1.document().title().c_str()));
    // The frame belongs to the fixture and is destroyed in TearDown, so the application must not
    // go on pointing to it.
    setApplicationMainWindow(nullptr);
}

// «Fenêtre > Fermer toutes», or another kind of window in front: the selector still lists the
// open station's screens, and the one chosen comes back in a window of its own.
TEST_F(screenViewFixture, WithNoScreenWindowInFrontTheSelectorReopensTheScreenChosen)
{
    open(twoScreens);
    setApplicationMainWindow(frame.get());
    ASSERT_NE(nullptr, screenNamed("BLEU").window.window);
    // Closes every screen window but not the station, so the screens themselves are still there to
    // be chosen.
    screenDocumentTemplate.closeAllDocuments();
    processEventsFor(20);
    ASSERT_TRUE(screenDocumentTemplate.documents().empty());
    CScreenSelectorCombo& selector = *frame->toolBar().selector();
    EXPECT_TRUE(selector.isEnabled());
    ASSERT_EQ(3, selector.count());
    const int blue = selector.findText(QStringLiteral("Vue bleue"));
    ASSERT_GE(blue, 0);
    selector.setCurrentIndex(blue);
    // Qt sends activated only when a user picks an entry, not when the index is set by code, so
    // the test sends it itself.
    Q_EMIT selector.activated(blue);
    processEventsFor(20);
    ASSERT_EQ(1u, screenDocumentTemplate.documents().size());
    EXPECT_EQ(&screenNamed("BLEU"), screenDocumentTemplate.documents().front()->screen());

    // Once the station is closed the selector lists nothing more.
    closeStation();
    // An event loop that waits: the idle moments come.
    QEventLoop loop;
    // The selector is emptied at an idle moment, which comes when a loop has nothing left to
    // handle and waits. The timer ends that loop after 30 ms.
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(0, selector.count());
    EXPECT_FALSE(selector.isEnabled());
    setApplicationMainWindow(nullptr);
}

TEST_F(screenViewFixture, CloseAllClosesTheScreensWhileTheRemoteStationsWindowIsInFront)
{
    open(twoScreens);
    setApplicationMainWindow(frame.get());
    ASSERT_FALSE(screenDocumentTemplate.documents().empty());
    ASSERT_TRUE(frame->runCommand(idNetworkWindowCommand));
    processEventsFor(20);
    // Confirms the starting point: with the network window in front there is no active screen
    // document, so closing all must find the screens by another way than the window in front.
    ASSERT_EQ(nullptr, activeScreenDocument(*frame)) << "the state window in front";
    EXPECT_TRUE(frame->queryCommand(idCloseAll).enabled);
    EXPECT_TRUE(frame->runCommand(idCloseAll));
    processEventsFor(20);
    EXPECT_TRUE(screenDocumentTemplate.documents().empty());
    EXPECT_FALSE(frame->queryCommand(idCloseAll).enabled) << "nothing left to close";
    setApplicationMainWindow(nullptr);
}

TEST_F(screenViewFixture, TheExampleScreenShowsThePumpsPictureTheLabelAndTheLevel)
{
    constexpr gcolour pumpGreen = rgbColour(0, 204, 0);
    constexpr gcolour pumpRed = rgbColour(255, 0, 0);
    deviceSimulator pump;
    // Only the state and the level get an answer here, which is all that this test looks at.
    pump.respond("S?\r", "S=00\r");
    pump.respond("N?\r", "N=45.5\r");
    open(exampleStation(pump.devicePath()));
    CScreenView* view = &viewOf("POMPE");
    // The running picture at its POSITION: its body under the centre, its transparent corner
    // showing the screen's background.
    ASSERT_TRUE(until([&] { return pixelAt(renderWindow(*view), 40, 40) == pumpGreen; }));
    gregister& level = *gregisterTable.findElement(gstr("NIVEAU"));
    // The error clears once the level's answer has been read, and the 50 ms that follow let the
    // window draw the value before the picture is saved.
    EXPECT_TRUE(until([&] { return !level.error; }));
    processEventsFor(50);
    const QImage running = shot(*view, "screenView-example-running.png");
    // The picture's body covers 40, 40 but not its corner. Any colour other than the pump's green
    // will do, since what matters is that the picture does not paint there.
    EXPECT_NE(pumpGreen, pixelAt(running, 21, 21)) << "the picture's corner is transparent";
    pump.respond("S?\r", "S=04\r");
    // Until it is acknowledged, the fault blinks between the red picture and the yellow one.
    EXPECT_TRUE(until([&] { return pixelAt(renderWindow(*view), 40, 40) == pumpRed; }));
    shot(*view, "screenView-example-fault.png");
}
