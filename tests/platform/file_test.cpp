/*
 * Exercises platformFile against the real file system: how paths are made absolute, which cause
 * each failed open or operation reports, and which opens of one file may coexist. The tests mostly
 * work in a temporary folder of their own, and turn to kernel files for conditions that an
 * ordinary file cannot easily give. Each failure is checked in two steps, first the false result
 * and then cause() on the same object, because the cause belongs to the object that failed.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"

TEST(platformFile, AbsolutePathIsLexical)
{
    // No such folders need exist: "." is dropped, ".." cancels "b", and the trailing slash goes.
    // At the root, ".." has nothing to cancel and the root stays.
    EXPECT_EQ("/a/c", platformFile::absolutePath("/a/./b/../c/"));
    EXPECT_EQ("/a/b", platformFile::absolutePath("//a//b"));
    EXPECT_EQ("/", platformFile::absolutePath("/.."));
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(platformFile::absolutePath(std::string(cwd) + "/x.stn"), platformFile::absolutePath("x.stn"));
}

TEST(platformFile, OpenFailuresGiveTheirCause)
{
    tempDir dir;
    std::string plain = dir.write("plain.txt", "x");
    struct failure {
        std::string path;
        fileOpenMode mode;
        fileCause cause;
    };
    // Only a missing last component counts as fileNotFound; a missing folder, or a plain file used
    // as one, is badPath. The 300-character name exceeds the usual 255-byte limit for one
    // component, and the 5000-character one exceeds Linux's 4096-byte path limit. A folder is
    // refused even for reading, which a bare POSIX open would allow.
    const failure cases[] = {
        {dir.file("missing.txt"), fileOpenMode::read, fileCause::fileNotFound},
        {dir.file("no-folder/new.txt"), fileOpenMode::write, fileCause::badPath},
        {plain + "/below-a-file", fileOpenMode::read, fileCause::badPath},
        {dir.file(std::string(300, 'n')), fileOpenMode::readWrite, fileCause::badPath},
        {dir.file(std::string(5000, 'p')), fileOpenMode::read, fileCause::badPath},
        {"", fileOpenMode::read, fileCause::badPath},
        {dir.path(), fileOpenMode::read, fileCause::accessDenied},
        {dir.path(), fileOpenMode::readWrite, fileCause::accessDenied},
    };
    for (const failure& c : cases) {
        platformFile f;
        EXPECT_FALSE(f.open(c.path.c_str(), c.mode)) << c.path.substr(0, 80);
        EXPECT_EQ(c.cause, f.cause()) << c.path.substr(0, 80);
        EXPECT_FALSE(f.isOpen());
    }
}

TEST(platformFile, PermissionDenied)
{
    // Kernel attributes refuse writing to everybody, root included.
    const char* readOnlyAttribute = "/sys/kernel/address_bits";
    struct stat info;
    if (stat(readOnlyAttribute, &info) != 0)
        GTEST_SKIP() << "no read-only kernel attribute to open for writing";
    platformFile f;
    EXPECT_FALSE(f.open(readOnlyAttribute, fileOpenMode::write));
    EXPECT_EQ(fileCause::accessDenied, f.cause());
}

TEST(platformFile, PermissionDeniedByFileMode)
{
    tempDir dir;
    std::string locked = dir.write("locked.txt", "x");
    // Mode 0 does not stop the super-user, so the open is tried inside runAsUnprivileged.
    chmod(locked.c_str(), 0);
    EXPECT_TRUE(runAsUnprivileged(
        [&] {
            platformFile f;
            EXPECT_FALSE(f.open(locked.c_str(), fileOpenMode::read));
            EXPECT_EQ(fileCause::accessDenied, f.cause());
        },
        {dir.path()}));
}

TEST(platformFile, SharingBetweenOpens)
{
    tempDir dir;
    std::string path = dir.write("shared.txt", "content");
    struct pair {
        fileOpenMode first, second;
        bool secondOpens;
    };
    // Two opens coexist only when both read; a writer on either side makes the second fail.
    const pair cases[] = {
        {fileOpenMode::read, fileOpenMode::read, true},       {fileOpenMode::read, fileOpenMode::readWrite, false},
        {fileOpenMode::readWrite, fileOpenMode::read, false}, {fileOpenMode::readWrite, fileOpenMode::readWrite, false},
        {fileOpenMode::write, fileOpenMode::read, false},     {fileOpenMode::read, fileOpenMode::write, false},
    };
    for (const pair& c : cases) {
        // The content is put back for each row, since an earlier row may have opened the file for
        // writing.
        dir.write("shared.txt", "content");
        platformFile a, b;
        ASSERT_TRUE(a.open(path.c_str(), c.first));
        EXPECT_EQ(c.secondOpens, b.open(path.c_str(), c.second));
        if (!c.secondOpens) {
            EXPECT_EQ(fileCause::sharingViolation, b.cause());
        }
        // When the first open is itself for writing, the content is no longer evidence about the
        // refused second open.
        if (c.first != fileOpenMode::write) {
            EXPECT_EQ("content", tempDir::read(path)) << "a refused open must not empty the file";
        }
        // In the row where both opens succeed, b is still open here, but it only reads and so does
        // the next open.
        a.close();
        platformFile again;
        EXPECT_TRUE(again.open(path.c_str(), c.second)) << "closing ends the sharing rule";
    }
}

TEST(platformFile, NameAndPathInTheSystemCodePage)
{
    tempDir dir;
    // "é" is one byte (0xE9) in the system's code page and two in UTF-8 on disk.
    std::string name = "station \xE9t\xE9.stn";
    platformFile f;
    ASSERT_TRUE(f.open((dir.path() + "/" + name).c_str(), fileOpenMode::write));
    EXPECT_EQ(name, f.fileName());
    EXPECT_EQ(dir.path() + "/" + name, f.fullPath());
    struct stat info;
    // The names given and returned are in the code page, so only a direct stat with the UTF-8
    // bytes shows what was really created on disk.
    EXPECT_EQ(0, stat((dir.path() + "/station \xC3\xA9t\xC3\xA9.stn").c_str(), &info));
}

TEST(platformFile, FullDiskIsReported)
{
    platformFile f;
    if (!f.open("/dev/full", fileOpenMode::readWrite))
        GTEST_SKIP() << "no /dev/full";
    // Writes to /dev/full fail for lack of space. The failure must show in write itself, and the
    // refused bytes must not make the later flush or close fail.
    EXPECT_FALSE(f.write("abc", 3));
    EXPECT_EQ(fileCause::diskFull, f.cause());
    EXPECT_TRUE(f.flush());
    EXPECT_TRUE(f.close());
}

TEST(platformFile, OperationsOnAClosedFileFail)
{
    platformFile f;
    char byte;
    // Starting from 7 shows that a failed read still sets the count to 0.
    uint32_t got = 7;
    uint64_t n;
    EXPECT_FALSE(f.read(&byte, 1, got));
    EXPECT_EQ(0u, got);
    EXPECT_FALSE(f.write("x", 1));
    EXPECT_FALSE(f.getLength(n));
    EXPECT_FALSE(f.setLength(0));
    EXPECT_FALSE(f.flush());
    EXPECT_EQ(fileCause::invalidFile, f.cause());
    // Closing a file that was never opened counts as success, unlike the other operations.
    EXPECT_TRUE(f.close());
}
