// The drawn look of the LINE, DIAL and MARKER indicators: one screen holding a line, a
// horizontal and a vertical dial and a marker plot, painted the way a screen window paints,
// saved where the test prints it, and checked at a few pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gfile.h"
#include "base/gfileName.h"
#include "base/gstationPath.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/glexicon.h"
#include "definition/gparseObject.h"
#include "ui/qt/painter.h"
#include "platform/registry.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gdrawContext.h"
#include "screens/gindMarker.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "support/keywordFeed.h"
#include "support/qt/uiharness.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

namespace {
const char screenText[] =
    "TITLE \"Indicateurs graphiques\"\nBOUNDS 0,0,399,299\n"
    "LINE\nPOINTS 20,20,380,20\nLINE_STYLE SOLID, 3, 00-00-80\nEND\n"
    "DIAL\nREGISTER NIVEAU, VALUE, 0, 100\nBOUNDS 20,40,220,70\nHORIZONTAL YES\n"
    "TOP_OFF_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE COLOR, C0-C0-C0\nEND\n"
    "OFF_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE COLOR, 00-C0-00\nEND\n"
    "MARKER_OFF_STATE\nLINE_STYLE SOLID, 2, C0-00-00\nEND\nEND\n"
    "DIAL\nREGISTER NIVEAU, VALUE, 0, 100\nBOUNDS 340,40,370,200\n"
    "TOP_OFF_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE COLOR, C0-C0-C0\nEND\n"
    "OFF_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE COLOR, 00-00-C0\nEND\n"
    "MARKER_OFF_STATE\nLINE_STYLE SOLID, 2, C0-00-00\nEND\nEND\n"
    "RECTANGLE\nBOUNDS 20,100,220,280\nLINE_STYLE SOLID, 1, 80-80-80\nFILL_STYLE EMPTY\nEND\n"
    "MARKER\nBOUNDS 20,100,220,280\nX_COORDINATE DEBIT, VALUE, 0, 100\nY_COORDINATE PRESSION, VALUE, 0, 50\n"
    "LABEL_BOUNDS -150,4,-6,20\n"
    "OFF_STATE\nIMAGE Point\nLINE SOLID, 2, FF-00-00\nX_LEADER DOTTED, 1, 00-00-00\nY_LEADER DOTTED, 1, 00-00-00\n"
    "TEXT \"Point de fonctionnement\"\nSTYLE SANS SERIF, NORMAL, 9, LEFT, 00-00-00\nEND\nEND\n"
    "END\n";

constexpr gcolour grey = rgbColour(0xC0, 0xC0, 0xC0);
constexpr gcolour green = rgbColour(0, 0xC0, 0);
constexpr gcolour blue = rgbColour(0, 0, 0xC0);
constexpr gcolour red = rgbColour(0xFF, 0, 0);

class screenIndicators : public ::testing::Test {
protected:
    screenIndicators()
    {
        registryClose();
        gstationPath::set("/srv/Indicateurs.stn");
    }
    ~screenIndicators() override
    {
        emptyStationTables();
        imageLibrary.empty();
        gstationPath::set(gstr());
        registryClose();
    }
    // The lines through the station file's keyword reader into the object, up to its END.
    void feed(gparseObject& object, const std::string& lines)
    {
        ASSERT_EQ(setter::complete, feedKeywords(object, lines, env.dir()));
    }
    void defineAnalog(const char* name, const char* lines)
    {
        auto* reg = dynamic_cast<gregister*>(analogRegisterType.createObject(gstr(name)));
        ASSERT_NE(nullptr, reg);
        feed(*reg, lines);
    }
    static void setValues(const char* name, std::vector<double> values)
    {
        gregister* reg = gregisterTable.findElement(gstr(name));
        ASSERT_NE(nullptr, reg);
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

TEST_F(screenIndicators, OneScreenOfLineDialsAndMarkerAsAnOperatorSeesIt)
{
    defineAnalog("NIVEAU", "TITLE \"Niveau cuve\"\nLEVEL NONE\nEND\n");
    defineAnalog("DEBIT", "LEVEL NONE\nELEMENTS 8\nEND\n");
    defineAnalog("PRESSION", "LEVEL NONE\nELEMENTS 8\nEND\n");
    auto* s = dynamic_cast<gscreen*>(screenType.createObject(gstr("VUE")));
    ASSERT_NE(nullptr, s);
    feed(*s, screenText);
    s->reloadImages();
    setValues("NIVEAU", {25});
    setValues("DEBIT", {10, 20, 35, 50, 60, 70, 80, 90});
    setValues("PRESSION", {5, 12, 20, 26, 30, 38, 42, 45});
    for (auto& indicator : s->indicators)
        if (auto* marker = dynamic_cast<gindMarker*>(indicator.get()))
            marker->recomputePoints();

    gimageContext canvas(400, 300);
    {
        gdrawContext context(canvas.dc());
        s->drawIndicators(context);
    }
    const QImage image = canvas.image();
    const std::string path = std::string(::testing::TempDir()) + "screenIndicators-line-dials-marker.png";
    image.save(QString::fromStdString(path));
    std::printf("PNG: %s\n", path.c_str());

    // The horizontal dial cut at 25 of 0 to 100 over x 20 to 220: at x 70.
    // Its marker, a line across a square of the bar's height, runs from (55, 40) to (85, 70).
    EXPECT_EQ(20 * 20, countColour(image, {25, 45, 45, 65}, green)) << "the value part, left of the cut";
    EXPECT_EQ(0, countColour(image, {75, 45, 76, 65}, green));
    EXPECT_EQ(100 * 20, countColour(image, {100, 45, 200, 65}, grey)) << "the rest part, right of the cut";
    // The vertical dial cut at 25 of 0 to 100 over y 200 (bottom) to 40: at y 160.
    EXPECT_EQ(20 * 25, countColour(image, {345, 170, 365, 195}, blue)) << "the value part, below the cut";
    EXPECT_EQ(20 * 100, countColour(image, {345, 50, 365, 150}, grey)) << "the rest part, above the cut";
    // The plot's newest point: 90 of 0 to 100 across 20 to 220 is x 200; 45 of 0 to 50 up from
    // 280 to 100 is y 118. The line through the points reaches it from the point before.
    EXPECT_GT(countColour(image, {190, 115, 200, 135}, red), 0);
    EXPECT_EQ(0, countColour(image, {20, 100, 60, 130}, red)) << "no line where no point lies";
}
