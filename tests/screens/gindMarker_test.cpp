// The MARKER indicator and its point styles: keywords, where values land, the points and the
// crosshair, what one drawing shows, the areas a change queues, scripts' ranges, pictures and
// the record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "network/gremoteStation.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterRequests.h"
#include "registers/gregisterStringSupplement.h"
#include "remoteScreenFixture.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gindMarker.h"
#include "support/recordingContext.h"
#include "support/stationTablesDoor.h"

namespace {
using strings = std::vector<std::string>;
using bytes = std::vector<uint8_t>;

// One value is one pixel on both axes: 100 values over 100 pixels across, 50 over 50 down. Screen
// y grows downwards, so a y value v lands on 60 - v, and an x value v on 10 + v. The expected
// coordinates of most marker tests follow from this.
const char plot[] = "BOUNDS 10,10,110,60\nX_COORDINATE X, VALUE, 0, 100\nY_COORDINATE Y, VALUE, 0, 50\n";

// Keeps the order of the points, so a comparison also checks that the newest comes first. No
// points give an empty string.
std::string pointsOf(const gindMarker& m)
{
    std::string out;
    for (const gpoint& p : m.points)
        out += (out.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
    return out;
}

// crossX alone tells whether there is a crosshair; crossY is not read when there is none.
std::string crosshairOf(const gindMarker& m)
{
    if (m.crossX == gindMarker::none)
        return "none";
    return std::to_string(m.crossX) + "," + std::to_string(m.crossY);
}

// What a drawing shows, without the selections and restores around it.
strings shown(gindObject& indicator)
{
    recordingContext dc;
    {
        // The context lives in its own block so that its destructor has run, and whatever it puts
        // back is recorded, before the calls are filtered.
        gdrawContext context(dc);
        indicator.draw(context);
    }
    strings out;
    // rfind at position 0 compares only the start of the call, so a drawText whose text happens to
    // contain "set" is kept.
    for (const std::string& c : dc.calls)
        if (c.rfind("select", 0) != 0 && c.rfind("set", 0) != 0)
            out.push_back(c);
    return out;
}

// The constructor creates X and Y before a test can parse a screen that names them. Keywords and
// the record test empty the station's tables and create both registers anew; from there on they do
// not use xReg and yReg.
class markerTest : public remoteScreenTest {
protected:
    markerTest()
    {
        xReg = &analog("X");
        yReg = &analog("Y");
    }
    gindMarker& marker(gscreen& s) { return dynamic_cast<gindMarker&>(*s.indicators.at(0)); }
    // A screen of one marker, its pictures looked up as the station's opening does.
    gscreen& markerScreen(const std::string& lines)
    {
        // The lines passed in must stop before the marker's own END, since both closing ENDs are
        // added here.
        gscreen& s = screen("Vue", "BOUNDS 0,0,199,199\nMARKER\n" + lines + "END\nEND\n");
        s.reloadImages();
        // Looking the pictures up queues areas of its own. They are handed over here so that a
        // test starts with an empty queue and sees only what its own changes add.
        s.handOverChangedAreas();
        return s;
    }

    gregister* xReg;
    gregister* yReg;
};
}

TEST_F(markerTest, Keywords)
{
    const std::string off = "OFF_STATE\nIMAGE Point\nEND\n";
    // With REGISTER any one style is enough; without it OFF_STATE is required. LABEL and
    // LABEL_BOUNDS are refused unless some style has a TEXT, and a TEXT in turn needs LABEL_BOUNDS
    // and a STYLE. The rows without the plot lines end inside a style or at the line refused.
    // 1e999 is too large for a double and so stands for infinity.
    struct row {
        const char* what;
        std::string lines;
        int answer;
    } rows[] = {
        {"without REGISTER, only OFF_STATE", plot + off + "END\nEND\n", setter::complete},
        {"REGISTER and one style", std::string("REGISTER B\n") + plot + "BLINK_STATE\nIMAGE Point\nEND\nEND\nEND\n",
         setter::complete},
        {"a label in its bounds",
         std::string(plot) + "LABEL S\nLABEL_BOUNDS 0,-12,40,0\n"
                             "OFF_STATE\nIMAGE Point\nTEXT \"% m\"\nSTYLE COURIER, NORMAL, 8, LEFT, 00-00-00\nEND\nEND\nEND\n",
         setter::complete},
        {"REGISTER and no style", std::string("REGISTER B\n") + plot + "END\n", setter::incomplete},
        {"without REGISTER and without OFF_STATE", plot + std::string("ON_STATE\nIMAGE Point\nEND\nEND\n"), setter::incomplete},
        {"no BOUNDS", "X_COORDINATE X, VALUE, 0, 100\nY_COORDINATE Y, VALUE, 0, 50\n" + off + "END\n", setter::incomplete},
        {"no Y_COORDINATE", "BOUNDS 10,10,110,60\nX_COORDINATE X, VALUE, 0, 100\n" + off + "END\n", setter::incomplete},
        {"a text without LABEL_BOUNDS",
         std::string(plot) + "OFF_STATE\nIMAGE Point\nTEXT a\nSTYLE COURIER, NORMAL, 8, LEFT, 00-00-00\nEND\nEND\n",
         setter::incomplete},
        {"LABEL while no style has a text", std::string(plot) + "LABEL S\n" + off + "END\n", setter::incomplete},
        {"LABEL_BOUNDS while no style has a text", std::string(plot) + "LABEL_BOUNDS 0,0,1,1\n" + off + "END\n",
         setter::incomplete},
        {"a style with TEXT and no STYLE", "OFF_STATE\nIMAGE Point\nTEXT a\nEND\n", setter::incomplete},
        {"a style with STYLE and no TEXT", "OFF_STATE\nIMAGE Point\nSTYLE COURIER, NORMAL, 8, LEFT, 00-00-00\nEND\n",
         setter::incomplete},
        {"a style without IMAGE", "OFF_STATE\nLINE SOLID, 1, 00-00-00\nEND\n", setter::incomplete},
        {"an empty IMAGE", "OFF_STATE\nIMAGE \"\"\n", setter::badValue},
        {"an empty TEXT", "OFF_STATE\nTEXT \"\"\n", setter::badValue},
        {"X_LEADER twice", "OFF_STATE\nX_LEADER SOLID, 1, 00-00-00\nX_LEADER SOLID, 1, 00-00-00\n", setter::givenTwice},
        {"a style twice", off + "OFF_STATE\n", setter::givenTwice},
        {"X of a bistate register", "X_COORDINATE B, VALUE, 0, 100\n", setter::badValue},
        {"LABEL of an analog register", "LABEL X\n", setter::badValue},
        {"an unknown mode", "X_COORDINATE X, LAST, 0, 100\n", setter::badValue},
        {"no high value", "X_COORDINATE X, VALUE, 0\n", setter::badValue},
        {"an infinite value", "Y_COORDINATE Y, VALUE, 0, 1e999\n", setter::badValue},
        {"X_COORDINATE twice", "X_COORDINATE X, VALUE, 0, 1\nX_COORDINATE X, VALUE, 0, 1\n", setter::givenTwice},
        {"REGISTER with two items", "REGISTER B, C\n", setter::badValue},
        {"LABEL_BOUNDS twice", "LABEL_BOUNDS 0,0,1,1\nLABEL_BOUNDS 0,0,1,1\n", setter::givenTwice},
    };
    for (const row& r : rows) {
        // The tables are emptied for each row, so that a screen "Vue" or registers left by the row
        // before cannot change the answer. X and Y are analog, B is bistate and S a string
        // register, which gives the rows a register of the wrong kind for each keyword.
        emptyStationTables();
        analog("X");
        analog("Y");
        alarmRegister("B");
        auto* s = dynamic_cast<gregister*>(stringRegisterType.createObject(gstr("S")));
        feed(*s, "END\n");
        EXPECT_EQ(r.answer, define("Vue", "BOUNDS 0,0,199,199\nMARKER\n" + r.lines)) << r.what;
    }
}

TEST_F(markerTest, ValuesLandOnTheirPixelsWithinTheBounds)
{
    gindMarker& m = marker(markerScreen(std::string(plot) + "OFF_STATE\nIMAGE Point\nEND\n"));
    // Pixels per unit: (110 - 10) / (100 - 0) = 1 for x, and (10 - 60) / (50 - 0) = -1 for y,
    // negative because high values lie at the top.
    EXPECT_EQ(1.0, m.x.scale);
    EXPECT_EQ(-1.0, m.y.scale);
    struct row {
        const char* what;
        double x, y;
        int8_t xMark, yMark;
        const char* point;
    } rows[] = {
        {"the middle of x, the low end of y", 50, 0, 0, 0, "60,60"},
        {"the high ends", 100, 50, 0, 0, "110,10"},
        {"the low ends", 0, 0, 0, 0, "10,60"},
        {"flagged above its range", -300, 25, 1, 0, "110,35"},
        {"flagged below its range", 300, 25, 0, -1, "110,60"},
        {"beyond the range without a flag", 1000, -1000, 0, 0, "110,60"},
        {"below the range without a flag", -1e300, 1e300, 0, 0, "10,10"},
        {"not a number", NAN, NAN, 0, 0, "10,10"},
    };
    for (const row& r : rows) {
        setValues(*xReg, {r.x}, {r.xMark});
        setValues(*yReg, {r.y}, {r.yMark});
        m.recomputePoints();
        EXPECT_EQ(r.point, pointsOf(m)) << r.what;
        EXPECT_EQ(r.point, crosshairOf(m)) << r.what;
    }
}

TEST_F(markerTest, PointsPairTheNewestValuesAndTheModesChooseTheCrosshair)
{
    // The y range is given as 100 to 0 over a square of 100 pixels, so on both axes the pixel
    // equals the value and the expected strings can be read as values.
    gindMarker& m = marker(markerScreen("BOUNDS 0,0,100,100\nX_COORDINATE X, MINIMUM, 0, 100\n"
                                        "Y_COORDINATE Y, MAXIMUM, 100, 0\nOFF_STATE\nIMAGE Point\nEND\n"));
    // Values are listed oldest first. Ten x and four y values make four points, paired from the
    // newest end: 7 with 20, 3 with 40, 3 with 40, 5 with 10.
    setValues(*xReg, {90, 80, 70, 60, 50, 40, 5, 3, 3, 7});
    setValues(*yReg, {10, 40, 40, 20});
    m.recomputePoints();
    EXPECT_EQ("7,20 3,40 3,40 5,10", pointsOf(m)) << "the four newest of each, newest first";
    EXPECT_EQ("3,40", crosshairOf(m)) << "x: the first smallest (index 7, point 2); y: the first largest (index 1, point 2)";

    setValues(*xReg, {5, 3, 3, 7});
    setValues(*yReg, {1, 2, 3, 4});
    m.recomputePoints();
    EXPECT_EQ("7,4 3,3 3,2 5,1", pointsOf(m));
    // Each axis picks its own value, so the crosshair need not be one of the points: x comes from
    // the pair 3,2 and y from the pair 7,4, which gives 3,4.
    EXPECT_EQ("3,4", crosshairOf(m)) << "x: MINIMUM over 5, 3, 3, 7 picks index 1; y: the largest, the newest";

    // The extreme is sought among all six y values, not only the four that have a partner. The 9
    // is five places behind the newest, beyond the last point, so there is no crosshair although
    // four points exist.
    setValues(*yReg, {9, 1, 2, 3, 4, 5});
    m.recomputePoints();
    EXPECT_EQ("none", crosshairOf(m)) << "y's largest value has no x to pair with";

    struct row {
        const char* what;
        std::vector<double> xs, ys;
    } empties[] = {{"no x", {}, {1}}, {"no y", {1}, {}}, {"neither", {}, {}}};
    for (const row& r : empties) {
        setValues(*xReg, r.xs);
        setValues(*yReg, r.ys);
        m.recomputePoints();
        EXPECT_EQ("", pointsOf(m)) << r.what;
        EXPECT_EQ("none", crosshairOf(m)) << r.what;
        EXPECT_TRUE(shown(m).empty()) << r.what;
    }
}

TEST_F(markerTest, AMaskedOrErroneousAxisFreezesThePointsAndRemovesTheCrosshair)
{
    gindMarker& m = marker(markerScreen(std::string(plot) + "OFF_STATE\nIMAGE Point\nEND\n"));
    // One pass masks y and the other puts x in error: trouble on either axis is enough to stop
    // both.
    for (int masked : {1, 0}) {
        SCOPED_TRACE(masked ? "masked" : "in error");
        setValues(*xReg, {50, 60});
        setValues(*yReg, {0, 10});
        m.recomputePoints();
        ASSERT_EQ("70,50 60,60", pointsOf(m));
        // New x values are set before the recompute. Had they been used, the points would have
        // moved; the old string proves that they stay frozen.
        setValues(*xReg, {1, 2});
        if (masked)
            yReg->operatorMasked = 1;
        else
            xReg->error = 1;
        m.recomputePoints();
        EXPECT_EQ("70,50 60,60", pointsOf(m)) << "as they were";
        EXPECT_EQ("none", crosshairOf(m));
        EXPECT_TRUE(shown(m).empty());
        // Without this the next pass would start with y still masked, and its first recompute
        // could not produce the points it asserts.
        yReg->operatorMasked = 0;
    }
}

TEST_F(markerTest, AStyleDrawsTheLineThroughThePointsAndTheRestOnceAtTheCrosshair)
{
    // No LABEL is given, so "%" in the text is filled from the marker's own register, B, and "%%"
    // gives one percent sign.
    const std::string style = "IMAGE Point\nX_LEADER SOLID, 1, 00-00-00\nY_LEADER DOTTED, 1, 00-00-00\n"
                              "TEXT \"% : 100 %%\"\nSTYLE COURIER, NORMAL, 8, LEFT, 00-00-00\n";
    gregister& alarm = alarmRegister("B");
    gindMarker& m = marker(markerScreen(std::string(plot) +
                                        "REGISTER B\nLABEL_BOUNDS 2,-12,60,-2\n"
                                        "OFF_STATE\n" +
                                        style + "END\nON_STATE\n" + style + "LINE SOLID, 2, FF-00-00\nEND\n"));
    setValues(*xReg, {0, 10, 20, 30, 40, 50});
    setValues(*yReg, {0, 10, 20, 30, 40, 50});
    m.recomputePoints();
    // With its error cleared and its state at 0 the register selects OFF_STATE; state 1 below
    // selects ON_STATE.
    alarm.error = 0;
    // The newest values, 50 and 50, put the crosshair at 60,10. LABEL_BOUNDS are offsets from it,
    // with one pixel added at the right and bottom: 60+2, 10-12, 60+60+1, 10-2+1 gives
    // 62,-2,121,9. The picture has its top left corner on the crosshair and comes last, above the
    // leaders and the text.
    const strings atCrosshair = {"moveTo 60,10",
                                 "lineTo 60,60",
                                 "moveTo 10,10",
                                 "lineTo 110,10",
                                 "drawText \"B : 100 %\" 62,-2,121,9 000850",
                                 "bitBlt 60,10 24x25 from 0,0 and",
                                 "bitBlt 60,10 24x25 from 0,0 invert"};
    EXPECT_EQ(atCrosshair, shown(m)) << "OFF_STATE has no LINE: no line however many points";
    alarm.state = 1;
    strings withLine = {"polyline 60,10 50,20 40,30 30,40 20,50 10,60"};
    // The line is expected before the rest, so the leaders, text and picture are painted over it.
    withLine.insert(withLine.end(), atCrosshair.begin(), atCrosshair.end());
    EXPECT_EQ(withLine, shown(m));
    alarm.operatorMasked = 1;
    EXPECT_TRUE(shown(m).empty()) << "no MASKED_STATE";
}

TEST_F(markerTest, TheLabelShowsTheLabelRegistersTextUnlessItIsMaskedOrInError)
{
    auto* s = dynamic_cast<gregister*>(stringRegisterType.createObject(gstr("S")));
    ASSERT_EQ(setter::complete, feed(*s, "END\n"));
    gindMarker& m = marker(markerScreen(std::string(plot) +
                                        "LABEL S\nLABEL_BOUNDS 0,0,50,10\n"
                                        "OFF_STATE\nIMAGE Point\nTEXT \"<%>\"\nSTYLE COURIER, NORMAL, 8, LEFT, 00-00-00\nEND\n"));
    setValues(*xReg, {0});
    setValues(*yReg, {0});
    m.recomputePoints();
    s->getStringSupplement()->setValue(gstr("Nord"), valueChange::restored);
    // Checked first because a label register in error hides the text, which would make the next
    // expectation fail for another reason.
    ASSERT_EQ(0, s->error);
    EXPECT_EQ("drawText \"<Nord>\" 10,60,61,71 000850", shown(m).at(0));
    s->error = 1;
    // The picture's call is now the first one: only the text is dropped, and the marker itself is
    // still drawn.
    EXPECT_EQ(0u, shown(m).at(0).rfind("bitBlt", 0)) << "the label suppressed";
}

TEST_F(markerTest, AChangeQueuesTheAreasItMovedAndALookChangeWhatIsDrawn)
{
    gregister& alarm = alarmRegister("B");
    gscreen& s = markerScreen(std::string(plot) + "REGISTER B\nOFF_STATE\nIMAGE Point\nX_LEADER SOLID, 3, 00-00-00\nEND\n");
    gindMarker& m = marker(s);
    // The picture measures 24 by 25, so at the far corner it reaches 110+24 = 134 and 60+25 = 85.
    // The leader of width 3 reaches two pixels outwards, which moves the left and top from 10 to
    // 8.
    EXPECT_EQ("8,8,134,85", text(m.bounds)) << "the plot and the leader's reach, the picture at either corner";
    setValues(*xReg, {50});
    setValues(*yReg, {25});
    xReg->refreshIndicators();
    // Values 50 and 25 land on 60,35. The picture covers 60 to 84 and 35 to 60; the leader runs
    // the full height of the plot, two pixels wider on each side: 58 to 62 and 8 to 62.
    EXPECT_EQ((std::vector<grectangle>{{60, 35, 84, 60}, {58, 8, 62, 62}}), s.changedAreas())
        << "nothing drawn before: the picture and the leader where they are now";
    s.handOverChangedAreas();

    xReg->refreshIndicators();
    EXPECT_TRUE(s.changedAreas().empty()) << "the same values: nothing moved";

    setValues(*yReg, {0});
    yReg->refreshIndicators();
    // The picture's old area, 35 to 60, and its new one, 60 to 85, are queued as one rectangle.
    // The leader depends on x alone, so a change of y does not queue it.
    EXPECT_EQ((std::vector<grectangle>{{60, 35, 84, 85}}), s.changedAreas()) << "the leader did not move";
    s.handOverChangedAreas();

    alarm.error = 0;
    alarm.state = 1;
    // The crosshair has not moved, so comparing positions would queue nothing. The register's own
    // refresh therefore has to queue the picture and the leader where they stand.
    alarm.refreshIndicators();
    EXPECT_EQ((std::vector<grectangle>{{60, 60, 84, 85}, {58, 8, 62, 62}}), s.changedAreas())
        << "the look follows the register: what is drawn now";
    s.handOverChangedAreas();

    xReg->operatorMasked = 1;
    xReg->refreshIndicators();
    EXPECT_EQ((std::vector<grectangle>{{60, 60, 84, 85}, {58, 8, 62, 62}}), s.changedAreas()) << "the crosshair leaves";
    s.handOverChangedAreas();
    xReg->operatorMasked = 0;
}

TEST_F(markerTest, OnlyTheMarkersRegisterMakesItBlink)
{
    gregister& alarm = alarmRegister("B");
    gscreen& s = markerScreen(std::string(plot) + "REGISTER B\nOFF_STATE\nIMAGE Point\nEND\n");
    // The marker is attached once to each of its three registers. Calls through the X and Y
    // attachments must not reach the blink list or the screen's alarm, or an axis in alarm would
    // make the marker blink.
    ASSERT_EQ(3u, xReg->indicators.size() + yReg->indicators.size() + alarm.indicators.size());
    gindMarker& m = marker(s);
    for (gregister* axis : {xReg, yReg}) {
        axis->indicators.at(0)->setBlinking(1);
        axis->indicators.at(0)->setScreenAlarm(1);
    }
    EXPECT_EQ(nullptr, m.blinkLink.owner);
    EXPECT_EQ(nullptr, s.alarmLink.owner);
    alarm.indicators.at(0)->setBlinking(1);
    alarm.indicators.at(0)->setScreenAlarm(1);
    EXPECT_NE(nullptr, m.blinkLink.owner);
    EXPECT_NE(nullptr, s.alarmLink.owner);
    alarm.indicators.at(0)->setBlinking(0);
    alarm.indicators.at(0)->setScreenAlarm(0);
}

TEST_F(markerTest, AScriptsRangeMapsItsAxisUntilItIsReverted)
{
    gindMarker& m = marker(markerScreen(std::string(plot) + "OFF_STATE\nIMAGE Point\nEND\n"));
    setValues(*xReg, {50});
    setValues(*yReg, {25});
    m.recomputePoints();
    ASSERT_EQ("60,35", pointsOf(m));
    // Twice the range halves the scale: 50 of 200 lands on 10 + 25 = 35. Executing the request
    // moves the points by itself; recomputePoints is called below only because the test changes a
    // value directly.
    grequestIndicatorRange(*xReg->getAnalogSupplement(), 0, 200).execute();
    EXPECT_EQ("35,35", pointsOf(m));
    grequestIndicatorRange(*yReg->getAnalogSupplement(), 50, 0).execute();
    EXPECT_EQ("35,35", pointsOf(m)) << "y turned upside down: 25 is still in the middle";
    setValues(*yReg, {50});
    m.recomputePoints();
    // With the range turned round, 50 is the low end and lies at the bottom, 60. After the revert
    // the same value is the high end again, at 10.
    EXPECT_EQ("35,60", pointsOf(m));
    grequestRevertIndicatorRange(*xReg->getAnalogSupplement()).execute();
    EXPECT_EQ("60,60", pointsOf(m));
    grequestRevertIndicatorRange(*yReg->getAnalogSupplement()).execute();
    EXPECT_EQ("60,10", pointsOf(m));
}

TEST_F(markerTest, RecordsGoToNewPeersOnlyAndRoundTrip)
{
    alarmRegister("B");
    auto* label = dynamic_cast<gregister*>(stringRegisterType.createObject(gstr("S")));
    ASSERT_EQ(setter::complete, feed(*label, "END\n"));
    const std::string style = "IMAGE Point\nLINE DASHED, 2, 01-02-03\nTEXT \"%\"\nSTYLE TIMES, BOLD, 9, RIGHT, 00-00-00\n";
    gscreen& withRegister = markerScreen(std::string(plot) +
                                         "REGISTER B\nLABEL S\nLABEL_BOUNDS -20,-10,20,0\n"
                                         "MASKED_STATE\n" +
                                         style + "END\nBLINK_STATE\n" + style + "Y_LEADER SOLID, 1, 00-00-00\nEND\n");
    withRegister.reloadImages();
    gscreen& empty = screen("Vid", "BOUNDS 0,0,199,199\nEND\n");
    // "Vid" and "Vue" are equally long and the screens have the same bounds, so the two records
    // agree in length up to the first indicator. Less its two closing bytes, the empty screen's
    // record gives the position of the marker's tag.
    const size_t start = written(empty, 601).size() - 2;
    EXPECT_EQ(start + 2, written(withRegister, 599).size()) << "no MARKER below 600";
    for (int32_t version : {600, 601}) {
        SCOPED_TRACE(version);
        const bytes out = written(withRegister, version);
        gindMarker& back = marker(receivedRecord(out, version));
        EXPECT_EQ(text(marker(withRegister).bounds), text(back.bounds));
        EXPECT_EQ(remote.images().getBitmap(gstr("Point")), back.styles[gindMarker::blinkStyle]->picture)
            << "the name looked up in the viewing station's library";
        EXPECT_EQ(nullptr, back.styles[gindMarker::offStyle]);
        EXPECT_EQ(-1.0, back.y.scale);
        EXPECT_EQ(remote.findRegister(gstr("S"))->getStringSupplement(), back.label);
        const bytes again = written(*remote.findScreen(gstr("Recu")), version);
        // The received screen is called "Recu", one letter longer than "Vue". Its record is
        // therefore compared from one byte further on, 9 against 8, to leave the names out.
        EXPECT_EQ(bytes(out.begin() + 8, out.end()), bytes(again.begin() + 9, again.end()));
    }

    emptyStationTables();
    analog("X");
    analog("Y");
    gscreen& alone = markerScreen(std::string(plot) + "OFF_STATE\nIMAGE Point\nEND\n");
    const bytes out = written(alone, 601);
    gindMarker& back = marker(receivedRecord(out, 601));
    EXPECT_EQ(nullptr, back.reg);
    ASSERT_NE(nullptr, back.styles[gindMarker::offStyle]);
    const bytes again = written(*remote.findScreen(gstr("Recu")), 601);
    EXPECT_EQ(bytes(out.begin() + 8, out.end()), bytes(again.begin() + 9, again.end()));

    // The X register mirrored as a string register.
    stationTables(remote)
        .registers.crossReferenceElement(gstr("Z"), stationTables(remote).forwardReferences)
        ->setClass(&stringRegisterType);
    bytes bad = out;
    const size_t xName = start + 1 + 16 + 1 + 4 + 4; // the tag, the common part, REGISTER's null name, X's length
    // Guards the computed position: if the layout of the record changes, the test stops here
    // instead of altering some other byte.
    ASSERT_EQ('X', bad.at(xName));
    bad[xName] = 'Z';
    // Z is already known to the viewing station as a string register, so it cannot serve as an
    // axis and the record is refused.
    EXPECT_THROW(receivedRecord(bad, 601), fsocketError);
    EXPECT_THROW(receivedRecord(out, 599), fsocketError) << "a stream that cannot hold a MARKER";
}

TEST_F(markerTest, ReloadingThePicturesQueuesTheOldAreaAndTheNew)
{
    gscreen& s = markerScreen(std::string(plot) + "OFF_STATE\nIMAGE Point\nEND\n");
    gindMarker& m = marker(s);
    s.handOverChangedAreas();
    // A false old area, so that the old and the new one can be told apart. The new one is the plot
    // widened by the picture, to 110+24 and 60+25; without a leader it starts at 10.
    m.bounds = grectangle(0, 0, 1, 1);
    m.reloadImages();
    EXPECT_EQ((std::vector<grectangle>{{0, 0, 1, 1}, {10, 10, 134, 85}}), s.changedAreas());
}
