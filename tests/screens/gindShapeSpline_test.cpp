// The SPLINE indicator: its keywords, its area, its drawing and its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "remoteScreenFixture.h"
#include "screens/gdrawContext.h"
#include "screens/gindShapeSpline.h"
#include "support/recordingContext.h"

namespace {
// The remote fixture supplies written() and receivedRecord(), which the record test uses to send a
// screen out and read it back.
class splineTest : public remoteScreenTest {
protected:
    gindShapeSpline& spline(gscreen& s) { return dynamic_cast<gindShapeSpline&>(*s.indicators.at(0)); }
};
}

TEST_F(splineTest, Keywords)
{
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"both", "POINTS 0,0,10,0,20,10,20,0\nLINE_STYLE SOLID, 3, 00-00-00\nEND\nEND\n", setter::complete},
        {"POINTS without LINE_STYLE", "POINTS 0,0,10,0,20,10,20,0\nEND\n", setter::incomplete},
        {"LINE_STYLE without POINTS", "LINE_STYLE SOLID, 3, 00-00-00\nEND\n", setter::incomplete},
        {"POINTS twice", "POINTS 0,0,10,0,20,10,20,0\nPOINTS 1,1,1,1,1,1,1,1\n", setter::givenTwice},
        {"LINE_STYLE twice", "LINE_STYLE SOLID, 3, 00-00-00\nLINE_STYLE SOLID, 3, 00-00-00\n", setter::givenTwice},
        {"four numbers", "POINTS 0,0,10,0\n", setter::badValue},
        {"nine numbers", "POINTS 0,0,10,0,20,10,20,0,5\n", setter::badValue},
        {"a value after SPLINE", "", setter::badValue},
    };
    for (const row& r : rows) {
        // The row without lines tests the keyword's own line: it gets "SPLINE COURBE", and a value
        // there must be refused. The other rows get a bare SPLINE followed by their lines.
        const std::string head = std::string("BOUNDS 0,0,99,99\nSPLINE") + (r.lines[0] ? "\n" : " COURBE\n");
        EXPECT_EQ(r.answer, define("S", head + r.lines)) << r.what;
        emptyStationTables();
    }
}

TEST_F(splineTest, TheAreaIsTheCurvesBoxGrownByHowFarTheLineReachesAndTheCurveIsDrawnAsWritten)
{
    // The control points pull the curve outside the box of its ends: its box is the curve's.
    gscreen& s = screen("Vue", "BOUNDS 0,0,99,99\nSPLINE\nPOINTS 0,0,0,40,20,0,20,40\n"
                               "LINE_STYLE DASHED, 3, FF-00-00\nEND\nEND\n");
    gindShapeSpline& c = spline(s);
    EXPECT_EQ("-2,-2,22,32", text(c.bounds));
    recordingContext dc;
    {
        gdrawContext context(dc);
        c.draw(context);
    }
    EXPECT_NE(dc.calls.end(), std::find(dc.calls.begin(), dc.calls.end(), "moveTo 0,0"));
    // POINTS gives each end followed by its own control, whereas polyBezierTo wants both controls
    // and then the end. The last two pairs are therefore swapped: 20,0 and 20,40 are written,
    // 20,40 and 20,0 are drawn.
    EXPECT_NE(dc.calls.end(), std::find(dc.calls.begin(), dc.calls.end(), "polyBezierTo 0,40 20,40 20,0"))
        << "from the start, by both controls, to the end";
}

TEST_F(splineTest, RecordsRoundTripAndALineWithoutStyleIsMalformed)
{
    gscreen& s = screen("Recu", "BOUNDS 0,0,99,99\nSPLINE\nPOINTS 0,0,10,0,20,10,20,0\n"
                                "LINE_STYLE DOTTED, 2, 01-02-03\nUSER_LEVEL SUPERVISOR\nEND\nEND\n");
    const std::vector<uint8_t> good = written(s);
    gscreen& copy = receivedRecord(good, gbyteStream::ownVersion);
    gindShapeSpline& back = spline(copy);
    // Each of the two fields holds an end and its control, in the order of POINTS.
    EXPECT_EQ("0,0,10,0", text(back.start));
    EXPECT_EQ("20,10,20,0", text(back.end));
    EXPECT_EQ(s.indicators[0]->bounds, back.bounds);
    EXPECT_EQ(good, written(copy)) << "written again as it came";

    // The style byte 0: a curve without a style.
    std::vector<uint8_t> bad = good;
    const size_t styleByte = bad.size() - 2 - 4 - 4 - 1; // before the width, the colour and the two ends
    // Checks that the offset, eleven bytes from the end, really is the style byte, 3 for DOTTED,
    // before it is overwritten.
    ASSERT_EQ(3, bad[styleByte]);
    bad[styleByte] = 0;
    // A peer's record must be refused as a whole when its style is 0, as the keywords would never
    // have let such a curve through.
    EXPECT_THROW(receivedRecord(bad, gbyteStream::ownVersion), fsocketError);
}
