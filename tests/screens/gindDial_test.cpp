// The DIAL indicator: its keywords, where it cuts the bar, which looks it draws, the range a
// script gives it, its pictures and its record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gfileName.h"
#include "network/gremoteStation.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterRequests.h"
#include "remoteScreenFixture.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gindDial.h"
#include "screens/gscreenWindows.h"
#include "support/recordingContext.h"
#include "support/stationTablesDoor.h"

namespace {
using strings = std::vector<std::string>;
using bytes = std::vector<uint8_t>;

// Records each rectangle with the colour of the brush it is filled with, and each line.
class lookContext : public recordingContext {
public:
    // Fills and line ends share one list, so their order relative to each other can be checked.
    strings looks;
    void rectangle(const grect& r) override
    {
        // The base class still records the call, so calls stays complete beside looks.
        recordingContext::rectangle(r);
        // Six hexadecimal digits and the terminator need seven characters.
        char colour[8];
        const unsigned c = brush->colour; // red in the low byte
        // Printed red first, the same order as in FILL_STYLE, so a look made with 0x0000FF appears
        // as 0000FF.
        std::snprintf(colour, sizeof colour, "%02X%02X%02X", c & 0xff, c >> 8 & 0xff, c >> 16 & 0xff);
        looks.push_back(colour + std::string(" ") + describe(r));
    }
    // Keeps the end point only, which is enough to tell where a marker was drawn.
    void lineTo(int32_t x, int32_t y) override
    {
        recordingContext::lineTo(x, y);
        looks.push_back("line to " + std::to_string(x) + "," + std::to_string(y));
    }
};

// Draws into a fresh context each time, so one result never holds the looks of an earlier drawing.
strings looksOf(gindObject& indicator)
{
    lookContext dc;
    {
        gdrawContext context(dc);
        indicator.draw(context);
    }
    return dc.looks;
}

// A fill look of one colour (red, green, blue bytes of the number).
std::string look(const char* keyword, int colour)
{
    char word[16];
    // 0x00FF00 becomes 00-FF-00. The look built from it carries its own END, so looks can be
    // joined one after another.
    std::snprintf(word, sizeof word, "%02X-%02X-%02X", colour >> 16 & 0xff, colour >> 8 & 0xff, colour & 0xff);
    return std::string(keyword) + "\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE COLOR, " + word + "\nEND\n";
}

// Dials are defined through screen-file lines, as in the other screen tests, on top of the fixture
// that also provides a remote station and the helpers for written and received records.
class dialTest : public remoteScreenTest {
protected:
    // The cast is to a reference, so an indicator of another type throws instead of giving a null
    // pointer; a missing index throws as well.
    gindDial& dial(gscreen& s, size_t i = 0) { return dynamic_cast<gindDial&>(*s.indicators.at(i)); }
    // Adds an OFF_STATE look, since a dial without any look is incomplete, and then the END of the
    // dial and of the screen. The caller supplies REGISTER and BOUNDS and must not give OFF_STATE
    // again.
    gscreen& dialScreen(const std::string& dialLines)
    {
        return screen("Vue", "BOUNDS 0,0,199,199\nDIAL\n" + dialLines + look("OFF_STATE", 0x0000FF) + "END\nEND\n");
    }
};
}

// A dial needs REGISTER, BOUNDS and at least one look. A marker is either a picture or a line, so
// IMAGE and LINE_STYLE refuse each other in both orders. 1e999 is beyond the range of a double and
// is refused like a limit that cannot be read.
TEST_F(dialTest, Keywords)
{
    const std::string styles = look("OFF_STATE", 0x000000);
    struct row {
        const char* what;
        std::string lines;
        int answer;
    } rows[] = {
        {"complete", "REGISTER A, VALUE, 0, 100\nBOUNDS 0,0,10,10\n" + styles + "END\nEND\n", setter::complete},
        {"a marker alone is a look",
         "REGISTER A, MINIMUM, 0, 1\nBOUNDS 0,0,10,10\nMARKER_ON_STATE\nIMAGE Aiguille\nEND\nEND\nEND\n", setter::complete},
        {"no BOUNDS", "REGISTER A, VALUE, 0, 100\n" + styles + "END\n", setter::incomplete},
        {"no look", "REGISTER A, VALUE, 0, 100\nBOUNDS 0,0,10,10\nEND\n", setter::incomplete},
        {"no REGISTER", "BOUNDS 0,0,10,10\n" + styles + "END\n", setter::incomplete},
        {"REGISTER twice", "REGISTER A, VALUE, 0, 100\nREGISTER A, VALUE, 0, 100\n", setter::givenTwice},
        {"a name alone", "REGISTER A\n", setter::badValue},
        {"an unknown mode", "REGISTER A, NEWEST, 0, 100\n", setter::badValue},
        {"one limit", "REGISTER A, VALUE, 0\n", setter::badValue},
        {"a third limit", "REGISTER A, VALUE, 0, 1, 2\n", setter::badValue},
        {"an unreadable limit", "REGISTER A, VALUE, zero, 100\n", setter::badValue},
        {"an infinite limit", "REGISTER A, VALUE, 0, 1e999\n", setter::badValue},
        {"a bistate register", "REGISTER B, VALUE, 0, 100\n", setter::badValue},
        {"HORIZONTAL twice", "HORIZONTAL YES\nHORIZONTAL NO\n", setter::givenTwice},
        {"HORIZONTAL MAYBE", "HORIZONTAL MAYBE\n", setter::badValue},
        {"a look with a value", "ON_STATE x\n", setter::badValue},
        {"a look twice", look("TOP_ON_STATE", 0) + "TOP_ON_STATE\n", setter::givenTwice},
        {"a fill look without FILL_STYLE", "BLINK_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nEND\n", setter::incomplete},
        {"IMAGE after LINE_STYLE", "MARKER_OFF_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nIMAGE Aiguille\n", setter::badValue},
        {"LINE_STYLE after IMAGE", "MARKER_OFF_STATE\nIMAGE Aiguille\nLINE_STYLE SOLID, 1, 00-00-00\n", setter::badValue},
        {"an empty IMAGE", "MARKER_BLINK_STATE\nIMAGE \"\"\n", setter::badValue},
        {"an empty marker", "MARKER_BLINK_STATE\nEND\n", setter::incomplete},
    };
    // Both registers are made anew for each row because the tables are emptied after it. B exists
    // so that the bistate row fails for the register's kind and not for an unknown name.
    for (const row& r : rows) {
        analog("A");
        alarmRegister("B");
        EXPECT_EQ(r.answer, define("S", "BOUNDS 0,0,99,99\nDIAL\n" + r.lines)) << r.what;
        emptyStationTables();
    }
}

// The value part starts at the end where the low limit lies: left or bottom for rising limits,
// right or top for falling ones. With 100 to 0 and the value 25, a bar from 0 to 100 is filled
// from 75 to 100. The two parts always meet at the cut, and one of them has no extent when the
// value is at a limit.
TEST_F(dialTest, TheBarIsCutWhereTheValueLies)
{
    struct row {
        const char* what;
        const char* lines; // REGISTER and HORIZONTAL
        // The rows include values outside the limits and NAN, which must still give a cut within
        // the bar: 300 counts as the high limit and NAN as the low one.
        double value;
        // A mark other than 0 overrides the value: 1 fills the bar even for -5, and -1 empties it
        // even for 500.
        int8_t mark;
        const char* value_part;
        const char* rest_part;
        // In the horizontal rows with rising or equal limits this is a square as wide as the bar
        // is high, centred on the cut: height 20 and a cut at 25 give 15 to 35. In the falling and
        // the vertical rows it has no extent along the bar and lies on the cut itself.
        const char* marker;
    } rows[] = {
        {"rising limits", "REGISTER A, VALUE, 0, 100\nHORIZONTAL YES\n", 25, 0, "0,40,25,60", "25,40,100,60", "15,40,35,60"},
        {"falling limits fill from the right", "REGISTER A, VALUE, 100, 0\nHORIZONTAL YES\n", 25, 0, "75,40,100,60", "0,40,75,60",
         "75,40,75,60"},
        {"vertical at the top limit", "REGISTER A, VALUE, 0, 100\n", 100, 0, "0,40,100,60", "0,40,100,40", "0,40,100,40"},
        {"vertical reversed at the high limit", "REGISTER A, VALUE, 100, 0\n", 100, 0, "0,40,100,60", "0,60,100,60",
         "0,60,100,60"},
        {"vertical reversed at the low limit", "REGISTER A, VALUE, 100, 0\n", 0, 0, "0,40,100,40", "0,40,100,60", "0,40,100,40"},
        {"vertical halfway", "REGISTER A, VALUE, 0, 100\n", 50, 0, "0,50,100,60", "0,40,100,50", "0,50,100,50"},
        {"equal limits fill the bar", "REGISTER A, VALUE, 50, 50\nHORIZONTAL YES\n", 10, 0, "0,40,100,60", "100,40,100,60",
         "90,40,110,60"},
        {"flagged above its range", "REGISTER A, VALUE, 0, 100\nHORIZONTAL YES\n", -5, 1, "0,40,100,60", "100,40,100,60",
         "90,40,110,60"},
        {"flagged below its range", "REGISTER A, VALUE, 0, 100\nHORIZONTAL YES\n", 500, -1, "0,40,0,60", "0,40,100,60",
         "-10,40,10,60"},
        {"beyond the limits", "REGISTER A, VALUE, 0, 100\nHORIZONTAL YES\n", 300, 0, "0,40,100,60", "100,40,100,60",
         "90,40,110,60"},
        {"not a number", "REGISTER A, VALUE, 0, 100\nHORIZONTAL YES\n", NAN, 0, "0,40,0,60", "0,40,100,60", "-10,40,10,60"},
    };
    for (const row& r : rows) {
        gregister& reg = analog("A");
        // The corners are given in reverse, so the expected parts also show that the bar was
        // sorted to 0,40,100,60.
        gscreen& s = dialScreen(std::string(r.lines) + "BOUNDS 100,60,0,40\n");
        setValues(reg, {r.value}, {r.mark});
        gindDial& d = dial(s);
        // The position is worked out in two steps: fraction turns the register's value, mark and
        // limits into a share of the bar, and cutAt turns that share into rectangles. Equal limits
        // leave no range to divide by, and their row expects a full bar.
        const gindDial::cut c = d.cutAt(d.fraction());
        EXPECT_EQ(r.value_part, text(c.value)) << r.what;
        EXPECT_EQ(r.rest_part, text(c.rest)) << r.what;
        EXPECT_EQ(r.marker, text(c.marker)) << r.what;
        emptyStationTables();
    }
}

// The bar is 4000000000 high, more than a 32-bit coordinate can hold. Half of it to the left of
// -2000000000 would be -4000000000, so the left edge stays at the lowest coordinate, while the
// right edge comes to exactly 0.
TEST_F(dialTest, AMarkerSquareBeyondTheCoordinatesIsHeldAtTheirEnds)
{
    gregister& reg = analog("A");
    gscreen& s = dialScreen("REGISTER A, VALUE, 0, 100\nHORIZONTAL YES\nBOUNDS -2000000000,-2000000000,2000000000,2000000000\n"
                            "MARKER_OFF_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nEND\n");
    setValues(reg, {0});
    const gindDial::cut c = dial(s).cutAt(dial(s).fraction());
    EXPECT_EQ("-2147483648,-2000000000,0,2000000000", text(c.marker)) << "half the bar's height either side of -2000000000";
    // The drawn area covers the marker at both ends of its travel, so left and right are both held
    // at the limits. Top and bottom only grow by the one unit that the line of width 1 reaches.
    EXPECT_EQ("-2147483648,-2000000001,2147483647,2000000001", text(dial(s).bounds));
}

// The three dials share one register and differ in mode. Only the first has a look for the rest of
// the bar, so the other two draw a single rectangle.
TEST_F(dialTest, TheModeChoosesTheValueAndNoValuesShowTheRestLook)
{
    gregister& reg = analog("A");
    gscreen& s =
        screen("Vue", "BOUNDS 0,0,199,199\n"
                      "DIAL\nREGISTER A, MINIMUM, 0, 100\nBOUNDS 0,0,100,10\nHORIZONTAL YES\n" +
                          look("TOP_OFF_STATE", 0x00FF00) + look("OFF_STATE", 0x0000FF) + "END\n" +
                          "DIAL\nREGISTER A, MAXIMUM, 0, 100\nBOUNDS 0,0,100,10\nHORIZONTAL YES\n" + look("OFF_STATE", 0x0000FF) +
                          "END\n" + "DIAL\nREGISTER A, VALUE, 0, 100\nBOUNDS 0,0,100,10\nHORIZONTAL YES\n" +
                          look("OFF_STATE", 0x0000FF) + "END\nEND\n");
    setValues(reg, {});
    // An empty value part is still drawn one unit wide, because the right edge is included: 0 to 0
    // becomes 0,0,1,11.
    EXPECT_EQ((strings{"00FF00 0,0,101,11", "0000FF 0,0,1,11"}), looksOf(dial(s, 0))) << "no values: the whole bar is the rest";
    // The smallest value is 20, the largest 90 and the last 60, and VALUE takes the last. Each
    // dial must therefore end at a different place.
    setValues(reg, {40, 20, 90, 20, 60});
    // The rest is drawn before the value part, so the value part is at index 1.
    EXPECT_EQ(strings{"0000FF 0,0,21,11"}, strings{looksOf(dial(s, 0)).at(1)});
    EXPECT_EQ(strings{"0000FF 0,0,91,11"}, looksOf(dial(s, 1)));
    EXPECT_EQ(strings{"0000FF 0,0,61,11"}, looksOf(dial(s, 2)));
}

// Each fill has its own colour number from 1 to 8, so the recorded colour tells which look was
// chosen. Masked comes before error, and error before the state; both of these cover the whole bar
// with one look and draw no marker.
TEST_F(dialTest, TheRegistersConditionChoosesTheLooks)
{
    gregister& reg = analog("A", "LEVEL ALARM\nMAXIMUM 90\nEND\n");
    gscreen& s =
        screen("Vue", "BOUNDS 0,0,199,199\nDIAL\nREGISTER A, VALUE, 0, 100\nBOUNDS 0,0,100,10\nHORIZONTAL YES\n" +
                          look("MASKED_STATE", 1) + look("ERROR_STATE", 2) + look("TOP_OFF_STATE", 3) + look("OFF_STATE", 4) +
                          look("TOP_ON_STATE", 5) + look("ON_STATE", 6) + look("TOP_BLINK_STATE", 7) + look("BLINK_STATE", 8) +
                          "MARKER_OFF_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nEND\n"
                          "MARKER_ON_STATE\nLINE_STYLE SOLID, 2, 00-00-00\nEND\n"
                          "MARKER_BLINK_STATE\nLINE_STYLE SOLID, 3, 00-00-00\nEND\nEND\nEND\n");
    gindDial& d = dial(s);
    // The bar is 10 high, so the marker reaches 5 beyond each end. The widest marker line, 3,
    // reaches 2 further: -5 becomes -7 and 105 becomes 107.
    EXPECT_EQ("-7,-2,107,12", text(d.bounds)) << "the looks and the marker square at either end, its line's reach";
    // At 50 the marker square spans 45 to 55, and its line ends at the lower right corner, 55,10.
    // It comes last, over both parts of the bar.
    const strings off = {"000003 50,0,101,11", "000004 0,0,51,11", "line to 55,10"};
    const strings on = {"000005 50,0,101,11", "000006 0,0,51,11", "line to 55,10"};
    const strings blink = {"000007 50,0,101,11", "000008 0,0,51,11", "line to 55,10"};
    struct row {
        const char* what;
        // Blinking needs all of state 1, not acknowledged and phase 1. An acknowledged register
        // keeps the steady look in phase 1, and a register that is off ignores the phase.
        int32_t masked, error, state, acknowledged, phase;
        strings expected;
    } rows[] = {
        {"masked", 1, 1, 1, 0, 1, {"000001 0,0,101,11"}},
        {"in error", 0, 1, 1, 0, 1, {"000002 0,0,101,11"}},
        {"off", 0, 0, 0, 0, 1, off},
        {"on, blink phase 0", 0, 0, 1, 0, 0, on},
        {"on, blink phase 1", 0, 0, 1, 0, 1, blink},
        {"on and acknowledged, blink phase 1", 0, 0, 1, 1, 1, on},
    };
    setValues(reg, {50});
    for (const row& r : rows) {
        // The fields are set directly so that each combination is tested without going through the
        // alarm logic that would normally produce it.
        reg.operatorMasked = r.masked;
        reg.error = r.error;
        reg.state = r.state;
        reg.acknowledged = r.acknowledged;
        blinkPhase = r.phase;
        EXPECT_EQ(r.expected, looksOf(d)) << r.what;
    }
    // The last row leaves the phase at 1; it must not carry over into later drawing.
    blinkPhase = 0;
}

// The second dial shows another register and is there to prove that its area is left alone.
TEST_F(dialTest, AScriptsRangeChangesTheLimitsUntilItIsRevertedAndRedrawsOnlyTheDial)
{
    gregister& reg = analog("A");
    gscreen& s = screen("Vue", "BOUNDS 10,10,199,199\nDIAL\nREGISTER A, VALUE, 0, 100\nBOUNDS 10,20,110,30\n"
                               "HORIZONTAL YES\n" +
                                   look("OFF_STATE", 0x0000FF) +
                                   "END\n"
                                   "DIAL\nREGISTER B, VALUE, 0, 100\nBOUNDS 10,50,110,60\n" +
                                   look("OFF_STATE", 1) + "END\nEND\n");
    setValues(reg, {25});
    gindDial& d = dial(s);
    // The value 25 puts the cut at 10 + 25 = 35, drawn as 36 because the right edge is included.
    EXPECT_EQ(strings{"0000FF 10,20,36,31"}, looksOf(d));
    // Takes away the areas gathered so far, so that the next check sees only what the request
    // changed.
    s.handOverChangedAreas();
    grequestIndicatorRange(*reg.getAnalogSupplement(), 100, 0).execute();
    EXPECT_EQ(strings{"0000FF 85,20,111,31"}, looksOf(d)) << "falling limits fill from the right";
    // Changed areas count from the screen's corner at 10,10. The bar 10,20,110,30 grows by its
    // line's reach to 9,19,111,31, and less 10 each way that is -1,9,101,21.
    EXPECT_EQ(std::vector<grectangle>{grectangle(-1, 9, 101, 21)}, s.changedAreas()) << "the first dial's area only";
    s.handOverChangedAreas();
    // Reverting brings back the limits 0 and 100 from the definition, so the bar is filled from
    // the left again.
    grequestRevertIndicatorRange(*reg.getAnalogSupplement()).execute();
    EXPECT_EQ(strings{"0000FF 10,20,36,31"}, looksOf(d));
    EXPECT_EQ(std::vector<grectangle>{grectangle(-1, 9, 101, 21)}, s.changedAreas());
}

// A picture's size is known only after the lookup, so reloadImages may enlarge the dial's area. It
// must then have both the old and the new area redrawn.
TEST_F(dialTest, PictureMarkersAreLookedUpAgainWhenTheLibraryChanges)
{
    gregister& reg = analog("A");
    gscreen& lines = dialScreen("REGISTER A, VALUE, 0, 100\nBOUNDS 0,0,100,10\n"
                                "MARKER_ON_STATE\nLINE_STYLE SOLID, 1, 00-00-00\nEND\n");
    recordingScreenWindow view(7);
    lines.attachWindow(&view, 0, 0);
    lines.reloadImages();
    EXPECT_TRUE(view.calls.empty()) << "a line marker has no picture to look up";
    // The window is a local of the test and is used for a second screen, so the first lets go of
    // it before the tables are emptied.
    lines.detachWindow();
    emptyStationTables();

    // Emptying the tables means A has to be defined again; from here on only this register is
    // used.
    gregister& again = analog("A");
    gscreen& s = dialScreen("REGISTER A, VALUE, 0, 100\nBOUNDS 10,10,110,20\nHORIZONTAL YES\n"
                            "MARKER_ON_STATE\nIMAGE Aiguille\nEND\n");
    gindDial& d = dial(s);
    EXPECT_EQ("9,9,111,21", text(d.bounds)) << "the picture counts once looked up";
    s.attachWindow(&view, 0, 0);
    // Drops what attaching recorded, leaving only the calls made by reloadImages.
    view.calls.clear();
    s.reloadImages();
    ASSERT_NE(nullptr, d.markers[gindDial::markerOnLook]->picture);
    // The marker square spans 5 to 15 at the left end and 105 to 115 at the right. The area starts
    // at 5 and allows the whole picture beyond the far corner 115,20: 115 + 24 = 139 and 20 + 25 =
    // 45.
    EXPECT_EQ("5,9,139,45", text(d.bounds)) << "the built-in 24 x 25 picture around either end of the marker's travel";
    // The old area comes first, then the new one, each with right and bottom one further because
    // the window's rectangle excludes them.
    EXPECT_EQ((strings{"redraw 9,9,112,22", "redraw 5,9,140,46"}), view.calls);
    setValues(again, {50});
    // Only MARKER_ON_STATE has a picture, so the register has to be on for it to be drawn.
    again.state = 1;
    recordingContext dc;
    {
        gdrawContext context(dc);
        d.draw(context);
    }
    ASSERT_FALSE(dc.calls.empty());
    // Only the start of the call is compared. The cut for 50 lies at 10 + 50 = 60, and 15 is the
    // middle of the bar's height. Being the last call, the picture lies over the bar.
    EXPECT_EQ(0u, dc.calls.back().rfind("bitBlt 60,15 ", 0)) << dc.calls.back() << ": centred on the cut";
    s.detachWindow();
    (void)reg;
}

// Checks the record in both directions: what is sent survives a round trip, and damaged records
// are refused with an exception instead of giving a half-valid dial.
TEST_F(dialTest, RecordsGoToNewPeersOnlyAndRoundTrip)
{
    gregister& a = analog("A");
    alarmRegister("B");
    gscreen& s = screen("Vue", "BOUNDS 0,0,199,199\nDIAL\nREGISTER A, MAXIMUM, 80, -20\nBOUNDS 0,0,100,10\nHORIZONTAL YES\n"
                               "USER_LEVEL SUPERVISOR\n" +
                                   look("MASKED_STATE", 1) + look("TOP_OFF_STATE", 2) + look("BLINK_STATE", 3) +
                                   "MARKER_OFF_STATE\nIMAGE Aiguille\nEND\n"
                                   "MARKER_BLINK_STATE\nLINE_STYLE DASHED, 2, 01-02-03\nEND\nEND\nEND\n");
    // The area takes in the picture only after the lookup, and the record carries the area, so
    // this must come before writing.
    s.reloadImages();
    // The name is as long as Vue, so the empty screen's record puts the indicators at the same
    // offset.
    gscreen& empty = screen("Vid", "BOUNDS 0,0,199,199\nEND\n");
    // Two bytes follow that place in the record of a screen without indicators.
    const size_t start = written(empty, 601).size() - 2; // where the first indicator's record starts
    // For an older peer the dial is left out altogether, so the record is as long as that of the
    // empty screen.
    EXPECT_EQ(start + 2, written(s, 599).size()) << "no DIAL below 600";
    for (int32_t version : {600, 601}) {
        SCOPED_TRACE(version);
        const bytes out = written(s, version);
        gscreen& copy = receivedRecord(out, version);
        ASSERT_EQ(1u, copy.indicators.size());
        gindDial& back = dial(copy);
        EXPECT_EQ(gindDial::largest, back.mode);
        // The limits 80 and -20 fall, so they are kept as a low end, a range and a flag: low -20,
        // range 80 - (-20) = 100, reversed 1.
        EXPECT_EQ(1, back.reversed);
        EXPECT_EQ(-20, back.low);
        EXPECT_EQ(100, back.range);
        EXPECT_EQ(text(dial(s).bounds), text(back.bounds));
        EXPECT_EQ(remote.images().getBitmap(gstr("Aiguille")), back.markers[gindDial::markerOffLook]->picture)
            << "the name looked up in the viewing station's library";
        gregister* mirrored = remote.findRegister(gstr("A"));
        ASSERT_NE(nullptr, mirrored);
        // The copy must point at the register of the remote station, not at the one with the same
        // name in the local tables.
        EXPECT_EQ(mirrored->getAnalogSupplement(), back.supplement);
        bytes again = written(copy, version);
        // The two names differ in length, so each record is compared from behind its own name: one
        // byte, four bytes of length, then three letters for Vue or four for Recu, which makes 8
        // and 9.
        EXPECT_EQ(bytes(out.begin() + 8, out.end()), bytes(again.begin() + 9, again.end())) << "Vue, then Recu";
    }
    (void)a;

    // A register of another kind, a mode or a flag out of range.
    const bytes good = written(s, 601);
    // Makes sure the computed offset really is the dial's first byte; the offsets of the faults
    // below all build on it.
    ASSERT_EQ(gindDial::recordTag, good.at(start));
    // The register's name takes five bytes, four of length and one letter, so name + 4 is the
    // letter itself. Sixteen more bytes lie before the mode, and the horizontal flag follows it.
    const size_t name = start + 1 + 16 + 1; // after the tag, the bounds and the user level
    struct fault {
        const char* what;
        size_t at;
        std::vector<uint8_t> replace;
    } faults[] = {
        {"a bistate register", name + 4, {'B'}},
        {"mode 4", name + 5 + 16, {4}},
        {"horizontal 2", name + 5 + 17, {2}},
    };
    for (const fault& f : faults) {
        // Each fault starts from an intact record, so a refusal can only come from the one changed
        // byte.
        bytes bad = good;
        ASSERT_LT(f.at, bad.size()) << f.what;
        std::copy(f.replace.begin(), f.replace.end(), bad.begin() + static_cast<ptrdiff_t>(f.at));
        // B must already be known to the remote station as bistate; otherwise the changed name
        // would be a mere forward reference without a conflicting kind.
        stationTables(remote)
            .registers.crossReferenceElement(gstr("B"), stationTables(remote).forwardReferences)
            ->setClass(&bistateRegisterType);
        EXPECT_THROW(receivedRecord(bad, 601), fsocketError) << f.what;
    }
    // The five missing bytes make the reader run out of data inside the record.
    EXPECT_THROW(receivedRecord(bytes(good.begin(), good.end() - 5), 601), fsocketError) << "a record cut short";
    // The bytes are intact, but a peer below 600 has no DIAL, so its tag must be refused.
    EXPECT_THROW(receivedRecord(good, 599), fsocketError) << "a stream that cannot hold a DIAL";
}
