// IMAGE blocks: their keywords, the Base64 picture entering the station's library, and the
// library the station's screens then use until the station is closed.
#include <gtest/gtest.h>

#include <string>

#include "base/gfileName.h"
#include "definition/gkeywordTokens.h"
#include "screenFixture.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gimageDefinition.h"
#include "screens/gimageTable.h"
#include "station/gstationSequence.h"

namespace {
// Codes three bytes as four characters and fills a short last group with equals signs. The bytes
// 07 01 make n = 0x070100, whose six-bit groups 1, 48 and 4 give BwE and one equals sign.
std::string base64(const std::string& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to uint8_t comes first because char may be signed: a byte such as 0xFF would
        // otherwise spread its sign over the whole group.
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            n |= static_cast<uint8_t>(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// A 10 by 10 picture: each row one run of index 20 (6 pixels) and one transparent run (4).
std::string tenByTen()
{
    // The second byte of a run is one less than its length: 0x05 stands for 6 pixels and 0x03 for
    // 4. Ten rows of two runs make 40 bytes, the SIZE the blocks below declare.
    std::string data;
    for (int y = 0; y < 10; ++y)
        data += std::string("\x14\x05\xFF\x03", 4);
    return data;
}

class imageBlockTest : public screenTest {
protected:
    gimageDefinition* image(const char* name) { return dynamic_cast<gimageDefinition*>(imageType.createObject(gstr(name))); }
    void runStep(const char* name)
    {
        // A name that matches no step runs nothing and reports nothing; the checks after the call
        // have to show that the step ran.
        for (const gstationCloseStep& step : stationDestroySteps())
            if (std::string(step.name) == name)
                step.run();
    }
};
}

TEST_F(imageBlockTest, ABase64PictureEntersTheLibrary)
{
    const std::string coded = base64(tenByTen());
    gimageDefinition* d = image("Pompe");
    ASSERT_NE(nullptr, d);
    // Split across two lines, the second with blanks and padding the decoder skips.
    EXPECT_EQ(setter::complete, feed(*d, "BOUNDS 10,10,0,0\nSIZE 40\nBITMAP " + coded.substr(0, 20) + "\nBITMAP  " +
                                             coded.substr(20) + " ==\nEND\n"));
    // Defined as Pompe and found as POMPE: the library's lookup ignores case.
    gbitmapEntry* entry = imageLibrary.find(gstr("POMPE"));
    ASSERT_NE(nullptr, entry);
    // BOUNDS were given with the larger corner first and still make a picture of 10 by 10.
    EXPECT_EQ(10, entry->width());
    EXPECT_EQ(10, entry->height());
    EXPECT_TRUE(entry->isDecoded());
    // The last coloured pixel of the last row, and then the first transparent one of the first
    // row, pin down where the runs change.
    EXPECT_EQ(pictureColour(20), entry->bitmaps.colour.at(5, 9));
    EXPECT_TRUE(entry->bitmaps.isTransparent(6, 0));
}

TEST_F(imageBlockTest, DataLongerThanSizeAreCutToSize)
{
    // The text decodes to 6 bytes, three runs of 2 pixels. Uncut, they would describe 6 pixels for
    // a picture that has 2.
    gimageDefinition* d = image("Court");
    // One row of 2 pixels: the first SIZE bytes are its one run; the rest is ignored.
    EXPECT_EQ(setter::complete,
              feed(*d, "BOUNDS 0,0,2,1\nSIZE 2\nBITMAP " + base64(std::string("\x07\x01\x07\x01\x07\x01", 6)) + "\nEND\n"));
    EXPECT_NE(nullptr, imageLibrary.find(gstr("Court")));
}

TEST_F(imageBlockTest, KeywordsAndIncompleteBlocks)
{
    struct row {
        const char* name;
        std::string lines;
        int answer;
    };
    const std::string line = "BITMAP " + base64(tenByTen()) + "\n";
    // A run takes two bytes and covers at least one pixel, so 2 by 2 pixels need at most 8 bytes
    // and SIZE 9 is refused. Bounds of 10 by 9 hold 90 pixels, while the data describe 100.
    const row rows[] = {
        {"noSize", "BOUNDS 0,0,10,10\n" + line + "END\n", setter::incomplete},
        {"sizeWithoutBitmapLines", "BOUNDS 0,0,10,10\nSIZE 40\nEND\n", setter::incomplete},
        {"bitmapShorterThanSize", "BOUNDS 0,0,10,10\nSIZE 42\n" + line + "END\n", setter::incomplete},
        {"dataThatDoNotDecode", "BOUNDS 0,0,10,9\nSIZE 40\n" + line + "END\n", setter::incomplete},
        {"sizeAboveTwiceThePixels", "BOUNDS 0,0,2,2\nSIZE 9\n" + line + "END\n", setter::incomplete},
        {"noBounds", "SIZE 40\n" + line + "END\n", setter::incomplete},
        {"boundsTwice", "BOUNDS 0,0,10,10\nBOUNDS 0,0,10,10\n", setter::givenTwice},
        {"boundsOfThreeNumbers", "BOUNDS 0,0,10\n", setter::badValue},
        {"boundsWithMore", "BOUNDS 0,0,10,10,4\n", setter::badValue},
        {"sizeTwice", "SIZE 40\nSIZE 40\n", setter::givenTwice},
        {"sizeZero", "SIZE 0\n", setter::badValue},
        {"sizeNotANumber", "SIZE beaucoup\n", setter::badValue},
    };
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new name for each row, because the definitions made by earlier rows are still in the
        // table.
        gimageDefinition* d = image(("Image" + std::to_string(++n)).c_str());
        EXPECT_EQ(r.answer, feed(*d, r.lines));
        // However the block fails, nothing may have been entered in the library.
        EXPECT_EQ(0, d->entered);
    }
}

TEST_F(imageBlockTest, TheStationsPicturesServeItsScreensUntilItCloses)
{
    // A library file that also has a picture named Pompe, in another colour.
    std::string file = std::string("\0\0\0\0\0\x01\0\x01\0\0\0\x02\x05\0", 14) + "Pompe" + std::string(1, '\0') +
                       std::string("\0\0\0\0\0\x01\0\x01\0\0\0\x02\x09\0", 14);
    // Both sources now have a picture named Pompe. Their widths tell them apart: 10 for the
    // station's, 1 for the file's.
    setImageLibraryPath(gfileName(gstr(env.dir().write("autres.uil", file).c_str())));

    gimageDefinition* d = image("Pompe");
    ASSERT_EQ(setter::complete, feed(*d, "BOUNDS 0,0,10,10\nSIZE 40\nBITMAP " + base64(tenByTen()) + "\nEND\n"));
    // Releasing the definitions empties their table but leaves the pictures in the library, which
    // from here on counts as the station's and has the built-in default picture.
    releaseImageDefinitions();
    EXPECT_EQ(0, imageTable.countEntries());
    EXPECT_TRUE(imageLibrary.holdsStationImages());
    EXPECT_EQ(gbitmapEntry::builtIn, imageLibrary.defaultPicture()->dataOffset);
    gbitmapEntry* pump = imageLibrary.getBitmap(gstr("Pompe"));
    EXPECT_EQ(10, pump->width());
    imageLibrary.reload(); // the station's pictures stay
    // The same pointer as before: reload neither replaced the entry nor brought in the file's
    // picture.
    EXPECT_EQ(pump, imageLibrary.getBitmap(gstr("pompe")));

    // Emptying also drops the mark that the pictures are the station's; while it is set, the
    // library file is not used.
    runStep("emptyImageLibrary");
    EXPECT_EQ(0, imageLibrary.count());
    EXPECT_FALSE(imageLibrary.holdsStationImages());
    // The next request reads the file again.
    EXPECT_EQ(1, imageLibrary.getBitmap(gstr("Pompe"))->width());
}

TEST_F(imageBlockTest, AStationWithoutPicturesKeepsTheLibraryFile)
{
    // Releasing when no IMAGE block was given must not switch the library over to station
    // pictures, nor give it a default one.
    releaseImageDefinitions();
    EXPECT_FALSE(imageLibrary.holdsStationImages());
    EXPECT_EQ(nullptr, imageLibrary.defaultPicture());
}
