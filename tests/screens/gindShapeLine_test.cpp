// The LINE indicator: its keywords, its area, its drawing and its record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "network/gremoteStation.h"
#include "screenFixture.h"
#include "screens/gdrawContext.h"
#include "screens/gindShapeLine.h"
#include "support/recordingContext.h"
#include "support/stationTablesDoor.h"

namespace {
using strings = std::vector<std::string>;

// Notes the pen each line ends with.
class penContext : public recordingContext {
public:
    // One copy for each lineTo, in drawing order. The pen is copied because the one selected in
    // the context may be changed or gone by the time the test looks.
    std::vector<gpenObject> pens;
    void lineTo(int32_t x, int32_t y) override
    {
        recordingContext::lineTo(x, y);
        pens.push_back(*pen);
    }
};

class lineTest : public screenTest {
protected:
    gindShapeLine& line(gscreen& s) { return dynamic_cast<gindShapeLine&>(*s.indicators.at(0)); }
};
}

TEST_F(lineTest, Keywords)
{
    struct row {
        const char* what;
        const char* lines;
        // The pairs of rows show that neither keyword can be left out and neither can be given
        // twice; POINTS takes exactly four numbers.
        int answer;
    } rows[] = {
        {"both", "POINTS 10, 20, 0, 5\nLINE_STYLE SOLID, 3, 00-00-00\nEND\nEND\n", setter::complete},
        {"POINTS without LINE_STYLE", "POINTS 10, 20, 0, 5\nEND\n", setter::incomplete},
        {"LINE_STYLE without POINTS", "LINE_STYLE SOLID, 3, 00-00-00\nEND\n", setter::incomplete},
        {"POINTS twice", "POINTS 10, 20, 0, 5\nPOINTS 1, 2, 3, 4\n", setter::givenTwice},
        {"LINE_STYLE twice", "LINE_STYLE SOLID, 3, 00-00-00\nLINE_STYLE SOLID, 3, 00-00-00\n", setter::givenTwice},
        {"three numbers", "POINTS 10, 20, 0\n", setter::badValue},
        {"five numbers", "POINTS 10, 20, 0, 5, 6\n", setter::badValue},
        {"a width of 0", "LINE_STYLE SOLID, 0, 00-00-00\n", setter::badValue},
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.answer, define("S", std::string("BOUNDS 0,0,99,99\nLINE\n") + r.lines)) << r.what;
        // Each row defines a screen of the same name, S, so the tables are emptied for the next
        // row to start on a new one.
        emptyStationTables();
    }
}

TEST_F(lineTest, TheAreaIsTheSegmentsBoxGrownByHowFarTheLineReachesAndTheSegmentIsDrawnAsWritten)
{
    gscreen& s = screen("Vue", "BOUNDS 0,0,99,99\nLINE\nPOINTS 10, 20, 0, 5\nLINE_STYLE DASHED, 3, FF-00-00\nEND\nEND\n");
    gindShapeLine& l = line(s);
    EXPECT_EQ("-2,3,12,22", text(l.bounds));
    penContext dc;
    {
        gdrawContext context(dc);
        l.draw(context);
    }
    // The context makes one more call after the line, so the last entry is left out and the two
    // before it are compared. The ends keep their written order, although the second lies above
    // and to the left of the first.
    EXPECT_EQ((strings{"moveTo 10,20", "lineTo 0,5"}), strings(dc.calls.end() - 3, dc.calls.end() - 1));
    ASSERT_EQ(1u, dc.pens.size());
    EXPECT_EQ(3, dc.pens[0].width);
}

TEST_F(lineTest, RecordsRoundTrip)
{
    gscreen& s = screen("Vue", "BOUNDS 0,0,99,99\nLINE\nPOINTS 10, 20, 0, 5\nLINE_STYLE DOTTED, 2, 01-02-03\n"
                               "USER_LEVEL SUPERVISOR\nEND\nEND\n");
    gmemoryStream out;
    s.transmitState(out);
    out.flush();
    const std::vector<uint8_t> good(out.bytes(), out.bytes() + out.size());
    gremoteStation remote;
    // Reads a screen record into an emptied table of the remote station: first the leading byte,
    // then the name, then the state. The next call deletes the screen this one returned, so a
    // reference to it must not be used after that.
    auto readBack = [&remote](const std::vector<uint8_t>& bytes) -> gscreen& {
        stationTables(remote).screens.deleteAllEntries();
        gscreen* copy = stationTables(remote).screens.defineElement(gstr("Vue"), stationTables(remote).forwardReferences);
        copy->setStation(&remote);
        gmemoryStream in;
        in.setBytes(bytes.data(), bytes.size());
        EXPECT_EQ(0, in.readByte());
        gstr name;
        name.readFrom(in, gbadData::throws);
        copy->receiveState(in);
        return *copy;
    };
    gscreen& copy = readBack(good);
    gindShapeLine& back = line(copy);
    EXPECT_EQ("10,20,0,5", text(back.points)) << "the positions as written";
    EXPECT_EQ("-1,4,11,21", text(back.bounds));
    gmemoryStream again;
    copy.transmitState(again);
    again.flush();
    // Comparing the bytes also covers the fields not checked by name above, such as the style, the
    // colour and the user level.
    EXPECT_EQ(good, std::vector<uint8_t>(again.bytes(), again.bytes() + again.size()));

    // The style byte 0: a line without a style.
    std::vector<uint8_t> bad = good;
    // Ten bytes follow the style: four of width, four of colour and one for each of the two ends.
    // The style is thus the eleventh byte from the end.
    const size_t styleByte = bad.size() - 2 - 4 - 4 - 1; // before the width, the colour and the two ends
    // Makes sure the offset still hits the style, which is 3 for DOTTED. If the record's layout
    // changed, the test would stop here instead of damaging some other field.
    ASSERT_EQ(3, bad[styleByte]);
    bad[styleByte] = 0;
    EXPECT_THROW(readBack(bad), fsocketError);
    // The copies have the remote station as theirs, so they are deleted while it still exists.
    // This also clears the screen left half read by the exception.
    stationTables(remote).screens.deleteAllEntries();
}
