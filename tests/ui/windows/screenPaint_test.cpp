// What a screen window shows is what drawing the whole screen at once gives, pixel for pixel,
// however its areas were drawn: a screen that does not start at 0,0, holding shapes of every
// fill (colours, patterns, colour tiles), lines of every style and width, text, frames and
// register indicators, painted whole and then area by area at odd places and sizes.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "base/gstationPath.h"
#include "definition/gstationSequence.h"
#include "platform/qt/painter.h"
#include "platform/qt/qtlayer.h"
#include "platform/qt/screens.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gdrawContext.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "support/openStationText.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/screenView.h"

namespace {
// Joins one shape's keyword block, closed by its own END. The bounds are in the screen's
// coordinates, which start at 7,3, so "12,8,80,60" puts the top left corner at 5,5 in the window.
std::string shape(const char* kind, const char* bounds, const char* line, const char* fill)
{
    return std::string(kind) + "\nBOUNDS " + bounds + "\nLINE_STYLE " + line + "\nFILL_STYLE " + fill + "\nEND\n";
}

// Two of the three ENDs close the states and the last closes the indicator. The ON look changes
// both the outline and the fill, so a change of state has to repaint the edge as well as the
// inside.
std::string twoLooks(const char* kind, const char* reg, const char* bounds, const char* off, const char* on)
{
    return std::string("BISTATE_IND ") + kind + "\nBOUNDS " + bounds + "\nREGISTER " + reg +
           "\nOFF_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE " + off +
           "\nEND\nON_STATE\nLINE_STYLE DASHED, 2, 00-00-80\nFILL_STYLE " + on + "\nEND\nEND\n";
}

// The accented letters are written as single Windows-1252 bytes by hex escape. Such an escape
// swallows every hex digit after it, so the next character must not be a digit or a letter from a
// to f.
std::string stationText()
{
    std::string s = "BISTATE_REG MARCHE\nEND\nBISTATE_REG DEFAUT\nEND\nANALOG_REG NIVEAU\nTITLE \"Niveau\"\nLEVEL NONE\nEND\n";
    // Both corners belong to the screen: 406 - 7 + 1 gives 400 pixels across and 262 - 3 + 1 gives
    // 260 down, the size the test asks of the view.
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

struct screenPaint : ::testing::Test {
    // The members, the isolated environment among them, exist before this runs. The screen list is
    // set before the frame is made, so that its placement is worked out on the 1280 x 1024 screen.
    // A fatal failure here skips the test body but still runs TearDown.
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&screens);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
        frame->restorePlacement();
    }
    // Undoes the set-up in order: the station closes while the frame still exists, the frame goes
    // next, and the events left behind are handled before the screen list, a member of this
    // fixture, is withdrawn.
    void TearDown() override
    {
        closeStation();
        frame.reset();
        QCoreApplication::processEvents();
        setScreensOverride(nullptr);
        gstationPath::set(gstr());
        registryClose();
    }
    // The whole screen drawn at once into an image of its own, as its window's surface holds it.
    static QImage drawnAtOnce(gscreen& s, const CScreenView& view)
    {
        gimageContext image(view.totalSize().cx, view.totalSize().cy,
                            paletteColour(view.qwidget()->palette(), gsystemColour::window));
        // Moves the screen's own corner onto the image's corner: with bounds starting at 7,3 the
        // origin is -7,-3, and screen point 7,3 lands on pixel 0,0.
        image.dc().setViewportOrigin(-s.bounds.x1, -s.bounds.y1);
        {
            // The inner block ends the drawing context before the image is read.
            gdrawContext context(image.dc());
            s.drawIndicators(context);
        }
        return image.image();
    }
    // The screen's part of what the window shows (it fits the window: no scrolling).
    static QImage shownScreen(const CScreenView& view)
    {
        return renderWindow(view).copy(0, 0, view.totalSize().cx, view.totalSize().cy).convertToFormat(QImage::Format_RGB32);
    }
    // Counts the pixels whose colours differ. Images of different sizes give -1, which fails a
    // comparison with 0 and keeps the loop from reading outside the smaller one.
    static int differences(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        // The mask drops the alpha byte, so only red, green and blue count. Each unequal pair adds
        // 1.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
        return n;
    }
    static void save(const QImage& image, const char* name)
    {
        const std::string path = std::string(::testing::TempDir()) + name;
        image.save(QString::fromStdString(path));
        std::printf("PNG: %s\n", path.c_str());
    }

    // Members are destroyed in reverse order, so the environment outlives the journal, the screen
    // list and the frame.
    isolatedEnvironment env;
    testJournal journal;
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
};
}

TEST_F(screenPaint, TheWindowShowsTheScreenDrawnAtOnceWhateverAreasItRedraws)
{
    ASSERT_TRUE(openStationText(journal, stationText()));
    QCoreApplication::processEvents();
    gscreen* s = screenTable.findElement(gstr("MELANGE"));
    ASSERT_NE(nullptr, s);
    auto* view = dynamic_cast<CScreenView*>(s->window.window);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ((gsize{400, 260}), view->totalSize());
    // The client area has to hold the whole screen, because shownScreen copies 400 x 260 pixels
    // from its top left corner without scrolling.
    ASSERT_GE(view->clientRect().width(), 400);
    ASSERT_GE(view->clientRect().height(), 260);
    // One indicator is switched and the other left alone, so the first comparison covers an ON
    // look and an OFF look together.
    gregisterTable.findElement(gstr("MARCHE"))->getBistateSupplement()->setState(1, 0, 1);
    // Handling one message can queue another, so the loop goes on until nothing is queued.
    do
        QCoreApplication::processEvents();
    while (gqtLayer::queuedCount() > 0);

    view->redraw(nullptr);
    const QImage whole = shownScreen(*view);
    save(whole, "screenPaint-whole.png");
    const QImage reference = drawnAtOnce(*s, *view);
    EXPECT_EQ(0, differences(reference, whole)) << "the window after a whole redraw";

    // A few looks at chosen pixels (view coordinates: the screen's less 7,3).
    EXPECT_EQ(rgbColour(0, 0xC0, 0), pixelAt(whole, 300 - 7, 175 - 3)) << "DEFAUT off";
    EXPECT_EQ(rgbColour(0xFF, 0xC0, 0), pixelAt(whole, 270 - 7, 40 - 3)) << "the orange ellipse's middle";
    // The rectangle's left edge is at x 90. One pixel further in, x 91 still has the outline's
    // colour only because the line is 3 wide.
    EXPECT_EQ(rgbColour(0x80, 0, 0), pixelAt(whole, 91 - 7, 30 - 3)) << "the wide outline";
    EXPECT_EQ(rgbColour(0x00, 0x80, 0x80), pixelAt(whole, 130 - 7, 110 - 3)) << "the wide line";
    EXPECT_EQ(rgbColour(0xE0, 0xE0, 0xFF), pixelAt(whole, 350 - 7, 60 - 3)) << "the pale rectangle";

    // Areas of odd places and sizes, across patterns, lines, text and the screen's edges.
    const grect areas[] = {{3, 2, 16, 9},      {40, 17, 77, 61},    {150, 30, 151, 31}, {0, 0, 400, 1},
                           {100, 60, 260, 150}, {391, 250, 500, 300}, {-20, -20, 13, 11}, {125, 205, 333, 222},
                           {5, 140, 205, 200},  {220, 150, 330, 199}};
    // The right and bottom sides are exclusive, so {150, 30, 151, 31} is a single pixel. The areas
    // that start at -20 or reach to 500 also exercise the clipping at the screen's edges.
    for (const grect& area : areas)
        view->redraw(&area);
    const QImage pieces = shownScreen(*view);
    save(pieces, "screenPaint-areas.png");
    EXPECT_EQ(0, differences(reference, pieces)) << "the window after redrawing areas one by one";

    // The registers change: only their areas are drawn, and the window still shows what a
    // whole drawing gives.
    gregisterTable.findElement(gstr("MARCHE"))->getBistateSupplement()->setState(0, 0, 1);
    // The two registers swap states: MARCHE goes off and DEFAUT goes on. No redraw is called after
    // this, so what the window shows next comes from the registers' own notifications.
    gregisterTable.findElement(gstr("DEFAUT"))->getBistateSupplement()->setState(1, 0, 1);
    do
        QCoreApplication::processEvents();
    while (gqtLayer::queuedCount() > 0);
    const QImage changed = shownScreen(*view);
    save(changed, "screenPaint-changed.png");
    // A fresh drawing is needed here, since the earlier reference holds the old states.
    EXPECT_EQ(0, differences(drawnAtOnce(*s, *view), changed)) << "the window after the registers' changes";
    EXPECT_NE(rgbColour(0, 0xC0, 0), pixelAt(changed, 300 - 7, 175 - 3)) << "DEFAUT on";
    EXPECT_EQ(rgbColour(0, 0xC0, 0), pixelAt(changed, 235 - 7, 175 - 3)) << "MARCHE off";
}
