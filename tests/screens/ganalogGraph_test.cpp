// The GRAPH indicator: its keywords, where each type puts the register's values, the counts of
// values that change between draws, far-off coordinates, a script's range and its record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "network/gremoteStation.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterRequests.h"
#include "remoteScreenFixture.h"
#include "screens/ganalogGraph.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gdrawContext.h"
#include "screens/gscreenWindows.h"
#include "support/recordingContext.h"
#include "support/stationTablesDoor.h"

namespace {
using strings = std::vector<std::string>;
using bytes = std::vector<uint8_t>;

// The figures one draw makes, without the selections.
strings figures(gindObject& indicator)
{
    // dc outlives the context that draws into it, and the inner block ends that context before the
    // calls are read.
    recordingContext dc;
    {
        gdrawContext context(dc);
        indicator.draw(context);
    }
    // Calls are dropped by prefix, "select" and "set". Picture copies stay in the list, which the
    // marker test depends on.
    strings out;
    for (const std::string& call : dc.calls)
        if (call.rfind("select", 0) != 0 && call.rfind("set", 0) != 0)
            out.push_back(call);
    return out;
}

class graphTest : public remoteScreenTest {
protected:
    // at() throws for an index beyond the indicators and the cast to a reference throws for one of
    // another class, so a wrong index fails the test instead of giving a bad reference.
    ganalogGraph& graph(gscreen& s, size_t i = 0) { return dynamic_cast<ganalogGraph&>(*s.indicators.at(i)); }
    // A screen with one graph over 0,0 to 100,50 whose values 0 to 100 run from bottom to top.
    gscreen& graphScreen(const std::string& graphLines)
    {
        // graphLines must end with a line break and have no END of its own: the first END added
        // here closes the GRAPH, the second the screen.
        return screen("Vue", "BOUNDS 0,0,199,199\nGRAPH\n" + graphLines + "END\nEND\n");
    }
};

// The width of 1 matters to the areas expected below: it widens a graph's bounds by one pixel on
// each side of its frame.
const char lineStyle[] = "LINE_STYLE SOLID, 1, 00-00-80\n";
const char fillStyle[] = "FILL_STYLE COLOR, 00-C0-00\n";
}

TEST_F(graphTest, Keywords)
{
    // Holds the two keywords common to the types, so that a row built on it differs only in TYPE
    // and what follows.
    const std::string frame = "BOUNDS 0,0,100,50\nREGISTER A, 0, 100\n";
    // A row that must be judged whole brings the GRAPH's own END, since complete or incomplete is
    // known only there. Rows with a repeated or bad keyword need none, as the answer falls before
    // it. "1e999" is written like a number but is beyond the range of a double.
    struct row {
        const char* what;
        std::string lines;
        int answer;
    } rows[] = {
        {"LINE", frame + "TYPE LINE\n" + lineStyle + "END\n", setter::complete},
        {"FILLED LINE", frame + "TYPE FILLED LINE\n" + lineStyle + fillStyle + "END\n", setter::complete},
        {"LINE MARKERS", frame + "TYPE LINE MARKERS\n" + lineStyle + "IMAGE Point\nEND\n", setter::complete},
        {"FILLED LINE MARKERS", frame + "TYPE FILLED LINE MARKERS\n" + lineStyle + fillStyle + "IMAGE Point\nEND\n",
         setter::complete},
        {"VLINE", frame + "TYPE VLINE\n" + lineStyle + "END\n", setter::complete},
        {"BARS", frame + "TYPE BARS\n" + lineStyle + fillStyle + "END\n", setter::complete},
        {"MARKERS", frame + "TYPE MARKERS\nIMAGE Point\nEND\n", setter::complete},
        {"HLINE", frame + "TYPE HLINE\n" + lineStyle + "END\n", setter::complete},
        {"MARKERS with LINE_STYLE", frame + "TYPE MARKERS\nIMAGE Point\n" + lineStyle + "END\n", setter::incomplete},
        {"LINE with IMAGE", frame + "TYPE LINE\n" + lineStyle + "IMAGE Point\nEND\n", setter::incomplete},
        {"LINE with FILL_STYLE", frame + "TYPE LINE\n" + lineStyle + fillStyle + "END\n", setter::incomplete},
        {"BARS without FILL_STYLE", frame + "TYPE BARS\n" + lineStyle + "END\n", setter::incomplete},
        {"LINE without LINE_STYLE", frame + "TYPE LINE\nEND\n", setter::incomplete},
        {"no TYPE", frame + lineStyle + "END\n", setter::incomplete},
        {"no REGISTER", std::string("BOUNDS 0,0,100,50\nTYPE LINE\n") + lineStyle + "END\n", setter::incomplete},
        {"no BOUNDS", std::string("REGISTER A, 0, 100\nTYPE LINE\n") + lineStyle + "END\n", setter::incomplete},
        {"BOUNDS twice", "BOUNDS 0,0,1,1\nBOUNDS 0,0,1,1\n", setter::givenTwice},
        {"REGISTER twice", "REGISTER A, 0, 1\nREGISTER A, 0, 1\n", setter::givenTwice},
        {"TYPE twice", "TYPE LINE\nTYPE BARS\n", setter::givenTwice},
        {"LINE_STYLE twice", std::string(lineStyle) + lineStyle, setter::givenTwice},
        {"FILL_STYLE twice", std::string(fillStyle) + fillStyle, setter::givenTwice},
        {"IMAGE twice", "IMAGE Point\nIMAGE Point\n", setter::givenTwice},
        {"a bistate register", "REGISTER B, 0, 100\n", setter::badValue},
        {"an empty register name", "REGISTER \"\", 0, 100\n", setter::badValue},
        {"one value", "REGISTER A, 0\n", setter::badValue},
        {"a third value", "REGISTER A, 0, 1, 2\n", setter::badValue},
        {"an unreadable value", "REGISTER A, zero, 100\n", setter::badValue},
        {"an infinite value", "REGISTER A, 0, 1e999\n", setter::badValue},
        {"an unknown type", "TYPE PIE\n", setter::badValue},
        {"a type of 3D_RECT", "TYPE SUNKEN\n", setter::badValue},
        {"an empty IMAGE", "IMAGE \"\"\n", setter::badValue},
        {"a bad BOUNDS", "BOUNDS 0,0,1\n", setter::badValue},
    };
    for (const row& r : rows) {
        // A must exist as an analog register and B as a bistate one, so that the row with B is
        // refused for the register's kind and not for an unknown name.
        analog("A");
        alarmRegister("B");
        EXPECT_EQ(r.answer, define("S", "BOUNDS 0,0,199,199\nGRAPH\n" + r.lines + "END\n")) << r.what;
        // Each row defines A, B and S again, so the tables must be empty or the names would
        // already be taken.
        emptyStationTables();
    }
}

TEST_F(graphTest, EachTypePutsTheValuesBetweenTheEdges)
{
    // BOUNDS 0,0,100,50 (given inverted); value v normally at floor(50.5 - v / 2).
    struct row {
        // The points spread evenly over the width: four values stand at x 0, 33, 67 and 100. In
        // the row with NAN at the second and fifth of six values, the first and last stand alone
        // and give no line, leaving 40 to 60. BARS need one more x than values, and each
        // rectangle's right and bottom are one past the edge: 25 gives floor(50.5 - 12.5) = 38, so
        // "75,38,101,51".
        const char* what;
        const char* type;
        const char* range;
        std::vector<double> values;
        // Empty means that all values are normal. 1 puts a value on the edge of the larger end of
        // the range and -1 on that of the smaller, whatever the number; with the range "100, 0" a
        // mark of 1 therefore lands on the bottom edge, y 50.
        std::vector<int8_t> marks;
        strings expected;
    } rows[] = {
        {"one value draws a flat line across", "LINE", "0, 100", {40}, {}, {"polyline 0,30 100,30"}},
        {"three values", "LINE", "0, 100", {0, 50, 100}, {}, {"polyline 0,50 50,25 100,0"}},
        {"equal bottom and top put normal values on the bottom edge",
         "LINE",
         "20, 20",
         {-1000, 20, 1000},
         {},
         {"polyline 0,50 50,50 100,50"}},
        {"flags win over the number; a normal value outside is clamped",
         "LINE",
         "0, 100",
         {-1e9, 1e9, 300, -300},
         {1, -1, 0, 0},
         {"polyline 0,0 33,50 67,0 100,50"}},
        {"a bottom value above the top value turns the graph over",
         "LINE",
         "100, 0",
         {100, 0, -5, 5},
         {0, 0, 1, -1},
         {"polyline 0,50 33,0 67,50 100,0"}},
        {"values that are not numbers are left out", "LINE", "0, 100", {0, NAN, 50, 100, NAN, 0}, {}, {"polyline 40,25 60,0"}},
        {"FILLED LINE is closed along the bottom edge",
         "FILLED LINE",
         "0, 100",
         {0, 100},
         {},
         {"polygon 0,50 100,0 100,50 0,50"}},
        {"FILLED LINE around a gap",
         "FILLED LINE",
         "0, 100",
         {100, NAN, 100, 50},
         {},
         {"polygon 0,0 0,50 0,50", "polygon 67,0 100,25 100,50 67,50"}},
        {"VLINE", "VLINE", "0, 100", {0, NAN, 100}, {}, {"moveTo 0,50", "lineTo 0,50", "moveTo 100,50", "lineTo 100,0"}},
        {"BARS: n values, n + 1 x coordinates, the last bar on the right edge",
         "BARS",
         "0, 100",
         {0, 50, 100, 25},
         {},
         {"rectangle 0,50,26,51", "rectangle 25,25,51,51", "rectangle 50,0,76,51", "rectangle 75,38,101,51"}},
        {"one bar fills the width", "BARS", "0, 100", {50}, {}, {"rectangle 0,25,101,51"}},
        {"HLINE: a step per value",
         "HLINE",
         "0, 100",
         {0, 100},
         {},
         {"moveTo 0,50", "lineTo 50,50", "moveTo 50,0", "lineTo 100,0"}},
    };
    for (const row& r : rows) {
        gregister& reg = analog("A");
        // Only these two of the types used here take a FILL_STYLE; giving it to LINE would leave
        // the definition incomplete, as the Keywords test shows.
        const std::string fill = std::string(r.type) == "BARS" || std::string(r.type) == "FILLED LINE" ? fillStyle : "";
        // The corners are given lower right first, yet the expected figures run from 0,0 to
        // 100,50, so each row also checks that they are put in order.
        gscreen& s =
            graphScreen("BOUNDS 100,50,0,0\nREGISTER A, " + std::string(r.range) + "\nTYPE " + r.type + "\n" + lineStyle + fill);
        setValues(reg, r.values, r.marks);
        EXPECT_EQ(r.expected, figures(graph(s))) << r.what;
        // reg and s refer into the tables and must not be used after this; the next row defines
        // both names again.
        emptyStationTables();
    }
}

TEST_F(graphTest, NothingIsDrawnWithoutValuesOrWhileMaskedOrInError)
{
    gregister& reg = analog("A");
    // The same frame is drawn once as a line and once as bars, so that both ways of drawing are
    // checked for the conditions below.
    gscreen& s = screen("Vue", std::string("BOUNDS 0,0,199,199\n") + "GRAPH\nBOUNDS 0,0,100,50\nREGISTER A, 0, 100\nTYPE LINE\n" +
                                   lineStyle + "END\n" + "GRAPH\nBOUNDS 0,0,100,50\nREGISTER A, 0, 100\nTYPE BARS\n" + lineStyle +
                                   fillStyle + "END\nEND\n");
    for (size_t i : {size_t{0}, size_t{1}}) {
        setValues(reg, {});
        EXPECT_EQ(strings{}, figures(graph(s, i))) << "no values";
        // Read after the draw, which is what lays the points out: with no values it must leave
        // none.
        EXPECT_TRUE(graph(s, i).points.empty());
        // Two normal values that would be drawn, so that only the mask or the error can keep the
        // figures away.
        setValues(reg, {50, 50});
        reg.operatorMasked = 1;
        EXPECT_EQ(strings{}, figures(graph(s, i))) << "masked";
        reg.operatorMasked = 0;
        reg.error = 1;
        EXPECT_EQ(strings{}, figures(graph(s, i))) << "in error";
        reg.error = 0;
        // With both flags cleared the graph is drawn again from the same values, which shows that
        // the flags caused the empty draws.
        EXPECT_FALSE(figures(graph(s, i)).empty());
    }
}

TEST_F(graphTest, ThePointsAreLaidOutAgainWhenTheCountOfValuesChanges)
{
    gregister& reg = analog("A");
    // These two types need a number of points that differs from the number of values: FILLED LINE
    // adds two corners on the bottom edge, HLINE uses two points a value.
    gscreen& s =
        screen("Vue", std::string("BOUNDS 0,0,199,199\n") + "GRAPH\nBOUNDS 0,0,100,50\nREGISTER A, 0, 100\nTYPE FILLED LINE\n" +
                          lineStyle + fillStyle + "END\n" + "GRAPH\nBOUNDS 0,0,100,50\nREGISTER A, 0, 100\nTYPE HLINE\n" +
                          lineStyle + "END\nEND\n");
    ganalogGraph& filled = graph(s, 0);
    ganalogGraph& steps = graph(s, 1);
    setValues(reg, {0, 100});
    EXPECT_EQ(strings{"polygon 0,50 100,0 100,50 0,50"}, figures(filled));
    // The count grows between two draws of the same graph, so points laid out for two values would
    // be too few and wrongly spaced.
    setValues(reg, {0, 100, 0, 100, 0});
    EXPECT_EQ(strings{"polygon 0,50 25,0 50,50 75,0 100,50 100,50 0,50"}, figures(filled));
    // Five values and the two closing corners.
    EXPECT_EQ(7u, filled.points.size());
    // A moveTo and a lineTo for each of the five values.
    EXPECT_EQ(10u, figures(steps).size());
    // Shrinking to one value is a special case: it is drawn as two points across the full width,
    // so the polygon has four points and not three.
    setValues(reg, {100});
    EXPECT_EQ(strings{"polygon 0,0 100,0 100,50 0,50"}, figures(filled));
    EXPECT_EQ((strings{"moveTo 0,0", "lineTo 100,0"}), figures(steps));
    // An empty draw in between must not keep the next count from being laid out afresh.
    setValues(reg, {});
    EXPECT_EQ(strings{}, figures(filled));
    setValues(reg, {50, 50, 50});
    EXPECT_EQ(strings{"polygon 0,25 50,25 100,25 100,50 0,50"}, figures(filled));
}

TEST_F(graphTest, FarOffCoordinatesAreComputedWideAndHeldAtTheEdges)
{
    gregister& reg = analog("A");
    // The frame covers the whole 32-bit range: its width, 4294967295, does not fit in an int32_t,
    // and a line of width 3 would reach beyond each edge.
    gscreen& s = graphScreen("BOUNDS -2147483648,-2147483648,2147483647,2147483647\nREGISTER A, 0, 100\nTYPE BARS\n"
                             "LINE_STYLE SOLID, 3, 00-00-00\n" +
                             std::string(fillStyle));
    ganalogGraph& g = graph(s);
    EXPECT_EQ("-2147483648,-2147483648,2147483647,2147483647", text(g.bounds)) << "the line's reach held";
    // The second value is far above the range and is held at the top edge like 100, while 0 stays
    // on the bottom edge.
    setValues(reg, {100, 1e300, 0});
    // A third of the width is 1431655765, so the inner edges are -715827883 and 715827882. Each
    // bar's right side is one more, except the last, where one more would overflow and 2147483647
    // is kept.
    EXPECT_EQ((strings{"rectangle -2147483648,-2147483648,-715827882,2147483647",
                       "rectangle -715827883,-2147483648,715827883,2147483647",
                       "rectangle 715827882,2147483647,2147483647,2147483647"}),
              figures(g));
}

TEST_F(graphTest, MarkersStandAtEachPointOnceTheirPictureIsLookedUp)
{
    gregister& reg = analog("A");
    gscreen& s = screen("Vue", "BOUNDS 0,0,199,199\n"
                               "GRAPH\nBOUNDS 10,10,110,60\nREGISTER A, 0, 100\nTYPE MARKERS\nIMAGE Point\nEND\n"
                               "GRAPH\nBOUNDS 10,10,110,60\nREGISTER A, 0, 100\nTYPE LINE MARKERS\n"
                               "LINE_STYLE SOLID, 5, 00-00-00\nIMAGE Point\nEND\nEND\n");
    ganalogGraph& plain = graph(s, 0);
    ganalogGraph& lined = graph(s, 1);
    // Before the look-up the bounds are the frame alone, or for the second graph the frame widened
    // by 3 pixels for its line of width 5.
    EXPECT_EQ("10,10,110,60", text(plain.bounds)) << "no line reach for MARKERS";
    EXPECT_EQ("7,7,113,63", text(lined.bounds));
    // The middle value would stand at x 60; being no number, it must get no picture.
    setValues(reg, {0, NAN, 100});
    EXPECT_EQ(strings{}, figures(plain)) << "no picture before the look-up";
    recordingScreenWindow view(7);
    s.attachWindow(&view, 0, 0);
    // Drops what attaching the window recorded, so that the calls checked below come from
    // reloadImages.
    view.calls.clear();
    s.reloadImages();
    // The picture is dereferenced next, so the test must stop here if the name was not found.
    ASSERT_NE(nullptr, plain.picture);
    const grectangle& picture = plain.picture->bounds;
    // The expected bounds are built from the frame and the picture placed at two opposite corners,
    // as a point can lie on any edge and its picture then reaches outside.
    grectangle expected(10, 10, 110, 60);
    expected.setUnion(expected, picture.offset(10, 10));
    expected.setUnion(expected, picture.offset(110, 60));
    EXPECT_EQ(text(expected), text(plain.bounds)) << "the picture around either corner";
    // A redraw gives right and bottom one past the last pixel, hence the + 1: the frame
    // 10,10,110,60 is asked for as 10,10,111,61.
    const std::string newArea = "redraw " + std::to_string(expected.x1) + "," + std::to_string(expected.y1) + "," +
                                std::to_string(expected.x2 + 1) + "," + std::to_string(expected.y2 + 1);
    // Guards the slice below, which takes the first two calls; only those are compared, as the
    // second graph may ask for redraws of its own.
    ASSERT_LE(2u, view.calls.size());
    EXPECT_EQ((strings{"redraw 10,10,111,61", newArea}), strings(view.calls.begin(), view.calls.begin() + 2))
        << "the old area, then the new";
    // Reduces the copies to the places where pictures stand. Copies in a row at the same place
    // count once, since one picture may take more than one bitBlt.
    auto corners = [](const strings& calls) {
        strings out;
        for (const std::string& call : calls)
            if (call.rfind("bitBlt ", 0) == 0) {
                // The position is the text between "bitBlt ", 7 characters long, and the next
                // space.
                const std::string at = call.substr(7, call.find(' ', 7) - 7);
                if (out.empty() || out.back() != at)
                    out.push_back(at);
            }
        return out;
    };
    // Value 0 is the point 10,60 at the lower left and 100 the point 110,10 at the upper right;
    // the picture's own x1 and y1 shift it from there.
    const std::string first = std::to_string(10 + picture.x1) + "," + std::to_string(60 + picture.y1);
    const std::string last = std::to_string(110 + picture.x1) + "," + std::to_string(10 + picture.y1);
    EXPECT_EQ((strings{first, last}), corners(figures(plain))) << "none at the value that is not a number";
    // Without the gap the line can join both points: with it, each value would stand alone and no
    // polyline would be drawn.
    setValues(reg, {0, 100});
    const strings withLine = figures(lined);
    // front() below needs at least one figure.
    ASSERT_FALSE(withLine.empty());
    EXPECT_EQ((strings{first, last}), corners(withLine));
    EXPECT_EQ("polyline 10,60 110,10", withLine.front()) << "the pictures over the line";
    // view is a local object, so the screen must let go of it before the test returns.
    s.detachWindow();
}

TEST_F(graphTest, AScriptsRangeRescalesUntilItIsRevertedAndRedrawsOnlyTheGraph)
{
    gregister& reg = analog("A");
    // The screen itself starts at 10,10, so changed areas, counted from its corner, differ from
    // the figures, which use the coordinates of the file.
    gscreen& s = screen("Vue", "BOUNDS 10,10,199,199\nGRAPH\nBOUNDS 10,10,110,60\nREGISTER A, 0, 100\nTYPE LINE\n" +
                                   std::string(lineStyle) + "END\nEND\n");
    ganalogGraph& g = graph(s);
    setValues(reg, {25, 50});
    EXPECT_EQ(strings{"polyline 10,48 110,35"}, figures(g));
    // Empties the list of changed areas, so that what is read below comes from the new range
    // alone.
    s.handOverChangedAreas();
    // execute is called directly, without the queue, so the result can be checked at once. With 0
    // to 50 over the same height, 25 moves from y 48 to 35 and 50 to the top edge, 10.
    grequestIndicatorRange(*reg.getAnalogSupplement(), 0, 50).execute();
    EXPECT_EQ(strings{"polyline 10,35 110,10"}, figures(g));
    // The frame seen from the screen's corner is 0,0,100,50, and the line's reach adds one pixel
    // on each side. A single area of that size means that the rest of the screen is left alone.
    EXPECT_EQ(std::vector<grectangle>{grectangle(-1, -1, 101, 51)}, s.changedAreas());
    s.handOverChangedAreas();
    // Reverting goes back to the range of the definition, 0 to 100, so the first figures must come
    // back exactly.
    grequestRevertIndicatorRange(*reg.getAnalogSupplement()).execute();
    EXPECT_EQ(strings{"polyline 10,48 110,35"}, figures(g));
    EXPECT_EQ(std::vector<grectangle>{grectangle(-1, -1, 101, 51)}, s.changedAreas());
}

TEST_F(graphTest, TheContextMenuOffersWhatTheRegisterAllows)
{
    gregister& reg = analog("A", "CALIBRATE YES\nEND\n");
    gscreen& s = graphScreen("BOUNDS 0,0,100,50\nREGISTER A, 0, 100\nTYPE LINE\n" + std::string(lineStyle));
    // Starts at a value that is no valid answer, so the checks show that getCapabilities sets bits
    // itself.
    int32_t bits = -1;
    EXPECT_EQ(&reg, graph(s).getCapabilities(bits));
    EXPECT_EQ(capability::mask | capability::calibrate, bits);
    EXPECT_EQ(0, graph(s).isInAlarm()) << "a graph has no alarm of its own";
    reg.hidden = gyesNo::yes;
    // A hidden register gives no register and also clears bits, which still held the two
    // capabilities of the call before.
    EXPECT_EQ(nullptr, graph(s).getCapabilities(bits));
    EXPECT_EQ(0, bits);
    EXPECT_EQ(0, graph(s).isVisible());
}

TEST_F(graphTest, RecordsGoToNewPeersForSharedRegistersOnlyAndRoundTrip)
{
    analog("A");
    // LOCAL keeps this register from other stations, so a graph that follows it must leave no
    // trace in the record.
    analog("L", "LOCAL YES\nEND\n");
    alarmRegister("B");
    // The four graphs differ in what their records must carry: an inverted range with a user
    // level, line, fill and image together, a pattern fill, and an image without a line.
    gscreen& s = screen("Vue", "BOUNDS 0,0,199,199\n"
                               "GRAPH\nBOUNDS 0,0,100,50\nREGISTER A, 80, -20\nTYPE LINE\nUSER_LEVEL SUPERVISOR\n" +
                                   std::string(lineStyle) +
                                   "END\n"
                                   "GRAPH\nBOUNDS 0,60,100,90\nREGISTER A, 0, 10\nTYPE FILLED LINE MARKERS\n" +
                                   lineStyle + fillStyle +
                                   "IMAGE Point\nEND\n"
                                   "GRAPH\nBOUNDS 0,60,100,90\nREGISTER A, 0, 10\nTYPE BARS\n" +
                                   lineStyle +
                                   "FILL_STYLE PATTERN, 3, 00-00-00, FF-FF-FF\nEND\n"
                                   "GRAPH\nBOUNDS 0,60,100,90\nREGISTER A, 0, 10\nTYPE MARKERS\nIMAGE Point\nEND\n"
                                   "END\n");
    s.reloadImages();
    gscreen& local = screen("Loc", "BOUNDS 0,0,199,199\nGRAPH\nBOUNDS 0,0,100,50\nREGISTER L, 0, 1\nTYPE LINE\n" +
                                       std::string(lineStyle) + "END\nEND\n");
    gscreen& empty = screen("Vid", "BOUNDS 0,0,199,199\nEND\n");
    // The names Vue, Loc and Vid have the same length, so the sizes of the three screens' records
    // differ only by their indicators. The empty screen's record gives the position: two bytes
    // follow the place of the indicators.
    const size_t start = written(empty, 601).size() - 2; // where the first indicator's record starts
    EXPECT_EQ(start + 2, written(s, 599).size()) << "no GRAPH below 600";
    EXPECT_EQ(written(empty, 601).size(), written(local, 601).size()) << "nothing for a LOCAL register";
    for (int32_t version : {600, 601}) {
        SCOPED_TRACE(version);
        const bytes out = written(s, version);
        gscreen& copy = receivedRecord(out, version);
        // Stops here on a wrong count, as the loop takes four graphs from the copy.
        ASSERT_EQ(4u, copy.indicators.size());
        for (size_t i = 0; i < 4; ++i) {
            ganalogGraph& sent = graph(s, i);
            ganalogGraph& back = graph(copy, i);
            EXPECT_EQ(sent.type, back.type) << i;
            // Scale and offset are compared exactly, so the written form must give back the same
            // numbers, also for the inverted range 80 to -20.
            EXPECT_EQ(sent.scale, back.scale) << i;
            EXPECT_EQ(sent.offset, back.offset) << i;
            EXPECT_EQ(sent.defaultOffset, back.defaultOffset) << i;
            EXPECT_EQ(text(sent.frame), text(back.frame)) << i;
            EXPECT_EQ(sent.lineStyle.width, back.lineStyle.width) << i;
            EXPECT_EQ(sent.fill.kind, back.fill.kind) << i;
            EXPECT_EQ(sent.imageName.isNull(), back.imageName.isNull()) << i;
        }
        EXPECT_EQ(remote.images().getBitmap(gstr("Point")), graph(copy, 3).picture)
            << "the name looked up in the viewing station's library";
        // The copy must follow the remote station's own register A and not the one of the sending
        // station.
        gregister* mirrored = remote.findRegister(gstr("A"));
        ASSERT_NE(nullptr, mirrored);
        EXPECT_EQ(mirrored->getAnalogSupplement(), graph(copy).supplement);
        const bytes again = written(copy, version);
        // The copy is called Recu, one letter longer than Vue, so its record is compared from byte
        // 9 against byte 8: everything after the name must be identical.
        EXPECT_EQ(bytes(out.begin() + 8, out.end()), bytes(again.begin() + 9, again.end())) << "Vue, then Recu";
    }

    const bytes good = written(s, 601);
    // Proves that start was worked out correctly; the offsets of the faults below are counted from
    // it.
    ASSERT_EQ(ganalogGraph::recordTag, good.at(start));
    // 1 byte of tag, 16 of bounds and 1 of user level put the register's name at start + 18. Its
    // letter comes after four more bytes, at name + 4. The frame's 16 bytes start at name + 5,
    // then come the type, at name + 21, and the scale.
    const size_t name = start + 1 + 16 + 1; // after the tag, the bounds and the user level
    // Each fault overwrites bytes in place and keeps the length, so the reader reaches the changed
    // field with all the others as they were sent.
    struct fault {
        const char* what;
        size_t at;
        std::vector<uint8_t> replace;
    } faults[] = {
        {"a bistate register", name + 4, {'B'}},
        {"type 0", name + 5 + 16, {0}},
        {"type 9", name + 5 + 16, {9}},
        {"a scale that is no number", name + 5 + 17, {'n', 'a', 'n'}},
    };
    for (const fault& f : faults) {
        bytes bad = good;
        ASSERT_LT(f.at, bad.size()) << f.what;
        std::copy(f.replace.begin(), f.replace.end(), bad.begin() + static_cast<ptrdiff_t>(f.at));
        // The remote station must already know B as a bistate register, so that the record changed
        // to name B meets a register of the wrong kind. The other faults do not depend on it.
        stationTables(remote)
            .registers.crossReferenceElement(gstr("B"), stationTables(remote).forwardReferences)
            ->setClass(&bistateRegisterType);
        EXPECT_THROW(receivedRecord(bad, 601), fsocketError) << f.what;
    }
    // Five bytes fewer cut off the two closing bytes and the end of the last graph's record.
    EXPECT_THROW(receivedRecord(bytes(good.begin(), good.end() - 5), 601), fsocketError) << "a record cut short";
    // The same bytes are accepted as version 601, so here it is the version alone that makes the
    // reader refuse them.
    EXPECT_THROW(receivedRecord(good, 599), fsocketError) << "a stream that cannot hold a GRAPH";
}
