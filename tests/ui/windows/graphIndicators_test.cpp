// The drawn look of the GRAPH and 3D_RECT indicators: one screen holding a LINE, a BARS and a
// MARKERS graph in sunken panels, and a frame of each 3D_RECT type, painted the way a screen
// window paints, saved where the test prints it, and checked at a few pixels of each look.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gfile.h"
#include "base/gfileName.h"
#include "base/gstationPath.h"
#include "definition/gdatabaseTableType.h"
#include "definition/glexicon.h"
#include "definition/gparseObject.h"
#include "ui/qt/painter.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterTable.h"
#include "resources/bitmaps.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gdrawContext.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "support/keywordFeed.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

namespace {
// The frames stand in a row, 50 pixels wide every 57, from x 10; y 170 to 229.
constexpr int32_t frameTop = 170, frameBottom = 229;
int32_t frameLeft(int i) { return 10 + 57 * i; }
int32_t frameRight(int i) { return frameLeft(i) + 49; }

const char* const frameWords[] = {"VLINE", "RECTANGLE", "RAISED", "SUNKEN", "SUNKEN2", "SUNKEN3", "WINDOW", "DIALOG"};

std::string label(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& text, const char* align)
{
    return "TEXT\nBOUNDS " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," + std::to_string(y2) +
           "\nTEXT \"" + text + "\"\nSTYLE SANS SERIF, NORMAL, 8, " + align + ", 00-00-00\nEND\n";
}

std::string screenText()
{
    std::string s = "TITLE \"Courbes et cadres\"\nBOUNDS 0,0,479,269\n";
    const char* panels[][2] = {{"10", "155"}, {"165", "310"}, {"320", "465"}};
    for (auto& p : panels)
        s += std::string("3D_RECT\nBOUNDS ") + p[0] + ",10," + p[1] + ",130\nTYPE SUNKEN3\nEND\n";
    s += label(18, 13, 147, 27, "Profil de temp\xE9rature (LINE)", "LEFT");
    s += "GRAPH\nBOUNDS 18,30,147,122\nREGISTER PROFIL, 0, 100\nTYPE LINE\nLINE_STYLE SOLID, 2, 00-00-C0\nEND\n";
    s += label(173, 13, 302, 27, "Spectre (BARS)", "LEFT");
    s += "GRAPH\nBOUNDS 173,30,302,122\nREGISTER SPECTRE, 0, 100\nTYPE BARS\nLINE_STYLE SOLID, 1, 00-00-00\n"
         "FILL_STYLE COLOR, 00-C0-00\nEND\n";
    s += label(328, 13, 457, 27, "Mesures (MARKERS)", "LEFT");
    s += "GRAPH\nBOUNDS 332,34,430,100\nREGISTER MESURES, 0, 100\nTYPE MARKERS\nIMAGE Point\nEND\n";
    s += "3D_RECT\nBOUNDS 465,150,10,153\nTYPE HLINE\nEND\n";
    s += label(10, 136, 465, 148, "S\xE9paration (HLINE)", "LEFT");
    for (int i = 0; i < 8; ++i) {
        s += "3D_RECT\nBOUNDS " + std::to_string(frameLeft(i)) + "," + std::to_string(frameTop) + "," +
             std::to_string(frameRight(i)) + "," + std::to_string(frameBottom) + "\nTYPE " + frameWords[i] + "\nEND\n";
        s += label(frameLeft(i) - 3, 234, frameRight(i) + 3, 248, frameWords[i], "CENTER");
    }
    return s + "END\n";
}

const gcolour screenColour = rgbColour(0xE0, 0xE8, 0xF0);
const gcolour green = rgbColour(0, 0xC0, 0);
const gcolour blue = rgbColour(0, 0, 0xC0);

class graphIndicators : public ::testing::Test {
protected:
    graphIndicators()
    {
        registryClose();
        gstationPath::set("/srv/Courbes.stn");
    }
    ~graphIndicators() override
    {
        emptyStationTables();
        imageLibrary.empty();
        gstationPath::set(gstr());
        registryClose();
    }
    void feed(gparseObject& object, const std::string& lines)
    {
        ASSERT_EQ(setter::complete, feedKeywords(object, lines, env.dir()));
    }
    void defineAnalog(const char* name, std::vector<double> values)
    {
        auto* reg = dynamic_cast<gregister*>(analogRegisterType.createObject(gstr(name)));
        ASSERT_NE(nullptr, reg);
        feed(*reg, "LEVEL NONE\nELEMENTS " + std::to_string(values.size()) + "\nEND\n");
        gregisterAnalogSupplement& a = *reg->getAnalogSupplement();
        {
            gmutexLock lock(a.mutex);
            a.statuses.assign(values.size(), 0);
            a.calibrated = std::move(values);
        }
        reg->error = 0;
    }

    isolatedEnvironment env;
    testJournal journal;
};
}

TEST_F(graphIndicators, OneScreenOfGraphsAndFramesAsAnOperatorSeesIt)
{
    defineAnalog("PROFIL", {20, 35, 55, 80, 70, 40, 30, 50});
    defineAnalog("SPECTRE", {20, 45, 70, 90, 60, 30});
    defineAnalog("MESURES", {10, 60, 30, 85, 50});
    auto* s = dynamic_cast<gscreen*>(screenType.createObject(gstr("COURBES")));
    ASSERT_NE(nullptr, s);
    feed(*s, screenText());
    s->reloadImages();

    gimageContext canvas(480, 270, screenColour);
    {
        gdrawContext context(canvas.dc());
        s->drawIndicators(context);
    }
    const QImage image = canvas.image();
    const std::string path = std::string(::testing::TempDir()) + "graphIndicators-graphs-frames.png";
    image.save(QString::fromStdString(path));
    std::printf("PNG: %s\n", path.c_str());

    gdeviceContext& dc = canvas.dc();
    const gcolour face = dc.systemColour(gsystemColour::buttonFace);
    const gcolour window = dc.systemColour(gsystemColour::window);
    const gcolour shadow = dc.systemColour(gsystemColour::buttonShadow);
    const gcolour highlight = dc.systemColour(gsystemColour::buttonHighlight);
    const gcolour dark = dc.systemColour(gsystemColour::darkShadow3d);
    const gcolour light = dc.systemColour(gsystemColour::light3d);

    // Each frame: its left and right edge columns and its middle, over rows 180 to 219.
    struct look {
        const char* word;
        std::vector<std::pair<int32_t, gcolour>> columns; // offset from the left edge (negative: right)
    };
    const int32_t rows = 40;
    const look looks[] = {
        {"VLINE", {{24, shadow}, {25, highlight}, {10, screenColour}}},
        {"RECTANGLE", {{0, shadow}, {1, highlight}, {-1, highlight}, {-2, shadow}, {25, screenColour}}},
        {"RAISED", {{0, highlight}, {-1, shadow}, {25, face}}},
        {"SUNKEN", {{0, shadow}, {-1, highlight}, {25, face}}},
        {"SUNKEN2", {{0, shadow}, {1, dark}, {-1, highlight}, {-2, light}, {25, face}}},
        {"SUNKEN3", {{0, shadow}, {1, dark}, {-1, highlight}, {-2, light}, {25, window}}},
        {"WINDOW", {{0, window}, {-1, window}, {25, window}}},
        {"DIALOG", {{0, face}, {-1, face}, {25, face}}},
    };
    for (int i = 0; i < 8; ++i)
        for (const auto& [at, colour] : looks[i].columns) {
            const int32_t x = at >= 0 ? frameLeft(i) + at : frameRight(i) + 1 + at;
            EXPECT_EQ(rows, countColour(image, {x, 180, x + 1, 180 + rows}, colour)) << looks[i].word << " column " << at;
        }
    // HLINE over 150 to 153: its band on rows 151 (shadow) and 152 (highlight).
    EXPECT_EQ(400, countColour(image, {30, 151, 430, 152}, shadow));
    EXPECT_EQ(400, countColour(image, {30, 152, 430, 153}, highlight));
    EXPECT_EQ(400, countColour(image, {30, 150, 430, 151}, screenColour));

    // BARS: six values over x 173 to 302, 21.5 pixels each; 20 of 0 to 100 over y 122 to 30
    // puts the first bar's top at y 104. Its inside is green below the top, nothing above.
    EXPECT_EQ(19 * 16, countColour(image, {175, 106, 194, 122}, green)) << "the first bar";
    EXPECT_EQ(0, countColour(image, {175, 95, 194, 104}, green)) << "above the first bar";
    EXPECT_EQ(0, countColour(image, {20, 32, 146, 121}, green)) << "no fill in the LINE graph";
    EXPECT_GT(countColour(image, {18, 30, 148, 123}, blue), 100) << "the profile's line";
    // MARKERS: five values over x 332 to 430, y 100 to 34; the built-in picture (24 by 25, its
    // hot spot at its top left corner) at each point: the first at (332, 93). Nothing but the
    // panel away from the points.
    EXPECT_LT(countColour(image, {332, 93, 356, 118}, window), 24 * 25) << "a picture at the first value";
    EXPECT_EQ(12 * 40, countColour(image, {340, 40, 352, 80}, window)) << "between the pictures";
}

// The five colour tiles of COLOR PATTERN fills, one column each: a rectangle, an ellipse and a
// BARS graph filled with the tile, and a SPLINE across the bottom; painted the way a screen
// window paints and saved where the test prints it.
TEST_F(graphIndicators, TheFiveColourTilesFillRectanglesEllipsesAndBars)
{
    defineAnalog("NIVEAUX", {30, 80, 55, 95, 20});
    std::string text = "TITLE \"Motifs en couleur\"\nBOUNDS 0,0,499,309\n";
    for (int i = 0; i < 5; ++i) {
        const int32_t left = 10 + 98 * i, right = left + 87;
        const std::string fill = "FILL_STYLE COLOR PATTERN, " + std::to_string(i) + "\n";
        const std::string x = std::to_string(left) + ",", x2 = std::to_string(right) + ",";
        text += label(left, 4, right, 18, "COLOR PATTERN " + std::to_string(i), "CENTER");
        text += "RECTANGLE\nBOUNDS " + x + "22," + x2 + "81\nLINE_STYLE SOLID, 1, 00-00-00\n" + fill + "END\n";
        text += "ELLIPSE\nBOUNDS " + x + "90," + x2 + "149\nLINE_STYLE SOLID, 1, 00-00-00\n" + fill + "END\n";
        text += "GRAPH\nBOUNDS " + x + "160," + x2 +
                "239\nREGISTER NIVEAUX, 0, 100\nTYPE BARS\n"
                "LINE_STYLE SOLID, 1, 00-00-00\n" +
                fill + "END\n";
    }
    text += "SPLINE\nPOINTS 10,290,160,230,490,290,340,230\nLINE_STYLE SOLID, 3, 00-00-C0\nEND\nEND\n";
    auto* s = dynamic_cast<gscreen*>(screenType.createObject(gstr("MOTIFS")));
    ASSERT_NE(nullptr, s);
    feed(*s, text);

    gimageContext canvas(500, 310, screenColour);
    {
        gdrawContext context(canvas.dc());
        s->drawIndicators(context);
    }
    const QImage image = canvas.image();
    const std::string path = std::string(::testing::TempDir()) + "graphIndicators-colour-tiles.png";
    image.save(QString::fromStdString(path));
    std::printf("PNG: %s\n", path.c_str());

    for (int i = 0; i < 5; ++i) {
        const gbitmapObject* tile = findBitmap(198 + i);
        ASSERT_NE(nullptr, tile);
        const int32_t left = 10 + 98 * i;
        auto tiled = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
            int wrong = 0;
            for (int32_t y = y1; y < y2; ++y)
                for (int32_t x = x1; x < x2; ++x)
                    wrong += pixelAt(image, x, y) != tile->at(x % tile->width, y % tile->height);
            return wrong;
        };
        EXPECT_EQ(0, tiled(left + 2, 24, left + 86, 80)) << "the rectangle of tile " << i;
        EXPECT_EQ(0, tiled(left + 34, 110, left + 54, 130)) << "the ellipse's middle of tile " << i;
        // The fourth value, 95 of 100, fills its bar nearly to the top: 17.6 pixels a bar.
        EXPECT_EQ(0, tiled(left + 55, 200, left + 67, 237)) << "the fourth bar of tile " << i;
    }
    EXPECT_GT(countColour(image, {10, 225, 490, 295}, blue), 300) << "the spline";
}
