/*
 * Runs gfile against real files in a temporary folder: opening modes, reading with and without the
 * buffer, positions, failures and the stamp that identifies a file's version. Reads are compared
 * with a known pattern at the same offset, so a wrong position shows as wrong bytes. Failures come
 * back as results with a cause; the question asked after a failed open goes to an installed
 * presenter, which the tests replace by a scripted one. The fourth argument of open turns these
 * questions on, the third one selects reading without buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/gdigest.h"
#include "base/gfile.h"
#include "platform/messagebox.h"
#include "platform/textcodec.h"
#include "support/tempdir.h"

namespace {
// Each row of 26 letters is shifted by one, so the pattern repeats after 676 bytes. 4096 is no
// multiple of that, and data from the wrong buffer fill does not match by chance.
std::string numbered(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
    return s;
}

gfileName nameOf(const std::string& path) { return gfileName(path.c_str()); }

// Cut to the count that read returned, so a short read gives a shorter string and the end an empty
// one.
std::string readBytes(gfile& f, uint32_t count)
{
    std::string s(count, 0);
    s.resize(f.read(s.data(), count));
    return s;
}

// Answers the open question from a script and remembers what it was asked.
class scriptedPresenter : public messagePresenter {
public:
    std::vector<messageAnswer> answers;
    std::vector<std::string> texts;
    std::vector<uint32_t> styles;
    // Runs while the question is open, so a test can change the files before the answer takes
    // effect.
    std::function<void()> beforeAnswer;

    // Installs itself for its lifetime; the destructor puts the previous presenter back, so these
    // objects must end in reverse order of creation.
    scriptedPresenter() { previous = messagePresenter::install(this); }
    ~scriptedPresenter() override { messagePresenter::install(previous); }

    messageAnswer show(const char* text, uint32_t style) override
    {
        texts.push_back(text);
        styles.push_back(style);
        if (beforeAnswer)
            beforeAnswer();
        // texts already holds the current question, so its size is the number of the answer
        // needed. Past the end of the script the answer is cancel, which ends a retry loop.
        // Clearing texts starts the script again.
        if (texts.size() > answers.size())
            return messageAnswer::cancel;
        return answers[texts.size() - 1];
    }

private:
    messagePresenter* previous;
};
}

TEST(gfile, ModesAsTheirTableSays)
{
    tempDir dir;
    std::string path = dir.write("data.txt", "0123456789");
    {
        gfile f;
        ASSERT_EQ(1, f.open(nameOf(path), gfile::modeReadWrite, 1, 0));
        EXPECT_EQ(10u, f.getPosition()) << "read and write starts at the end";
        EXPECT_EQ(1, f.write("ab", 2));
        EXPECT_EQ(1, f.close());
    }
    EXPECT_EQ("0123456789ab", tempDir::read(path));
    {
        gfile f;
        ASSERT_EQ(1, f.open(nameOf(path), gfile::modeRead, 0, 0));
        EXPECT_EQ(12u, f.getLength());
        EXPECT_EQ(0, f.write("x", 1)) << "a file opened for reading refuses writing";
    }
    {
        gfile f;
        // Opening for writing empties the file at once, before the first write. The file is not
        // closed by hand here; leaving the scope does it before the content is checked.
        ASSERT_EQ(1, f.open(nameOf(path), gfile::modeWrite, 1, 0));
        EXPECT_EQ(0u, f.getLength()) << "write empties";
        EXPECT_EQ(1, f.write("new", 3));
    }
    EXPECT_EQ("new", tempDir::read(path));

    gfile created;
    // Reading and writing creates a missing file, whereas plain reading fails with fileNotFound.
    ASSERT_EQ(1, created.open(nameOf(dir.file("fresh.txt")), gfile::modeReadWrite, 0, 0));
    EXPECT_EQ(0u, created.getLength());
    gfile missing;
    EXPECT_EQ(0, missing.open(nameOf(dir.file("absent.txt")), gfile::modeRead, 0, 0));
    EXPECT_EQ(fileCause::fileNotFound, missing.getLastCause());
    gfile badMode;
    EXPECT_EQ(0, badMode.open(nameOf(path), gfile::modeCreateNew + 1, 0, 0));

    // A NUL byte inside the name must not open the file named by the bytes before it.
    const std::string withNul = path + std::string("\0.bak", 5);
    gfile cut;
    EXPECT_EQ(0, cut.open(gfileName(gstr(withNul.data(), static_cast<int32_t>(withNul.size()))), gfile::modeRead, 0, 0));
    EXPECT_EQ(fileCause::badPath, cut.getLastCause());
}

TEST(gfile, BufferedReadsFollowTheLogicalPosition)
{
    tempDir dir;
    std::string path = dir.write("ten.txt", "0123456789");
    gfile f;
    ASSERT_EQ(1, f.open(nameOf(path), gfile::modeRead, 0, 0));
    std::string got;
    for (uint32_t i = 0; i < 10; ++i) {
        // The first read may fill the buffer with the whole file, but the position reported is
        // that of the next byte the caller gets, not the one the system has reached.
        EXPECT_EQ(i, f.getPosition());
        char c;
        ASSERT_EQ(1u, f.read(&c, 1));
        got += c;
    }
    EXPECT_EQ("0123456789", got);
    char c;
    EXPECT_EQ(0u, f.read(&c, 1));
    EXPECT_EQ(10u, f.getPosition());
}

TEST(gfile, ReadsAcrossTheBufferEnd)
{
    tempDir dir;
    std::string content = numbered(20000);
    std::string path = dir.write("long.txt", content);
    gfile f;
    ASSERT_EQ(1, f.open(nameOf(path), gfile::modeRead, 0, 0));

    // Spanning the end of the buffered data: the buffered bytes, then newly read ones.
    EXPECT_EQ(content.substr(0, 4095), readBytes(f, 4095));
    // One byte comes from the 4096 buffered ones and two from the next fill.
    EXPECT_EQ(content.substr(4095, 3), readBytes(f, 3));
    EXPECT_EQ(4098u, f.getPosition());

    // A large request after 3 buffered bytes: those 3, then the rest read directly.
    EXPECT_EQ(content.substr(4098, 4091), readBytes(f, 4091));
    EXPECT_EQ(content.substr(8189, 5000), readBytes(f, 5000));
    EXPECT_EQ(13189u, f.getPosition());
    // The large read went around the buffer, so a small read after it must not find old data
    // there.
    EXPECT_EQ(content.substr(13189, 2), readBytes(f, 2));

    // Reading past the end returns what there is.
    EXPECT_EQ(content.substr(13191), readBytes(f, 9000));
    // The file is used up: 20000 - 13191 = 6809 bytes came for the 9000 asked.
    EXPECT_EQ("", readBytes(f, 10));
}

// A read limit ends every road of a read where it stands, as the file's end would: the text
// readers, a read through the buffer, a large read around it, and a file without buffer.
TEST(gfile, AReadLimitEndsTheFileThere)
{
    tempDir dir;
    const std::string content(20000, 'x'); // one line without an end
    const std::string path = dir.write("long.txt", content);
    struct row {
        const char* what;
        int binary;
        std::function<std::string(gfile&)> read;
    } rows[] = {
        {"a line", 0, [](gfile& f) { return std::string(f.readLine().c_str()); }},
        {"a word", 0, [](gfile& f) { return std::string(f.readWord().c_str()); }},
        {"bytes through the buffer", 0, [](gfile& f) { return readBytes(f, 3) + readBytes(f, 9000); }},
        {"bytes without a buffer", 1, [](gfile& f) { return readBytes(f, 9000); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        gfile f;
        ASSERT_EQ(1, f.open(nameOf(path), gfile::modeRead, r.binary, 0));
        // 5000 lies beyond the first 4096-byte fill, so the limit must also hold when the buffer
        // is filled again or a large read passes it by.
        f.setReadLimit(5000);
        EXPECT_EQ(content.substr(0, 5000), r.read(f));
        EXPECT_EQ(5000u, f.getPosition());
        EXPECT_EQ("", readBytes(f, 10)) << "nothing past it";
    }
}

TEST(gfile, UnreadSeekAndSkip)
{
    tempDir dir;
    std::string content = numbered(10000);
    std::string path = dir.write("long.txt", content);
    // Both ways of reading must give the same bytes and positions, although only one of them has a
    // buffer to step back in.
    for (int binary = 0; binary <= 1; ++binary) {
        SCOPED_TRACE(binary ? "binary" : "text");
        gfile f;
        ASSERT_EQ(1, f.open(nameOf(path), gfile::modeRead, binary, 0));
        // At position 0 there is nothing to step back to, and the result is 0.
        EXPECT_EQ(0, f.unread()) << "nothing before the first byte";
        EXPECT_EQ(content.substr(0, 1), readBytes(f, 1));
        EXPECT_EQ(1, f.unread());
        EXPECT_EQ(content.substr(0, 2), readBytes(f, 2));

        // The first byte of a refilled buffer is given again after unread.
        ASSERT_EQ(1, f.seek(4090));
        EXPECT_EQ(content.substr(4090, 6), readBytes(f, 6));
        EXPECT_EQ(content.substr(4096, 1), readBytes(f, 1));
        EXPECT_EQ(1, f.unread());
        EXPECT_EQ(4096u, f.getPosition());
        EXPECT_EQ(content.substr(4096, 1), readBytes(f, 1));
        // Two steps in a row lead from 4097 to 4095, before the byte that was just given again.
        // The following read must run over 4096 without a gap or a repeat.
        EXPECT_EQ(1, f.unread());
        EXPECT_EQ(1, f.unread());
        EXPECT_EQ(content.substr(4095, 3), readBytes(f, 3));

        // seek discards buffered data: the next read starts exactly there.
        ASSERT_EQ(1, f.seek(17));
        EXPECT_EQ(17u, f.getPosition());
        EXPECT_EQ(content.substr(17, 4), readBytes(f, 4));

        // skip inside the buffer and beyond it.
        ASSERT_EQ(1, f.skip(10));
        // 17 + 4 bytes read + 10 skipped = 31.
        EXPECT_EQ(31u, f.getPosition());
        EXPECT_EQ(content.substr(31, 1), readBytes(f, 1));
        ASSERT_EQ(1, f.skip(6000));
        EXPECT_EQ(6032u, f.getPosition());
        EXPECT_EQ(content.substr(6032, 3), readBytes(f, 3));

        ASSERT_EQ(1, f.seekToEnd());
        EXPECT_EQ(10000u, f.getPosition());
        EXPECT_EQ("", readBytes(f, 1));
        // Works after a read that found the end too: the position goes from 10000 to 9999.
        EXPECT_EQ(1, f.unread());
        EXPECT_EQ(content.substr(9999), readBytes(f, 1));
    }
}

TEST(gfile, SetLengthTruncatesAndMovesToTheEnd)
{
    tempDir dir;
    std::string path = dir.write("cut.txt", numbered(6000));
    gfile f;
    ASSERT_EQ(1, f.open(nameOf(path), gfile::modeReadWrite, 0, 0));
    // Reading and writing starts at the end, so the test goes back first. The read then fills the
    // buffer with bytes that setLength is about to cut off.
    ASSERT_EQ(1, f.seek(0));
    EXPECT_EQ(10u, readBytes(f, 10).size());
    ASSERT_EQ(1, f.setLength(100));
    EXPECT_EQ(100u, f.getLength());
    EXPECT_EQ(100u, f.getPosition());
    EXPECT_EQ("", readBytes(f, 10)) << "no stale bytes from before the cut";
    EXPECT_EQ(1, f.flush());
    EXPECT_EQ(1, f.close());
    EXPECT_EQ(numbered(100), tempDir::read(path));
}

TEST(gfile, FailuresAreResults)
{
    gfile closed;
    char c;
    EXPECT_EQ(0u, closed.read(&c, 1));
    EXPECT_EQ(0, closed.write("x", 1));
    EXPECT_EQ(0, closed.flush());
    EXPECT_EQ(0, closed.setLength(0));
    EXPECT_EQ(0, closed.seek(0));
    EXPECT_EQ(0, closed.skip(1));
    EXPECT_EQ(0u, closed.getLength());
    EXPECT_EQ(fileCause::invalidFile, closed.getLastCause());
    // Closing a file that is not open counts as success, unlike the other calls here.
    EXPECT_EQ(1, closed.close());
    EXPECT_TRUE(closed.getPath().isNull());

    gfile full;
    if (!full.open(gfileName("/dev/full"), gfile::modeReadWrite, 1, 0))
        GTEST_SKIP() << "no /dev/full";
    // On Linux writing to /dev/full fails with "no space left", which must arrive as diskFull.
    EXPECT_EQ(0, full.write("abc", 3));
    EXPECT_EQ(fileCause::diskFull, full.getLastCause());
}

TEST(gfile, FailedOpenAsksRetryOrCancel)
{
    tempDir dir;
    std::string path = dir.file("later.txt");
    scriptedPresenter presenter;
    // Two retries and a cancel make three questions: the open is tried again after each retry, and
    // cancel ends it with 0.
    presenter.answers = {messageAnswer::retry, messageAnswer::retry, messageAnswer::cancel};
    gfile f;
    EXPECT_EQ(0, f.open(nameOf(path), gfile::modeRead, 0, 1));
    ASSERT_EQ(3u, presenter.texts.size());
    // The expected text is UTF-8 in this source, while the presenter receives Windows-1252, so the
    // accented letters must be converted before comparing.
    EXPECT_EQ(utf8ToCp1252("Le fichier " + path + " n'a pas pu être trouvé."), presenter.texts[0]);
    EXPECT_EQ(messageStyle::retryCancel, presenter.styles[0] & messageStyle::buttonsMask);

    // Retry opens the file once it is there.
    presenter.texts.clear();
    presenter.answers = {messageAnswer::retry};
    // The file appears while the question is open, so the retry that follows finds it. The same
    // gfile can be opened after a failure.
    presenter.beforeAnswer = [&] { dir.write("later.txt", "now"); };
    EXPECT_EQ(1, f.open(nameOf(path), gfile::modeRead, 0, 1));
    EXPECT_EQ(1u, presenter.texts.size());
    EXPECT_EQ("now", readBytes(f, 10));

    // Without showErrors no question is asked.
    presenter.texts.clear();
    presenter.beforeAnswer = nullptr;
    presenter.answers = {messageAnswer::cancel};
    gfile quiet;
    EXPECT_EQ(0, quiet.open(nameOf(dir.file("none.txt")), gfile::modeRead, 0, 0));
    EXPECT_TRUE(presenter.texts.empty());

    // Each cause has its own text; a folder is refused with "access denied".
    gfile folder;
    EXPECT_EQ(0, folder.open(nameOf(dir.path()), gfile::modeRead, 0, 1));
    ASSERT_EQ(1u, presenter.texts.size());
    EXPECT_EQ(utf8ToCp1252("Vous n'avez pas la permission d'ouvrir le fichier " + dir.path() + "."), presenter.texts[0]);
}

TEST(gfile, FailedOpenWithoutPresenterIsCancel)
{
    tempDir dir;
    gfile f;
    // Questions are wanted but nobody can answer. The call must return with its cause instead of
    // waiting or trying for ever.
    EXPECT_EQ(0, f.open(nameOf(dir.file("absent.txt")), gfile::modeRead, 0, 1));
    EXPECT_EQ(fileCause::fileNotFound, f.getLastCause());
}

TEST(gfile, ReadErrorInTheMiddleKeepsTheDeliveredBytes)
{
    // A page of the process's own memory followed by an unmapped one: reading across the boundary
    // of /proc/self/mem delivers the first page's bytes, then fails with an input/output error.
    const long page = sysconf(_SC_PAGESIZE);
    char* area = nullptr;
    // Tries addresses from 1 GiB upwards in steps of 16 MiB. They stay below 2 GiB because the
    // address later serves as a 32-bit file position.
    for (uintptr_t at = 0x40000000; at < 0x7f000000 && !area; at += 0x1000000) {
        void* p = mmap(reinterpret_cast<void*>(at), 2 * page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        // MAP_FIXED_NOREPLACE fails when the range is taken, but kernels that do not know the flag
        // treat the address as a hint and may map elsewhere. Such a mapping is given back and the
        // search goes on.
        if (p == reinterpret_cast<void*>(at))
            area = static_cast<char*>(p);
        else if (p != MAP_FAILED)
            munmap(p, 2 * page);
    }
    if (!area)
        GTEST_SKIP() << "no free address below 2 GiB";
    munmap(area + page, page);
    for (long i = 0; i < page; ++i)
        area[i] = static_cast<char>('a' + i % 26);
    // In /proc/self/mem the file position is the memory address. This one lies 100 bytes before
    // the unmapped page.
    const uint32_t tail = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(area) + page - 100);
    const std::string expected(area + page - 100, 100);

    for (int binary = 0; binary <= 1; ++binary) {
        SCOPED_TRACE(binary ? "binary" : "text");
        gfile f;
        if (!f.open(gfileName("/proc/self/mem"), gfile::modeRead, binary, 0))
            GTEST_SKIP() << "no /proc/self/mem";
        ASSERT_EQ(1, f.seek(tail));
        // 30 bytes succeed; the next read asks for 200, and 70 are left before the error. Those 70
        // must be returned, and the cause tells the caller that it was not the end of the file.
        std::string first = readBytes(f, 30);
        std::string rest = readBytes(f, 200);
        EXPECT_EQ(expected, first + rest);
        EXPECT_EQ(fileCause::hardIO, f.getLastCause());
        EXPECT_EQ("", readBytes(f, 1));
    }
    munmap(area, page);
}

TEST(gfile, StampRecordHoldsTimesLengthAndPath)
{
    tempDir dir;
    std::string path = dir.write("station.stn", "STATION\nEND\n");
    gfile f;
    ASSERT_EQ(1, f.open(nameOf(path), gfile::modeRead, 0, 0));
    uint8_t record[gfile::stampRecordSize];
    ASSERT_EQ(1, f.getStampRecord(record));
    // The layout checked here: creation time in bytes 0 to 7, write time in 8 to 15, length in 16
    // to 19, then the path padded with zeros. The numbers have their least significant byte first,
    // so the length 12 is in byte 16.
    EXPECT_EQ(12, record[16]);
    EXPECT_EQ(0, record[17] | record[18] | record[19]);
    EXPECT_EQ(0, std::memcmp(record + 20, path.data(), path.size()));
    for (size_t i = 20 + path.size(); i < gfile::stampRecordSize; ++i)
        ASSERT_EQ(0, record[i]) << i;
    uint64_t created = 0, written = 0;
    // Goes from the last byte down, since it is the most significant one and must be shifted
    // furthest.
    for (int i = 7; i >= 0; --i) {
        created = created << 8 | record[i];
        written = written << 8 | record[8 + i];
    }
    // 100 ns units since 1601: after 2020 and not after the write time.
    EXPECT_GT(created, 132223104000000000u);
    EXPECT_LE(created, written);

    // A path of 260 bytes or more fills the field without a terminator.
    std::string deep = dir.path();
    while (deep.size() < 300)
        deep += "/folder";
    std::string longPath = deep + "/s.stn";
    // dir.write wants the path inside the folder, so the folder's own path and the slash after it
    // are cut off.
    std::string relative = longPath.substr(dir.path().size() + 1);
    dir.write(relative, "x");
    gfile g;
    ASSERT_EQ(1, g.open(nameOf(longPath), gfile::modeRead, 0, 0));
    ASSERT_EQ(1, g.getStampRecord(record));
    // The first 260 bytes of the path are kept; the rest does not enter the record.
    EXPECT_EQ(0, std::memcmp(record + 20, longPath.data(), 260));
}

TEST(gfile, StationStampFollowsTheFileVersionAndPath)
{
    tempDir dir;
    std::string path = dir.write("station.stn", "STATION\nEND\n");
    // Opens the file anew for each stamp, so times and length are those of that moment. The text
    // "failed" cannot equal a stamp, which has another length.
    auto stampOf = [](const std::string& p) {
        gfile f;
        std::string stamp(gfile::stampSize, 0);
        if (!f.open(nameOf(p), gfile::modeRead, 0, 0) || !f.computeStamp(reinterpret_cast<uint8_t*>(stamp.data())))
            return std::string("failed");
        return stamp;
    };
    const std::string first = stampOf(path);
    ASSERT_NE("failed", first);

    // The stamp is the SHA-1 digest of the record.
    gfile f;
    ASSERT_EQ(1, f.open(nameOf(path), gfile::modeRead, 0, 0));
    uint8_t record[gfile::stampRecordSize];
    ASSERT_EQ(1, f.getStampRecord(record));
    uint8_t expected[gfile::stampSize];
    gsha1Digest().digest(expected, record, gfile::stampRecordSize);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(expected), gfile::stampSize), first);
    f.close();

    EXPECT_EQ(first, stampOf(path)) << "unchanged file";
    // The path is brought to its full form before it enters the record, so the extra /./ makes no
    // difference.
    EXPECT_EQ(first, stampOf(dir.path() + "/./station.stn")) << "the same full path";

    // Reached under another path: a link to the same file.
    std::string linked = dir.file("other.stn");
    ASSERT_EQ(0, symlink(path.c_str(), linked.c_str()));
    // The path counts as it was given, not the file behind the link: the same content under
    // another path gets another stamp.
    EXPECT_NE(first, stampOf(linked));

    // Rewritten in place with the same length: the write time alone tells the versions apart.
    timespec older[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
    // Sets the write time back to 2020 and leaves the access time alone. Two writes shortly after
    // each other could otherwise get the same time, and with the length unchanged the stamps would
    // then be equal.
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), older, 0));
    const std::string before = stampOf(path);
    dir.write("station.stn", "STATION\nEnd\n");
    EXPECT_NE(before, stampOf(path));
    // Four bytes longer than at first, so the length differs as well.
    dir.write("station.stn", "STATION\nEND\nEND\n");
    EXPECT_NE(first, stampOf(path));

    gfile closed;
    uint8_t out[gfile::stampSize];
    EXPECT_EQ(0, closed.computeStamp(out));
}
