// The image library: the library file read lazily, its invalid forms, names without case, the
// stored path, and the stream form of the link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gfileName.h"
#include "base/gregistryKey.h"
#include "platform/registry.h"
#include "screens/gbitmapHashtable.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

namespace {
// High byte first, whatever the machine's own order. Only the low 16 bits are kept, so 258 gives
// the bytes 1 and 2.
std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)}; }
std::string be32(uint32_t v) { return be16(static_cast<int>(v >> 16)) + be16(static_cast<int>(v & 0xffff)); }

// A width by height picture of one colour index, with its hot spot, as a file record.
std::string record(int hotX, int hotY, int w, int h, uint8_t value)
{
    // Rows are written as pairs of bytes, a colour and a run length less one, and no run passes
    // the end of its row. A row of 300 pixels gives two pairs, with length bytes 255 (256 pixels)
    // and 43 (44 pixels).
    std::string data;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 256) {
            data.push_back(static_cast<char>(value));
            data.push_back(static_cast<char>(std::min(256, w - x) - 1));
        }
    // The header takes 12 bytes: four 16-bit fields, then the 32-bit length of the data that
    // follow. A 2 by 1 picture has one pair of data, so its record is 14 bytes long; the byte
    // positions expected further down rest on this.
    return be16(hotX) + be16(hotY) + be16(w) + be16(h) + be32(static_cast<uint32_t>(data.size())) + data;
}

// The zero byte ends the name. The first record of a file is written without this prefix, and that
// is what makes it the default picture.
std::string named(const std::string& name, const std::string& rec) { return name + std::string(1, '\0') + rec; }

class gbitmapHashtableTest : public ::testing::Test {
protected:
    // Declared before the library, so destroyed after it: the library is gone before the directory
    // that holds its file.
    tempDir dir;
    gbitmapHashtable library;

    void useFile(const std::string& content)
    {
        // The path is kept outside the library object, so it must be set before openFile, which
        // takes no path of its own.
        setImageLibraryPath(gfileName(gstr(dir.write("pompe.morvik-images", content).c_str())));
    }
    // The path outlives the fixture; left set, it would make the next test open a file where it
    // expects none.
    void TearDown() override { clearImageLibraryPath(); }
};
}

TEST_F(gbitmapHashtableTest, HeadersAreReadAtOpenAndPicturesDecodedOnFirstUse)
{
    // The default comes first, then the named pictures. They get different sizes and colours so
    // that one cannot pass for another.
    useFile(record(0, 0, 2, 2, 9) + named("Pompe", record(4, 3, 8, 6, 20)) + named("Vanne", record(0, 0, 3, 3, 30)));
    ASSERT_EQ(1, library.openFile(0));
    EXPECT_TRUE(library.isFileOpen());
    EXPECT_EQ(2, library.count());
    gbitmapEntry* pump = library.find(gstr("Pompe"));
    ASSERT_NE(nullptr, pump);
    // dataOffset is also the state of the entry: a value above builtIn is a position in the file,
    // while noPixels, decoded and builtIn are marks.
    EXPECT_GT(pump->dataOffset, gbitmapEntry::builtIn); // still in the file
    // The hot spot becomes the origin: with 4,3 in an 8 by 6 picture, left and top are -4 and -3,
    // right and bottom 8-4=4 and 6-3=3.
    EXPECT_EQ(grectangle(-4, -3, 4, 3), pump->bounds);
    // The default is the exception to lazy decoding: it is the fallback for the others, so it must
    // be ready as soon as the file is open.
    EXPECT_EQ(gbitmapEntry::decoded, library.defaultPicture()->dataOffset);

    // The same entry is decoded in place, so the pointer taken from find before the call sees the
    // change.
    EXPECT_EQ(pump, library.getBitmap(gstr("POMPE")));
    EXPECT_TRUE(pump->isDecoded());
    // Column 7, row 5 is the last pixel of the 8 by 6 picture, so the runs must have filled it to
    // the end.
    EXPECT_EQ(pictureColour(20), pump->bitmaps.colour.at(7, 5));
    EXPECT_EQ(library.defaultPicture(), library.getBitmap(gstr("inconnue")));
    EXPECT_EQ(2, library.countLoadedImages()); // the default and the one decoded

    // Once the file is closed, a picture never decoded is drawn as the default.
    library.closeFile();
    // Pompe was decoded while the file was open and needs it no more; the data of Vanne were never
    // fetched.
    EXPECT_EQ(pump, library.getBitmap(gstr("pompe")));
    EXPECT_EQ(library.defaultPicture(), library.getBitmap(gstr("Vanne")));
}

TEST_F(gbitmapHashtableTest, WithoutAPathTheBuiltInDefaultIsUsed)
{
    // Having no path is not an error: the result is 1 even with the argument that lets errors be
    // shown.
    ASSERT_EQ(1, library.openFile(1));
    const gbitmapEntry* d = library.defaultPicture();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(gbitmapEntry::builtIn, d->dataOffset);
    EXPECT_EQ(24, d->width());
    EXPECT_EQ(25, d->height());
    EXPECT_EQ(d, library.getBitmap(gstr("Pompe")));
}

TEST_F(gbitmapHashtableTest, AFileThatDoesNotOpenGivesTheBuiltInDefaultAndZero)
{
    setImageLibraryPath(gfileName(gstr(dir.file("absent.uil").c_str())));
    // A file that cannot be opened gives 0 even with errors not shown, unlike one that opens but
    // has invalid content, which gives 1 with the same argument.
    EXPECT_EQ(0, library.openFile(0));
    EXPECT_EQ(gbitmapEntry::builtIn, library.defaultPicture()->dataOffset);
    EXPECT_FALSE(library.isFileOpen());
}

TEST_F(gbitmapHashtableTest, OpeningTwiceIsABrokenRule)
{
    useFile(record(0, 0, 1, 1, 1));
    ASSERT_EQ(1, library.openFile(0));
    // The first call left the file open, and openFile does not close it by itself: closeFile has
    // to come between two successful openings.
    EXPECT_THROW(library.openFile(0), std::exception);
}

TEST_F(gbitmapHashtableTest, InvalidFilesLeaveOnlyTheBuiltInDefault)
{
    // This record is 14 bytes, so the first named item starts at byte 14. Named "A" it takes
    // 2+14=16 bytes and the next starts at 30; named "Pompe" it takes 6+14=20 and the next starts
    // at 34.
    const std::string good = record(0, 0, 2, 1, 3);
    // The run covers the two pixels exactly and the length is within bounds, so it is the colour
    // byte 0xE0 that cannot be decoded.
    const std::string badPixels = be16(0) + be16(0) + be16(2) + be16(1) + be32(2) + std::string("\xE0\x01", 2);
    // Two pixels allow at most four bytes of data. Nothing follows this header either, yet the
    // expected message is the one about the bounds: they are checked before the end of the file.
    const std::string hugeLength = be16(0) + be16(0) + be16(2) + be16(1) + be32(0x7fffffff);
    // Each is journaled with the picture, the byte where its record starts and why (UTF-8 here).
    struct row {
        const char* name;
        std::string content;
        const char* why;
    };
    // The good default at the head of most rows puts the fault in a named item, which shows that
    // one bad item refuses the whole file. The no-break spaces are part of the expected text.
    const row rows[] = {
        {"duplicateNames", good + named("A", good) + named("A", good),
         "image «\u00a0A\u00a0», octet 30\u00a0: nom déjà donné (sans égard aux majuscules)"},
        {"namesDifferingOnlyInCase", good + named("Pompe", good) + named("POMPE", good),
         "image «\u00a0POMPE\u00a0», octet 34\u00a0: nom déjà donné (sans égard aux majuscules)"},
        {"emptyName", good + named("", good), "image, octet 14\u00a0: nom vide"},
        {"truncatedHeader", good + named("A", good.substr(0, 7)),
         "image «\u00a0A\u00a0», octet 14\u00a0: en-tête coupé par la fin du fichier"},
        {"partialNameAtTheEnd", good + named("A", good) + "Vann",
         "image «\u00a0Vann\u00a0», octet 30\u00a0: nom coupé par la fin du fichier"},
        {"dataRunningPastTheEnd", good + named("A", good.substr(0, good.size() - 1)),
         "image «\u00a0A\u00a0», octet 14\u00a0: données au-delà de la fin du fichier"},
        {"defaultThatDoesNotDecode", badPixels + named("A", good), "image par défaut, octet 0\u00a0: données illisibles"},
        {"lengthAboveTheBound", hugeLength,
         "image par défaut, octet 0\u00a0: taille ou longueur de données au-delà des limites (au plus 32767 pixels de "
         "côté et 16777216 pixels en tout, deux octets de données par pixel)"},
        {"emptyFile", "", "image par défaut, octet 0\u00a0: fichier vide"},
    };
    // Must be the file name useFile writes, since the journal line quotes the full path.
    const std::string path = dir.file("pompe.morvik-images");
    testJournal journal;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The journal grows from row to row; comparing with the size before the opening proves
        // that each file adds exactly one line.
        const size_t before = journal.lines().size();
        useFile(r.content);
        // One library serves all the rows. That works because a refused file is not kept open, so
        // the next openFile does not break the rule against opening twice.
        EXPECT_EQ(1, library.openFile(0));
        // Items read before the fault are dropped too: in the first row a valid "A" precedes its
        // duplicate, and the count is still 0.
        EXPECT_EQ(0, library.count());
        EXPECT_FALSE(library.isFileOpen());
        EXPECT_EQ(gbitmapEntry::builtIn, library.defaultPicture()->dataOffset);
        const std::vector<std::string> lines = journal.lines();
        ASSERT_EQ(before + 1, lines.size());
        // The line has a prefix ending in " - "; the first such mark is looked for, so a hyphen in
        // the path does no harm.
        EXPECT_EQ("Collection d'images invalide\u00a0: " + path + " (" + r.why + ")",
                  lines.back().substr(lines.back().find(" - ") + 3));
    }
}

TEST_F(gbitmapHashtableTest, AnInvalidFileIsReportedOnlyWhenErrorsAreShown)
{
    scriptedAnswers answers;
    useFile(record(0, 0, 1, 1, 1) + named("", record(0, 0, 1, 1, 1)));
    EXPECT_EQ(1, library.openFile(0));
    EXPECT_TRUE(answers.questions().empty());
    // The answer is queued before the call that asks. Cancel turns the result into 0, while ok
    // accepts the built-in default and gives 1.
    answers.answer(messageAnswer::cancel);
    EXPECT_EQ(0, library.openFile(1));
    ASSERT_EQ(1u, answers.questions().size());
    // The message holds the no-break space as the single byte 0xA0, where the journal has it in
    // UTF-8.
    EXPECT_NE(std::string::npos, answers.questions()[0].text.find("n'est pas une collection d'images M.O.R.V.I.K. valide.\n\n"
                                                                  "image, octet 14\xa0: nom vide"));
    answers.answer(messageAnswer::ok);
    EXPECT_EQ(1, library.openFile(1));
}

TEST_F(gbitmapHashtableTest, APictureWhoseDataDoNotDecodeIsDrawnAsTheDefault)
{
    // The length byte 5 means a run of 6 pixels in a row of 2. The header itself is valid, so the
    // fault stays hidden until the picture is decoded.
    const std::string bad = be16(0) + be16(0) + be16(2) + be16(1) + be32(2) + std::string("\x05\x05", 2);
    useFile(record(0, 0, 1, 1, 1) + named("Casse", bad));
    ASSERT_EQ(1, library.openFile(0));
    EXPECT_EQ(library.defaultPicture(), library.getBitmap(gstr("Casse")));
    // The failed entry keeps its place in the table, marked noPixels instead of a file position.
    EXPECT_EQ(gbitmapEntry::noPixels, library.find(gstr("casse"))->dataOffset);
}

TEST(gbitmapHashtable, TheBucketIgnoresCase)
{
    EXPECT_EQ(gbitmapHashtable::bucketOf(gstr("Pompe")), gbitmapHashtable::bucketOf(gstr("POMPE")));
    gbitmapHashtable library;
    // The table takes ownership of the entry. A result of false means that the name, compared
    // without case, was already there.
    EXPECT_TRUE(library.enter(std::make_unique<gbitmapEntry>(gstr("Pompe"))));
    EXPECT_FALSE(library.enter(std::make_unique<gbitmapEntry>(gstr("pOMPE"))));
}

TEST(gimageLibraryPath, SetGetAndClear)
{
    gfileName out;
    clearImageLibraryPath();
    EXPECT_EQ(0, getImageLibraryPath(out));
    setImageLibraryPath(gfileName(gstr("/images/pompe.uil")));
    EXPECT_EQ(1, getImageLibraryPath(out));
    EXPECT_STREQ("/images/pompe.uil", out.path.c_str());
    EXPECT_STREQ("pompe.uil", out.name.c_str());
    clearImageLibraryPath();
    EXPECT_EQ(0, getImageLibraryPath(out));
}

// ---- stream form ----

namespace {
std::unique_ptr<gbitmapEntry> decodedEntry(const char* name, int32_t w, int32_t h, uint8_t value, bool hole)
{
    // A null name gives a nameless entry, which the stream form uses for the default picture.
    auto e = std::make_unique<gbitmapEntry>(name ? gstr(name) : gstr());
    // The hot spot is fixed at 1,2, so the width is still w and the height h: 5 by 4 gives
    // -1,-2,4,2.
    e->bounds = grectangle(-1, -2, w - 1, h - 2);
    std::string data;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The value 255 marks a transparent pixel; with hole set, the first column gets it and
            // the entry needs a mask.
            data.push_back(static_cast<char>(hole && x == 0 ? 255 : value));
            // A length byte of 0 is a run of one pixel. Two bytes per pixel is the longest data
            // the bounds allow.
            data.push_back(0);
        }
    e->dataLength = static_cast<uint32_t>(data.size());
    EXPECT_EQ(1, e->setPixels(reinterpret_cast<const uint8_t*>(data.data()), e->dataLength));
    // Set only after the pixels are in place, because transmitState sends entries in this state
    // and skips the undecoded ones.
    e->dataOffset = gbitmapEntry::decoded;
    return e;
}

void receive(gbitmapHashtable& library, const std::string& bytes)
{
    gmemoryStream in;
    in.setBytes(bytes.data(), bytes.size());
    library.receiveState(in);
}

std::string sent(const gbitmapHashtable& library)
{
    gmemoryStream out;
    library.transmitState(out);
    out.flush();
    return std::string(reinterpret_cast<const char*>(out.bytes()), out.size());
}
}

TEST(gbitmapHashtableStream, RoundTripSkipsUndecodedAndBuiltInPictures)
{
    gbitmapHashtable library;
    receive(library, "&("); // nothing sent: the built-in default
    ASSERT_EQ(gbitmapEntry::builtIn, library.defaultPicture()->dataOffset);
    library.enter(decodedEntry("Pompe", 5, 4, 20, true));
    // At 300 pixels, a row is wider than the 256 that one run can cover.
    library.enter(decodedEntry("Vanne", 300, 2, 40, false));
    library.enter(std::make_unique<gbitmapEntry>(gstr("PasLue")));
    const std::string bytes = sent(library);
    EXPECT_EQ('&', bytes.front());
    EXPECT_EQ('(', bytes.back());

    gbitmapHashtable back;
    receive(back, bytes);
    EXPECT_EQ(2, back.count());
    EXPECT_EQ(nullptr, back.find(gstr("PasLue")));
    EXPECT_EQ(gbitmapEntry::builtIn, back.defaultPicture()->dataOffset);
    const gbitmapEntry* pump = back.find(gstr("pompe"));
    ASSERT_NE(nullptr, pump);
    EXPECT_EQ(grectangle(-1, -2, 4, 2), pump->bounds);
    EXPECT_EQ(library.find(gstr("Pompe"))->bitmaps.bits, pump->bitmaps.bits);
    ASSERT_NE(nullptr, pump->bitmaps.mask);
    // A chain is sent from its head and a received name joins the head: the order of one
    // bucket turns round, the bytes do not change.
    EXPECT_EQ(bytes.size(), sent(back).size());
    EXPECT_EQ(library.find(gstr("Vanne"))->bitmaps.bits, back.find(gstr("VANNE"))->bitmaps.bits);

    // A received default travels too.
    gbitmapHashtable withDefault;
    gmemoryStream out;
    // The stream is put together by hand around one nameless entry, which writes its own item
    // byte; the library adds only the start and end bytes.
    out.writeByte(gbitmapHashtable::startByte);
    decodedEntry(nullptr, 2, 2, 7, false)->transmitState(out);
    out.writeByte(gbitmapHashtable::endByte);
    out.flush();
    receive(withDefault, std::string(reinterpret_cast<const char*>(out.bytes()), out.size()));
    EXPECT_EQ(gbitmapEntry::decoded, withDefault.defaultPicture()->dataOffset);
    EXPECT_EQ(2, withDefault.defaultPicture()->width());
}

TEST(gbitmapHashtableStream, MalformedStreamsAreBadData)
{
    // Writes the fields one by one in stream order, with the length taken from the data, so that a
    // row can spoil one part and leave the rest valid.
    auto item = [](const char* name, const std::string& data, grectangle bounds) {
        gmemoryStream out;
        out.writeByte(gbitmapEntry::itemByte);
        (name ? gstr(name) : gstr()).writeTo(out);
        bounds.writeTo(out);
        out.writeUInt32(static_cast<uint32_t>(data.size()));
        out.writeBytes(data.data(), static_cast<int32_t>(data.size()));
        out.flush();
        return std::string(reinterpret_cast<const char*>(out.bytes()), out.size());
    };
    // The size is given because the second byte is zero and would otherwise end the string.
    const std::string pixel("\x05\x00", 2);
    const grectangle one(0, 0, 1, 1);
    struct row {
        const char* name;
        std::string bytes;
    };
    const row rows[] = {
        {"secondDefault", "&" + item(nullptr, pixel, one) + item(nullptr, pixel, one) + "("},
        {"unknownItemByte", "&" + item("A", pixel, one) + "*("},
        {"repeatedName", "&" + item("A", pixel, one) + item("a", pixel, one) + "("},
        {"undecodableData", "&" + item("A", std::string("\xF0\x00", 2), one) + "("},
        {"lengthAboveTwiceThePixels", "&" + item("A", pixel + pixel, one) + "("},
        {"nullBounds", "&" + item("A", pixel, grectangle()) + "("},
        {"noStartByte", item("A", pixel, one) + "("},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new library for each row: names received before a fault would otherwise count as
        // repeated in the next one.
        gbitmapHashtable library;
        try {
            receive(library, r.bytes);
            ADD_FAILURE() << "accepted";
        } catch (fsocketError e) {
            // The value is compared, not just the type, so another socket error would not pass.
            EXPECT_EQ(fsocketError::badData, e);
        }
    }
}

TEST(imageLibrarySetting, ThePathIsLoadedAndSavedAndAnEmptyChoiceDeletesIt)
{
    isolatedEnvironment env;
    registryClose();
    const gregistryKey settings{gstr("Settings")};
    settings.writeString(gstr("ImageLib"), gstr("/images/pompe.uil"));
    loadImageLibrarySetting();
    gfileName path;
    ASSERT_EQ(1, getImageLibraryPath(path));
    EXPECT_STREQ("/images/pompe.uil", path.path.c_str());

    setImageLibraryPath(gfileName(gstr("/images/autres.morvik-images")));
    saveImageLibrarySetting();
    EXPECT_STREQ("/images/autres.morvik-images", settings.readString(gstr("ImageLib"), gstr()).c_str());

    // Saving works from the current path, so clearing comes first; the value is then deleted, not
    // written as an empty string.
    clearImageLibraryPath();
    saveImageLibrarySetting();
    EXPECT_EQ(0, settings.valueExists(gstr("ImageLib")));
    registryClose();
}
