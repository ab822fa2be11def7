// The 3D_RECT indicator: its keywords, the frame it asks of the drawing context and its record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "remoteScreenFixture.h"
#include "screens/gdrawContext.h"
#include "screens/gind3DRect.h"
#include "support/recordingContext.h"

namespace {
using strings = std::vector<std::string>;
using bytes = std::vector<uint8_t>;

// The context ends before the calls are returned, so that whatever it puts back at its end is
// recorded too.
strings calls(gindObject& indicator)
{
    recordingContext dc;
    {
        gdrawContext context(dc);
        indicator.draw(context);
    }
    return dc.calls;
}

class frameTest : public remoteScreenTest {
protected:
    // Both at and the reference cast throw, so a missing indicator or one of another class fails
    // the test instead of being read wrongly.
    gind3DRect& frame(gscreen& s, size_t i = 0) { return dynamic_cast<gind3DRect&>(*s.indicators.at(i)); }
};
}

TEST_F(frameTest, Keywords)
{
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"complete", "BOUNDS 0,0,10,10\nTYPE SUNKEN2\nEND\n", setter::complete},
        {"with a user level", "BOUNDS 0,0,10,10\nTYPE DIALOG\nUSER_LEVEL OPERATOR\nEND\n", setter::complete},
        {"no TYPE", "BOUNDS 0,0,10,10\nEND\n", setter::incomplete},
        {"no BOUNDS", "TYPE RAISED\nEND\n", setter::incomplete},
        {"BOUNDS twice", "BOUNDS 0,0,10,10\nBOUNDS 0,0,10,10\n", setter::givenTwice},
        {"TYPE twice", "TYPE RAISED\nTYPE SUNKEN\n", setter::givenTwice},
        {"a word of another keyword", "TYPE BARS\n", setter::badValue},
        {"two words", "TYPE RAISED, SUNKEN\n", setter::badValue},
        {"no word", "TYPE\n", setter::badValue},
    };
    for (const row& r : rows) {
        // The lines are placed inside a screen block, whose own END is the last one added here.
        EXPECT_EQ(r.answer, define("S", std::string("BOUNDS 0,0,99,99\n3D_RECT\n") + r.lines + "END\n")) << r.what;
        // Every row defines a screen named S again, so the tables have to be empty first.
        emptyStationTables();
    }
}

TEST_F(frameTest, EachTypeDrawsItsFrameWithinTheNormalisedBounds)
{
    // The inverted BOUNDS 40,30,10,5 cover 10,5 to 41,31 exclusive. A panel is filled in the
    // dialog face (system colour 15) or the window colour (5) behind an empty opaque text.
    const std::string face = "setBackgroundColour 00000F", window = "setBackgroundColour 000005";
    // The panel is filled by the opaque background of an empty text, so the background colour must
    // be set before it and put back after.
    const std::string fill = "extTextOut 10,5 2 10,5,41,31 \"\"", back = "setBackgroundColour FFFFFF";
    // The lines lie about the middle of the exclusive bounds, one pixel to either side: (5 + 31) /
    // 2 = 18 gives 17 to 19 for HLINE, and (10 + 41) / 2 = 25 gives 24 to 26 for VLINE.
    struct row {
        const char* word;
        strings expected;
    } rows[] = {
        {"HLINE", {"drawEdge 10,17,41,19 2 00000F"}},
        {"VLINE", {"drawEdge 24,5,26,31 2 00000F"}},
        {"RECTANGLE", {"drawEdge 10,5,41,31 6 00000F"}},
        {"RAISED", {face, fill, back, "drawEdge 10,5,41,31 4 00000F"}},
        {"SUNKEN", {face, fill, back, "drawEdge 10,5,41,31 2 00000F"}},
        {"SUNKEN2", {face, fill, back, "drawEdge 10,5,41,31 10 00000F"}},
        {"SUNKEN3", {window, fill, back, "drawEdge 10,5,41,31 10 00000F"}},
        {"WINDOW", {window, fill, back}},
        {"DIALOG", {face, fill, back}},
    };
    for (const row& r : rows) {
        gscreen& s = screen("Vue", std::string("BOUNDS 0,0,99,99\n3D_RECT\nBOUNDS 40,30,10,5\nTYPE ") + r.word + "\nEND\nEND\n");
        EXPECT_EQ("10,5,40,30", text(frame(s).bounds)) << r.word;
        // Keeps only the calls that make up the frame, so the comparison does not depend on other
        // selections or restores.
        strings drawn;
        for (const std::string& call : calls(frame(s)))
            if (call.rfind("drawEdge", 0) == 0 || call.rfind("extTextOut", 0) == 0 || call.rfind("setBackgroundColour", 0) == 0)
                drawn.push_back(call);
        EXPECT_EQ(r.expected, drawn) << r.word;
        emptyStationTables();
    }
}

TEST_F(frameTest, RecordsGoToNewPeersOnlyAndRoundTrip)
{
    gscreen& s = screen("Vue", "BOUNDS 0,0,199,199\n3D_RECT\nBOUNDS 40,30,10,5\nTYPE SUNKEN3\nUSER_LEVEL SUPERVISOR\nEND\n"
                               "3D_RECT\nBOUNDS 0,0,100,1\nTYPE HLINE\nEND\nEND\n");
    // Vid has as many letters as Vue, so both records are equally long up to the point where the
    // indicators begin.
    gscreen& empty = screen("Vid", "BOUNDS 0,0,199,199\nEND\n");
    // The record of a screen without indicators ends in two bytes that close its lists. Taking
    // them off gives the offset of the first indicator in the other screen's record.
    const size_t start = written(empty, 601).size() - 2;
    // For an older peer both frames are left out altogether, so the record is as long as that of
    // the empty screen.
    EXPECT_EQ(start + 2, written(s, 599).size()) << "no 3D_RECT below 600";
    for (int32_t version : {600, 601}) {
        SCOPED_TRACE(version);
        const bytes out = written(s, version);
        gscreen& copy = receivedRecord(out, version);
        ASSERT_EQ(2u, copy.indicators.size());
        EXPECT_EQ(gdrawContext::sunken3, frame(copy, 0).type);
        // The corners travel already normalised, not as the 40,30,10,5 of the definition.
        EXPECT_EQ("10,5,40,30", text(frame(copy, 0).frame));
        EXPECT_EQ(gdrawContext::hline, frame(copy, 1).type);
        const bytes again = written(copy, version);
        // The copy is called Recu, one letter longer than Vue, so its bytes after the name start
        // at 9 instead of 8. From there on the two records must agree byte for byte.
        EXPECT_EQ(bytes(out.begin() + 8, out.end()), bytes(again.begin() + 9, again.end())) << "Vue, then Recu";
    }
    const bytes good = written(s, 601);
    ASSERT_EQ(gind3DRect::recordTag, good.at(start));
    const size_t typeAt = start + 1 + 16 + 1 + 16; // after the tag, the common part and BOUNDS
    // The drawing context draws nothing for types 0 and 10, and the reader refuses them rather
    // than keep a frame that cannot be seen.
    for (uint8_t type : {uint8_t{0}, uint8_t{10}}) {
        bytes bad = good;
        bad.at(typeAt) = type;
        EXPECT_THROW(receivedRecord(bad, 601), fsocketError) << int(type);
    }
    // The bytes are the good ones; only the version given to the reader makes the tag
    // unacceptable.
    EXPECT_THROW(receivedRecord(good, 599), fsocketError) << "a stream that cannot hold a 3D_RECT";
}
