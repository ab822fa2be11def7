// The RECTANGLE, ELLIPSE and TEXT objects of a screen.
#include <gtest/gtest.h>

#include "network/gremoteStation.h"
#include "screenFixture.h"
#include "screens/gdrawContext.h"
#include "screens/gindBoundedObject.h"
#include "screens/gindShapeText.h"
#include "definition/gsignOnState.h"
#include "support/recordingContext.h"
#include "support/stationTablesDoor.h"

namespace {
using strings = std::vector<std::string>;

// Each test gives object definitions as screen-file lines and looks at the answer of the
// definition, the parsed figures, the drawing calls or the transmitted bytes.
class screenShapes : public screenTest {
protected:
    // Each object in the lines brings its own END; the one added here closes the screen.
    gscreen& with(const std::string& lines) { return screen("Vue", "BOUNDS 0,0,200,200\n" + lines + "END\n"); }
    // Keeps the calls in the order they were made and drops the rest, so a test can compare shapes
    // and their order without listing other calls on the context.
    static strings shapesOf(const strings& calls)
    {
        strings out;
        for (const std::string& c : calls)
            if (c.rfind("rectangle", 0) == 0 || c.rfind("ellipse", 0) == 0 || c.rfind("drawText", 0) == 0)
                out.push_back(c);
        return out;
    }
};
}

// Rows that expect badValue or givenTwice end at the offending line. Rows that expect incomplete
// go on to the object's END, where the missing keyword is noticed.
TEST_F(screenShapes, CompleteOnlyWithBoundsLineAndFill)
{
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"all three", "RECTANGLE\nBOUNDS 1,1,5,5\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE EMPTY\nEND\n", setter::accepted},
        {"no FILL_STYLE", "RECTANGLE\nBOUNDS 1,1,5,5\nLINE_STYLE SOLID, 1, 00-00-00\nEND\n", setter::incomplete},
        {"no LINE_STYLE", "ELLIPSE\nBOUNDS 1,1,5,5\nFILL_STYLE EMPTY\nEND\n", setter::incomplete},
        {"no BOUNDS", "ELLIPSE\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE EMPTY\nEND\n", setter::incomplete},
        {"BOUNDS twice", "ELLIPSE\nBOUNDS 1,1,5,5\nBOUNDS 1,1,5,5\n", setter::givenTwice},
        {"BOUNDS with three numbers", "ELLIPSE\nBOUNDS 1,1,5\n", setter::badValue},
        {"LINE_STYLE twice", "ELLIPSE\nLINE_STYLE SOLID, 1, 00-00-00\nLINE_STYLE SOLID, 1, 00-00-00\n", setter::givenTwice},
        {"a value after the keyword", "RECTANGLE x\n", setter::badValue},
        {"USER_LEVEL OFF", "RECTANGLE\nUSER_LEVEL OFF\n", setter::badValue},
        {"USER_LEVEL twice", "RECTANGLE\nUSER_LEVEL NONE\nUSER_LEVEL NONE\n", setter::givenTwice},
        {"TEXT with all three", "TEXT\nBOUNDS 0,0,50,10\nTEXT \"100 %\"\nSTYLE COURIER, BOLD, 10, LEFT, 00-00-00\nEND\n",
         setter::accepted},
        {"TEXT without STYLE", "TEXT\nBOUNDS 0,0,50,10\nTEXT a\nEND\n", setter::incomplete},
        {"TEXT twice", "TEXT\nTEXT a\nTEXT b\n", setter::givenTwice},
        {"STYLE with a sixth item", "TEXT\nSTYLE COURIER, BOLD, 10, LEFT, 00-00-00, 1\n", setter::badValue},
    };
    // The screen gets its BOUNDS but no END of its own, so a finished object answers accepted and
    // not complete.
    for (const row& r : rows) {
        gscreen* s = nullptr;
        EXPECT_EQ(r.answer, define("S", std::string("BOUNDS 0,0,9,9\n") + r.lines, &s)) << r.what;
        // The next row defines S again, so the tables must be empty by then.
        emptyStationTables();
    }
}

// The reach is half the line's width rounded up: widths 1 and 2 add one unit on each side, width 3
// adds two. For the figure 10,20,30,40 and width 3 that gives 8,18,32,42.
TEST_F(screenShapes, TheDrawnAreaGrowsByHowFarTheLineReaches)
{
    struct row {
        uint32_t width;
        const char* area;
    } rows[] = {{1, "9,19,31,41"}, {2, "9,19,31,41"}, {3, "8,18,32,42"}};
    for (const row& r : rows) {
        // The corners come in reverse order on purpose, right and bottom first; figure must hold
        // them sorted.
        gscreen& s = with("RECTANGLE\nBOUNDS 30,40,10,20\nLINE_STYLE SOLID, " + std::to_string(r.width) +
                          ", 00-00-00\nFILL_STYLE EMPTY\nEND\n");
        auto& rect = dynamic_cast<gindShapeRectangle&>(*s.indicators.at(0));
        EXPECT_EQ("10,20,30,40", text(rect.figure)) << "put in order";
        EXPECT_EQ(r.area, text(rect.bounds)) << r.width;
        emptyStationTables();
    }
}

// Right and bottom belong to the figure but not to the rectangle passed to the context, so
// 10,10,20,30 is drawn as 10,10,21,31. The percent sign in the text must come out unchanged.
TEST_F(screenShapes, DrawingInDefinitionOrder)
{
    gscreen& s = with("ELLIPSE\nBOUNDS 10,10,20,30\nLINE_STYLE DASHED, 1, 00-00-FF\nFILL_STYLE COLOR, 00-FF-00\nEND\n"
                      "RECTANGLE\nBOUNDS 0,0,5,5\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE EMPTY\n"
                      "USER_LEVEL SUPERVISOR\nEND\n"
                      "TEXT\nBOUNDS 40,40,90,50\nTEXT \"Niveau %\"\nSTYLE TIMES, NORMAL, 10, RIGHT, 00-00-00\nEND\n");
    recordingContext dc;
    {
        gdrawContext context(dc);
        s.drawIndicators(context);
    }
    EXPECT_EQ((strings{"ellipse 10,10,21,31", "drawText \"Niveau %\" 40,40,91,51 000852"}), shapesOf(dc.calls))
        << "the supervisor's rectangle is not drawn for nobody";

    // Level 3 is enough for SUPERVISOR, so the same screen now draws its rectangle too.
    localSecurityLevels().userLevel = 3;
    recordingContext all;
    {
        gdrawContext context(all);
        s.drawIndicators(context);
    }
    EXPECT_EQ(3u, shapesOf(all.calls).size());
    // Index 1 lies between the ellipse and the text, which proves the definition order.
    EXPECT_EQ("rectangle 0,0,6,6", shapesOf(all.calls)[1]);
}

TEST_F(screenShapes, RecordsRoundTrip)
{
    gscreen& s = with("ELLIPSE\nBOUNDS 10,10,20,30\nLINE_STYLE DASHED, 2, 00-00-FF\nFILL_STYLE PATTERN, 3, 00-00-00, FF-FF-FF\n"
                      "USER_LEVEL MASK\nEND\n"
                      "RECTANGLE\nBOUNDS 0,0,5,5\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE COLOR, 01-02-03\nEND\n"
                      "TEXT\nBOUNDS 40,40,90,50\nTEXT \"Niveau\"\nSTYLE TIMES, BOLD, 10, CENTER, 00-00-00\nEND\n");
    gmemoryStream out;
    s.transmitState(out);
    out.flush();
    gremoteStation remote;
    gscreen* copy = stationTables(remote).screens.defineElement(gstr("Vue"), stationTables(remote).forwardReferences);
    // The copy is set up in the remote station's own tables and tied to that station before it
    // reads its state.
    copy->setStation(&remote);
    gmemoryStream in;
    in.setBytes(out.bytes(), out.size());
    // A zero byte and the screen's name precede the state. Both must be consumed first, because
    // receiveState starts after them.
    ASSERT_EQ(0, in.readByte());
    gstr name;
    name.readFrom(in, gbadData::throws);
    copy->receiveState(in);
    // Bytes left over would mean that the reader and the writer disagree about the layout.
    EXPECT_EQ(in.size(), in.readPosition());
    ASSERT_EQ(3u, copy->indicators.size());
    auto& e = dynamic_cast<gindShapeEllipse&>(*copy->indicators[0]);
    EXPECT_EQ("10,10,20,30", text(e.figure));
    // A line of width 2 reaches one unit beyond the figure.
    EXPECT_EQ("9,9,21,31", text(e.bounds));
    EXPECT_EQ(5, e.userLevel.kind);
    EXPECT_EQ(3u, e.fill.index);
    auto& t = dynamic_cast<gindShapeText&>(*copy->indicators[2]);
    EXPECT_STREQ("Niveau", t.text.c_str());
    EXPECT_EQ(gtextAlignment::centre, t.style.alignment);

    // Sending the copy again covers the fields not checked one by one. The whole streams can be
    // compared because both screens are named Vue.
    gmemoryStream again;
    copy->transmitState(again);
    again.flush();
    EXPECT_EQ(std::vector<uint8_t>(out.bytes(), out.bytes() + out.size()),
              std::vector<uint8_t>(again.bytes(), again.bytes() + again.size()));
    // The remote station is a local object, so its screens are deleted while it still exists.
    stationTables(remote).screens.deleteAllEntries();
}
