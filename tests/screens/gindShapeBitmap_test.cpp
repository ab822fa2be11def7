// Pictures on screens: the BITMAP indicator (keywords, place, record, reload with the library)
// and the picture states of BISTATE_IND and MULTISTATE_IND.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gbyteStream.h"
#include "base/gfileName.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregisterBistateSupplement.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gdrawContext.h"
#include "screens/gindBistateObject.h"
#include "screens/gindImageInfo.h"
#include "screens/gindShapeBitmap.h"
#include "screens/gshapeBitmap.h"
#include "screenFixture.h"
#include "support/recordingContext.h"

namespace {
// Gives the low 16 bits of v with the high byte first, so 258 becomes the bytes 1 and 2. The masks
// drop whatever does not fit in 16 bits.
std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)}; }

// A file record of a w by h picture of one colour, hot spot (hx, hy).
std::string record(int hx, int hy, int w, int h, uint8_t value)
{
    // Each row is one pair of bytes, the colour value and the width less one. An 8 by 6 picture of
    // value 20 is the pair 20, 7 written six times, 12 bytes in all. A width above 256 would no
    // longer fit the second byte.
    std::string data;
    for (int y = 0; y < h; ++y) {
        data.push_back(static_cast<char>(value));
        data.push_back(static_cast<char>(w - 1));
    }
    const uint32_t n = static_cast<uint32_t>(data.size());
    // The data length takes four bytes, high half first, so the header is always twelve bytes: hot
    // spot, size and length. The record of the 8 by 6 picture is then 24 bytes long.
    return be16(hx) + be16(hy) + be16(w) + be16(h) + be16(static_cast<int>(n >> 16)) + be16(static_cast<int>(n & 0xffff)) + data;
}

// The zero byte that ends the name is built with an explicit length. The literal "\0" would
// convert to an empty string and the name would run into the record.
std::string named(const std::string& name, const std::string& rec) { return name + std::string(1, '\0') + rec; }

// Draws the indicator once and returns every call the device context received, in order. The inner
// block ends the gdrawContext first, so that whatever it does on the way out is recorded before
// the calls are returned.
std::vector<std::string> blits(gindObject& indicator)
{
    recordingContext dc;
    {
        gdrawContext context(dc);
        indicator.draw(context);
    }
    return dc.calls;
}

class pictureTest : public screenTest {
protected:
    // Writes the content under the same file name each time and points the image library at it. A
    // second call in one test therefore stands for a library file that was changed on disk.
    void library(const std::string& content)
    {
        setImageLibraryPath(gfileName(gstr(env.dir().write("images.uil", content).c_str())));
    }
    // The cast is to a reference, so an indicator of another class throws instead of giving a null
    // pointer. An index past the end throws too.
    gindShapeBitmap& bitmap(gscreen& s, size_t i = 0) { return dynamic_cast<gindShapeBitmap&>(*s.indicators.at(i)); }
};
}

TEST_F(pictureTest, BitmapKeywords)
{
    struct row {
        const char* name;
        const char* lines;
        int answer;
    };
    // In the complete rows the first END closes the BITMAP and the second the screen. The refused
    // rows stop at the line that must be refused, and the incomplete ones at the END that finds a
    // keyword missing.
    const row rows[] = {
        {"blankAfterTheComma", "POSITION 560, 20\nIMAGE Pompe\nEND\nEND\n", setter::complete},
        {"blanksEverywhere", "POSITION  -5 ,  7 \nIMAGE \"Pompe 2\"\nEND\nEND\n", setter::complete},
        {"oneNumber", "POSITION 10\n", setter::badValue},
        {"threeNumbers", "POSITION 1,2,3\n", setter::badValue},
        {"xThatStandsForNotGiven", "POSITION 2147483647,0\n", setter::badValue},
        {"positionTwice", "POSITION 1,2\nPOSITION 1,2\n", setter::givenTwice},
        {"emptyImage", "IMAGE \"\"\n", setter::badValue},
        {"imageTwice", "IMAGE A\nIMAGE B\n", setter::givenTwice},
        {"noPosition", "IMAGE Pompe\nEND\n", setter::incomplete},
        {"noImage", "POSITION 1,2\nEND\n", setter::incomplete},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gscreen* s = nullptr;
        EXPECT_EQ(r.answer, define(r.name, std::string("BOUNDS 0,0,99,99\nBITMAP\n") + r.lines, &s));
    }
}

TEST_F(pictureTest, BitmapDrawsItsPictureAtItsPlaceAndTravels)
{
    // The record without a name comes first and is the file's default picture; named pictures
    // follow it. Pompe is 8 by 6 with its hot spot at (4, 3).
    library(record(0, 0, 1, 1, 1) + named("Pompe", record(4, 3, 8, 6, 20)));
    // The screen writes the name in lower case while the file has a capital, so this also checks
    // that the case of a name does not matter.
    gscreen& s = screen("Vue", "BOUNDS 0,0,99,99\nBITMAP\nIMAGE pompe\nPOSITION 50, 20\nEND\nEND\n");
    s.reloadImages();
    gindShapeBitmap& b = bitmap(s);
    // POSITION is where the hot spot goes: 50 - 4 = 46 and 20 - 3 = 17 give the corner, and adding
    // the size 8 by 6 gives 54 and 23.
    EXPECT_EQ("46,17,54,23", text(b.bounds));
    EXPECT_EQ(std::vector<std::string>{"bitBlt 46,17 8x6 from 0,0 copy"}, blits(b));

    gmemoryStream out;
    b.transmitState(out);
    out.flush();
    gmemoryStream in;
    in.setBytes(out.bytes(), out.size());
    // The tag is read here because receiveState starts after it; a reader needs the tag first to
    // know which class to make.
    EXPECT_EQ(gindShapeBitmap::recordTag, in.readByte());
    gindShapeBitmap back(s);
    back.receiveState(in);
    EXPECT_EQ(50, back.x);
    EXPECT_EQ(20, back.y);
    EXPECT_STREQ("pompe", back.imageName.c_str());
    // The picture is compared as a pointer: the copy found the same library picture by the name it
    // received.
    EXPECT_EQ(b.picture, back.picture);
    // The copy must use up the whole record. A byte left over would be taken for the start of
    // whatever follows on the link.
    EXPECT_EQ(out.size(), in.readPosition());
}

TEST_F(pictureTest, AnUnknownNameDrawsTheDefaultPictureWithItsMask)
{
    // This test writes no library file, so the picture drawn is one that needs no file. It is 24
    // by 25 with its hot spot in the corner, which puts the bounds at 10 + 24 = 34 and 10 + 25 =
    // 35.
    gscreen& s = screen("Vue", "BOUNDS 0,0,99,99\nBITMAP\nIMAGE Inconnue\nPOSITION 10,10\nEND\nEND\n");
    s.reloadImages();
    EXPECT_EQ("10,10,34,35", text(bitmap(s).bounds));
    // A masked picture takes two copies in this order: "and" clears the picture's shape on the
    // screen, then "invert" puts the colours into the cleared pixels and leaves the surroundings
    // as they were.
    EXPECT_EQ((std::vector<std::string>{"bitBlt 10,10 24x25 from 0,0 and", "bitBlt 10,10 24x25 from 0,0 invert"}),
              blits(bitmap(s)));
}

TEST_F(pictureTest, ReloadReadsTheFileAgainAndRedrawsEachBitmapsOldAndNewArea)
{
    library(record(0, 0, 1, 1, 1) + named("Pompe", record(0, 0, 4, 4, 20)));
    gscreen& s = screen("Vue", "BOUNDS 10,10,199,199\nBITMAP\nIMAGE Pompe\nPOSITION 50,50\nEND\nEND\n");
    s.reloadImages();
    EXPECT_TRUE(imageLibrary.isFileOpen()) << "the first picture was asked for after the station opened";
    recordingScreenWindow view(7);
    // The window is attached only after the first load, so view.calls holds nothing but what the
    // reload below causes.
    s.attachWindow(&view, 0, 0);
    // The name's case, the hot spot, the size and the colour all change at once, so a picture kept
    // from the first reading cannot pass the checks below.
    library(record(0, 0, 1, 1, 1) + named("POMPE", record(2, 2, 10, 8, 30)));
    imageLibrary.reload();
    EXPECT_FALSE(imageLibrary.isFileOpen());
    EXPECT_EQ("48,48,58,56", text(bitmap(s).bounds));
    EXPECT_EQ(pictureColour(30), bitmap(s).picture->bitmaps.colour.at(0, 0));
    // Redraw areas count from the screen's corner (10, 10) and reach one further than the bounds.
    // The old area 50,50,54,54 becomes 40,40,45,45 and the new one 48,48,58,56 becomes
    // 38,38,49,47. Without the old area, remains of the former picture would stay on the window.
    EXPECT_EQ((std::vector<std::string>{"redraw 40,40,45,45", "redraw 38,38,49,47"}), view.calls);
    // The view is a local variable, so the screen must let go of its address before the test ends.
    s.detachWindow();
}

TEST_F(pictureTest, APictureStateDrawsTheStatesPictureAtThePosition)
{
    library(record(0, 0, 1, 1, 1) + named("Marche", record(0, 0, 4, 4, 20)) + named("Defaut", record(1, 1, 6, 6, 3)));
    gregister& reg = alarmRegister("P");
    gscreen& s =
        screen("Vue", "BOUNDS 0,0,99,99\nBISTATE_IND BITMAP\nPOSITION 30, 40\nREGISTER P\n"
                      "OFF_STATE\nIMAGE Marche\nEND\nON_STATE\nIMAGE Defaut\nEND\nERROR_STATE\nIMAGE Absente\nEND\nEND\nEND\n");
    s.reloadImages();
    auto& i = dynamic_cast<gindBistateObject&>(*s.indicators.at(0));
    // Marche covers 30,40,34,44, Defaut with its hot spot (1, 1) covers 29,39,35,45, and the 1 by
    // 1 default lies inside both. The area must hold any state's picture, since the state changes
    // without the bounds being set again.
    EXPECT_EQ("29,39,35,45", text(i.bounds)) << "the union of the pictures";
    EXPECT_EQ(std::vector<std::string>{"bitBlt 30,40 1x1 from 0,0 copy"}, blits(i))
        << "no value yet: the error state's unknown picture is the file's default";
    reg.getBistateSupplement()->setState(0, 1, 0);
    EXPECT_EQ(std::vector<std::string>{"bitBlt 30,40 4x4 from 0,0 copy"}, blits(i));
    reg.getBistateSupplement()->setState(1, 1, 0);
    EXPECT_EQ(std::vector<std::string>{"bitBlt 29,39 6x6 from 0,0 copy"}, blits(i));

    // On the link the unknown picture is sent as the default's (null) name.
    gmemoryStream out;
    i.drawings[gindBistateObject::errorDrawing]->writeTo(out);
    out.flush();
    gmemoryStream in;
    in.setBytes(out.bytes(), out.size());
    gstr name;
    // The name is the first field of the state's record, so it can be read without the rest.
    name.readFrom(in, gbadData::throws);
    EXPECT_TRUE(name.isNull());
}

TEST_F(pictureTest, PictureShapeKeywordsAndRecord)
{
    alarmRegister("P");
    EXPECT_EQ(setter::badValue, define("A", "BOUNDS 0,0,99,99\nBISTATE_IND BITMAP\nPOSITION 10\n"));
    EXPECT_EQ(setter::givenTwice, define("B", "BOUNDS 0,0,99,99\nBISTATE_IND BITMAP\nPOSITION 1,2\nPOSITION 1,2\n"));
    EXPECT_EQ(setter::badValue,
              define("C", "BOUNDS 0,0,99,99\nBISTATE_IND BITMAP\nPOSITION 1,2\nREGISTER P\nON_STATE\nIMAGE \"\"\n"));
    EXPECT_EQ(setter::incomplete, define("D", "BOUNDS 0,0,99,99\nBISTATE_IND BITMAP\nPOSITION 1,2\nREGISTER P\nON_STATE\nEND\n"));
    // The state itself ends well here. The answer comes from the indicator's END, which finds no
    // POSITION.
    EXPECT_EQ(setter::incomplete, define("E", "BOUNDS 0,0,99,99\nBISTATE_IND BITMAP\nREGISTER P\nON_STATE\nIMAGE X\nEND\nEND\n"));

    gshapeBitmap shape;
    ASSERT_EQ(setter::accepted, shape.setAttribute(kwPOSITION, gstr("-3, 9")));
    gmemoryStream out;
    shape.writeTo(out);
    out.flush();
    gmemoryStream in;
    in.setBytes(out.bytes(), out.size());
    // The type byte is read here, then createShapeForType makes the class it names and readFrom
    // takes the rest.
    EXPECT_EQ(gshapeBitmap::type, in.readByte());
    auto back = createShapeForType(gshapeBitmap::type);
    ASSERT_NE(nullptr, back);
    back->readFrom(in);
    EXPECT_EQ(-3, dynamic_cast<gshapeBitmap&>(*back).x);
    EXPECT_EQ(9, dynamic_cast<gshapeBitmap&>(*back).y);
}
