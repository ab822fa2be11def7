/*
 * Exercises whole-file reading under a size bound, and the replacement of a file by way of a
 * neighbour whose name ends in ".new". The tests use real files, a pipe, a symbolic link and a
 * second process in a temporary directory, and judge by the returned errno values and by what is
 * left on disk.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/wholefile.h"
#include "support/tempdir.h"

// A bounded read takes nothing of a plain file whose size passes the bound; what a size does
// not tell (a pipe) stops one read past it, for the caller to see.
TEST(wholeFile, ABoundedReadRefusesAFileFromItsSize)
{
    tempDir dir;
    const std::string ten = dir.write("ten", std::string(10, 't'));
    const std::string sparse = dir.write("sparse", "");
    // Resizing sets a length of 1,073,741,824 bytes without writing them, so the refusal can be
    // tested without filling the disk.
    std::filesystem::resize_file(sparse, std::uintmax_t{1} << 30);
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    // The 100 bytes fit in the pipe's buffer, so this write does not block although nobody reads
    // yet. Closing the write end afterwards lets a reader meet the end of the data.
    ASSERT_EQ(100, ::write(ends[1], std::string(100, 'p').data(), 100));
    ::close(ends[1]);
    // The path reopens the pipe's read end by name, so that descriptor has to stay open until the
    // rows are done.
    const std::string piped = "/proc/self/fd/" + std::to_string(ends[0]);
    const struct {
        const char* what;
        std::string path;
        size_t limit;
        int result;
        size_t size;
    } rows[] = {
        {"a file at the bound", ten, 10, 0, 10},
        {"a file one byte past it", ten, 9, EFBIG, 0},
        {"a sparse file of 1 GB", sparse, 10, EFBIG, 0},
        {"a pipe past it", piped, 10, 0, 100},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Old content makes the expected size of 0 meaningful: a refused read must empty the
        // string, not just leave it alone.
        std::string out = "left from before";
        EXPECT_EQ(r.result, readWholeFile(r.path, out, r.limit));
        EXPECT_EQ(r.size, out.size());
    }
    ::close(ends[0]);
}

TEST(wholeFile, WhatAKilledWriterLeftIsRemovedAndNothingElse)
{
    tempDir dir;
    const std::string left = dir.write("users.dat.new", "half");
    const std::string elsewhere = dir.write("elsewhere", "kept");
    // The link and the folder carry the suffix but are not plain files, so removal must answer
    // EPERM and leave the link's target as it was.
    std::filesystem::create_symlink(elsewhere, dir.file("linked.new"));
    std::filesystem::create_directory(dir.file("folder.new"));
    struct row {
        const char* what;
        std::string path;
        int result;
    } rows[] = {
        {"a leftover", dir.file("users.dat"), 0},
        {"none", dir.file("other"), ENOENT},
        {"a link", dir.file("linked"), EPERM},
        {"a folder", dir.file("folder"), EPERM},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.result, removeUnfinishedReplacement(r.path)) << r.what;
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_EQ("kept", tempDir::read(elsewhere));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.new")));
}

TEST(wholeFile, AWriterAtWorkKeepsItsFileFromAnotherProcessRemovingLeftovers)
{
    // Another console starting removes leftovers while this one writes the same file: every
    // write must still be done whole, and reported done.
    tempDir dir;
    const std::string path = dir.file("users.dat");
    constexpr int writes = 100;
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        int failed = 0;
        for (int i = 0; i < writes; ++i)
            failed += replaceWholeFile(path, std::string(4096, 'u') + std::to_string(i), 0600) != 0;
        // _exit skips destructors and exit handlers, so the child does not run the cleanup of the
        // directory object it shares by copy with the parent.
        _exit(failed == 0 ? 0 : 1);
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so removals keep racing the
    // writes until the child has ended and its status is collected.
    while (waitpid(writer, &status, WNOHANG) == 0)
        removeUnfinishedReplacement(path);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "a write failed";
    EXPECT_TRUE(tempDir::read(path) == std::string(4096, 'u') + std::to_string(writes - 1)) << "the last write, whole";
}
