/*
 * Checks how a station received over a link is kept in a cache file and loaded again without the
 * link. A station text is read into the shared tables, sent through a memory stream into one
 * gremoteStation, written to disk under a name made from the computer's address, and loaded by a
 * second gremoteStation with the same address. The tests compare the bytes on disk and the second
 * station's tables, then try other stamps, cut files, lowered bounds, a missing address and a
 * read-only folder. Tables, image library and image limits outlive a test, so each test must leave
 * them as it found them.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "network/gremoteStation.h"
#include "network/gstationCache.h"
#include "network/gstationImage.h"
#include "platform/locale.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gscreen.h"
#include "station/gstationReader.h"
#include "support/stationTablesDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/unprivileged.h"

namespace {

using bytes = std::vector<unsigned char>;

// Two registers and one screen with a single indicator: the counts expected after a load further
// down come from this text and change with it.
const char stationText[] = "BISTATE_REG Pompe\nTITLE \"Pompe de relevage\"\nLEVEL LATCHING ALARM\nEND\n"
                           "BISTATE_REG Vanne\nTITLE \"Vanne amont\"\nEND\n"
                           "SCREEN Vue\nTITLE \"Vue générale\"\nBOUNDS 0,0,200,100\n"
                           "BISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER Pompe\n"
                           "ON_STATE\nTEXT \"En marche\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\nEND\nEND\n";

const uint32_t peerAddress = htonl(0x7F000003);

// XDG_CACHE_HOME must be set when this is called, because a std::string cannot be built from a
// null pointer.
std::string cacheHome() { return std::getenv("XDG_CACHE_HOME"); }

// Fills the whole stamp with one value, so stamp(7) and stamp(8) differ in every byte. A
// temporary's array stays valid until the end of the full expression, long enough for the call it
// is passed to.
struct stamp {
    explicit stamp(uint8_t fill) { std::fill(std::begin(b), std::end(b), fill); }
    uint8_t b[gfile::stampSize];
};

// Both stations follow the open station's computer with the cache on; the viewer holds the
// station as the link gives it.
void followOpenStation(gremoteStation& viewer, gremoteStation& later)
{
    for (gremoteStation* s : {&viewer, &later}) {
        s->computers().setComputerCount(1);
        s->computers().setAddress(0, peerAddress);
        s->link().setTryEntry(0);
        s->setSettings({.useCachedStation = 1});
    }
    // The sender's output becomes the receiver's input without a socket; the flush comes before
    // the bytes and size are taken, so that nothing still buffered is left out.
    gmemoryStream image;
    transmitStationData(image, true);
    image.flush();
    gmemoryStream in;
    in.setBytes(image.bytes(), image.size());
    // The item count is announced before the data, and the first byte is taken off the stream here
    // because receiveStationData gets it as a separate argument.
    viewer.link().expectImage(countStationItems(true));
    viewer.receiveStationData(in, true, in.readByte());
}

// Starts each test with a filled viewer, which writes the cache, and an empty later, which loads
// it.
class stationCacheTest : public ::testing::Test {
protected:
    stationCacheTest()
    {
        // EXPECT rather than ASSERT, since a fatal assertion returns from the function and cannot
        // be used in a constructor.
        EXPECT_EQ(stationResult::opened, readStationFile(gstr(env.dir().write("Nord.stn", stationText).c_str())));
        // The viewer has the station as the link gave it.
        followOpenStation(viewer, later);
    }
    ~stationCacheTest() override
    {
        // Both stations let go of their objects before the shared tables and the image library are
        // emptied.
        viewer.dropLinkedObjects();
        later.dropLinkedObjects();
        emptyStationTables();
        imageLibrary.empty();
    }
    std::string path() const { return cacheFileName(peerAddress).path.c_str(); }
    void writeFile(const bytes& content) const
    {
        // The temporary stream closes at the end of the statement, so the content is on disk when
        // the function returns.
        std::ofstream(path(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }
    bytes file() const
    {
        const std::string text = tempDir::read(path());
        return bytes(text.begin(), text.end());
    }
    // A refused load must leave nothing half read: no screens, no registers, no received items, no
    // default picture.
    void expectEmpty(const gremoteStation& s)
    {
        EXPECT_EQ(0, stationTables(s).screens.countEntries());
        EXPECT_EQ(0, stationTables(s).registers.countEntries());
        EXPECT_EQ(0, s.link().imageReceived());
        EXPECT_EQ(nullptr, s.images().defaultPicture());
    }

    // Declared before the stations, so the environment is set up first and outlives them.
    isolatedEnvironment env;
    gremoteStation viewer;
    gremoteStation later;
};

}

TEST(stationCacheName, TheDottedAddressInTheCacheFolder)
{
    isolatedEnvironment env;
    const gfileName name = cacheFileName(peerAddress);
    EXPECT_STREQ("127.0.0.3.morvik-cacheFile", name.name.c_str());
    EXPECT_EQ(cacheHome() + "/morvik/127.0.0.3.morvik-cacheFile", std::string(name.path.c_str()));
    ASSERT_TRUE(createCacheFolder());
    struct stat info;
    ASSERT_EQ(0, ::stat((cacheHome() + "/morvik").c_str(), &info));
    // The mask drops the file type bits and leaves the permissions: the owner alone may enter the
    // folder.
    EXPECT_EQ(0700u, info.st_mode & 0777);
    EXPECT_TRUE(createCacheFolder()) << "an existing folder";
}

TEST_F(stationCacheTest, TheFileKeepsTheStationForTheNextLinkOfTheSameStamp)
{
    viewer.writeCacheFile(stamp(7).b);
    const bytes written = file();
    // Stops here if the file is too short for the fixed offsets read below.
    ASSERT_GT(written.size(), 30u);
    EXPECT_EQ(bytes(20, 7), bytes(written.begin(), written.begin() + 20));
    EXPECT_EQ((bytes{0x59, 0x02, 0, 0}), bytes(written.begin() + 20, written.begin() + 24));
    // The count is stored in four bytes, highest first; the comparison puts it in the last one
    // alone, which holds while the station has fewer than 256 items.
    const int32_t count = viewer.link().imageTotal();
    EXPECT_EQ((bytes{0, 0, 0, static_cast<unsigned char>(count)}), bytes(written.begin() + 24, written.begin() + 28));
    EXPECT_EQ(38, written[28]) << "the library always";
    struct stat info;
    ASSERT_EQ(0, ::stat(path().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);

    ASSERT_TRUE(later.loadCacheFile(stamp(7).b));
    EXPECT_EQ(count, later.link().imageTotal());
    EXPECT_EQ(1, stationTables(later).screens.countEntries());
    EXPECT_EQ(2, stationTables(later).registers.countEntries());
    ASSERT_NE(nullptr, later.findRegister(gstr("Pompe")));
    EXPECT_EQ(viewer.findRegister(gstr("Pompe"))->title, later.findRegister(gstr("Pompe"))->title);
    ASSERT_EQ(1u, later.findScreen(gstr("Vue"))->indicators.size());

    // What the cache gave is written back byte for byte.
    later.writeCacheFile(stamp(7).b);
    EXPECT_EQ(written, file());
}

TEST_F(stationCacheTest, AnotherStampIsNoCacheAndIsReplaced)
{
    viewer.writeCacheFile(stamp(7).b);
    EXPECT_FALSE(later.loadCacheFile(stamp(8).b));
    expectEmpty(later);
    viewer.writeCacheFile(stamp(8).b);
    EXPECT_TRUE(later.loadCacheFile(stamp(8).b));
    // Emptied first, so that the refusal of the old stamp is tried on a station without objects.
    later.dropLinkedObjects();
    EXPECT_FALSE(later.loadCacheFile(stamp(7).b));
}

TEST_F(stationCacheTest, AFileCutAnywhereIsClearedAndTheStationComesOverTheLink)
{
    viewer.writeCacheFile(stamp(7).b);
    const bytes whole = file();
    // Runs from an empty file to one lacking only its last byte, so the cuts fall in the stamp,
    // the count and the items alike. No objects are dropped between rounds: the failed load has to
    // clear them itself.
    for (size_t length = 0; length < whole.size(); ++length) {
        writeFile(bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
        EXPECT_FALSE(later.loadCacheFile(stamp(7).b)) << length;
        expectEmpty(later);
    }
    bytes damaged = whole;
    damaged.back() = 9; // no end byte but a kind that is none
    writeFile(damaged);
    EXPECT_FALSE(later.loadCacheFile(stamp(7).b));
    expectEmpty(later);
}

// The file holds what a link gave, and is held to the same bounds, what its objects hold in
// memory among them: one beyond them is no cache (journaled once), and the station comes over
// the link.
TEST_F(stationCacheTest, AFileBeyondTheImageBoundsIsNoCacheAndIsJournaled)
{
    later.name = gstr("Nord");
    viewer.writeCacheFile(stamp(7).b);
    // After the header, the count and the first byte, which is read before the image is.
    const int64_t imageBytes = static_cast<int64_t>(file().size()) - 29;
    // The 29 is 20 bytes of stamp, 4 fixed bytes, 4 of count and the first byte. The limits are
    // one shared object changed through the returned reference, hence the copy to restore from.
    const gstationImageLimits saved = stationImageLimits();
    // The items: those received, and the names met before their records.
    int64_t items = 0;
    // Raises the bound by one until the file loads, which leaves the smallest sufficient value in
    // items.
    do {
        stationImageLimits().items = ++items;
        later.dropLinkedObjects();
    } while (!later.loadCacheFile(stamp(7).b));
    later.dropLinkedObjects();
    stationImageLimits() = saved;
    // What its objects hold: the least bound that loads it.
    int64_t refused = 0, loaded = saved.memory;
    // Bisection: refused is a bound that fails, loaded one that works, and the loop ends when they
    // are neighbours. With a least bound of 5 and a start of 0 and 8, it tries 4 (refused), 6 and
    // 5 (both load) and stops at 5.
    while (loaded - refused > 1) {
        const int64_t middle = (refused + loaded) / 2;
        stationImageLimits().memory = middle;
        (later.loadCacheFile(stamp(7).b) ? loaded : refused) = middle;
        later.dropLinkedObjects();
    }
    const int64_t memory = loaded;
    EXPECT_GT(memory, 2 * static_cast<int64_t>(sizeof(gregister) + sizeof(gscreen))) << "its objects, not only its bytes";
    // The first row sits exactly on all three bounds and loads; each other row lowers a single
    // bound by one, so the journal line must name that bound.
    const struct {
        int64_t items;
        int64_t bytes;
        int64_t memory;
        std::string past; // empty: loaded
    } rows[] = {
        {items, imageBytes, memory, ""},
        {items - 1, imageBytes, memory, std::to_string(items - 1) + " éléments"},
        {items, imageBytes - 1, memory, cp1252ToUtf8(formatByteAmount(imageBytes - 1))},
        {items, imageBytes, memory - 1, cp1252ToUtf8(formatByteAmount(memory - 1)) + " de mémoire"},
    };
    testJournal journal;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.items << " items, " << row.bytes << " bytes, " << row.memory << " of memory");
        stationImageLimits().items = row.items;
        stationImageLimits().bytes = row.bytes;
        stationImageLimits().memory = row.memory;
        // Counted anew for each row, so that lines from earlier rows do not matter.
        const size_t linesBefore = journal.lines().size();
        EXPECT_EQ(row.past.empty(), later.loadCacheFile(stamp(7).b));
        const std::vector<std::string> lines = journal.lines();
        if (!row.past.empty()) {
            expectEmpty(later);
            ASSERT_EQ(linesBefore + 1, lines.size());
            EXPECT_NE(std::string::npos, lines.back().find("Nord : Le fichier cache " + path() + " dépasse " + row.past +
                                                           "\u00a0; la station est demandée à l'ordinateur."))
                << lines.back();
        } else {
            EXPECT_EQ(linesBefore, lines.size());
        }
        later.dropLinkedObjects();
    }
    stationImageLimits() = saved;
}

namespace {

// The read calls this thread made so far.
long readCalls()
{
    // Linux lists the counters as name and number pairs, which the loop reads two words at a time.
    // The result is -1 if the file cannot be opened or has no such counter.
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscr:")
            return value;
    return -1;
}

}

// A large station is read from its file in a few large reads, not one per field or per page.
TEST(stationCacheReads, ALargeFileIsReadInAFewCalls)
{
    isolatedEnvironment env;
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "BISTATE_REG R" + std::to_string(i) + "\nTITLE \"Pompe de relevage " + std::to_string(i) + "\"\nEND\n";
    ASSERT_EQ(stationResult::opened, readStationFile(gstr(env.dir().write("Nord.stn", text).c_str())));
    gremoteStation viewer, later;
    followOpenStation(viewer, later);
    viewer.writeCacheFile(stamp(7).b);
    // Makes the bound on calls meaningful: 100000 bytes are more than 24 pages of 4096, so reading
    // page by page would exceed the 8 calls allowed.
    ASSERT_GT(tempDir::read(cacheFileName(peerAddress).path.c_str()).size(), 100000u);

    const long before = readCalls();
    ASSERT_GE(before, 0) << "no count of read calls here";
    ASSERT_TRUE(later.loadCacheFile(stamp(7).b));
    const long calls = readCalls() - before;
    // The difference also includes reading the counter file itself, so the load has slightly fewer
    // calls than 8 to spend.
    EXPECT_LE(calls, 8);
    EXPECT_EQ(3000, stationTables(later).registers.countEntries());
    ASSERT_NE(nullptr, later.findRegister(gstr("R2999")));
    EXPECT_EQ(gstr("Pompe de relevage 2999"), later.findRegister(gstr("R2999"))->title);

    // The same clearing, in the same order, as the fixture does; this test stands outside it.
    viewer.dropLinkedObjects();
    later.dropLinkedObjects();
    emptyStationTables();
    imageLibrary.empty();
}

TEST_F(stationCacheTest, NothingHappensWithoutTheSettingOrAnAddress)
{
    viewer.setSettings({.useCachedStation = 0});
    viewer.writeCacheFile(stamp(7).b);
    EXPECT_NE(0, ::access(path().c_str(), F_OK));
    viewer.setSettings({.useCachedStation = 1});
    // Only one computer is set up, at entry 0, so entry 1 has no address and no file name can be
    // made.
    viewer.link().setTryEntry(1);
    viewer.writeCacheFile(stamp(7).b);
    EXPECT_NE(0, ::access(path().c_str(), F_OK));

    // A valid file is written first, so the refusals below come from the setting and the entry,
    // not from a missing file.
    viewer.link().setTryEntry(0);
    viewer.writeCacheFile(stamp(7).b);
    later.setSettings({.useCachedStation = 0});
    EXPECT_FALSE(later.loadCacheFile(stamp(7).b));
    later.setSettings({.useCachedStation = 1});
    later.link().setTryEntry(-1);
    EXPECT_FALSE(later.loadCacheFile(stamp(7).b));
    expectEmpty(later);
}

TEST_F(stationCacheTest, AReadOnlyFolderIsStillReadButNeverWritten)
{
    viewer.writeCacheFile(stamp(7).b);
    const bytes before = file();
    const std::string folder = cacheHome() + "/morvik";
    // Reading and entering stay allowed, creating files does not.
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0500));
    // Run without privileges because root is not held back by permission bits.
    EXPECT_TRUE(runAsUnprivileged(
        [&] {
            EXPECT_FALSE(createCacheFolder());
            // Another stamp than the one on disk: had this write gone through, the load with stamp
            // 7 and the byte comparison at the end would both fail.
            viewer.writeCacheFile(stamp(8).b);
            EXPECT_TRUE(later.loadCacheFile(stamp(7).b));
            EXPECT_EQ(2, stationTables(later).registers.countEntries());
        },
        {env.dir().path()}));
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(before, file()) << "nothing written";
}
