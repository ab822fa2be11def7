/*
 * Runs small script programs that open, read, write, position and shorten files in a temporary
 * folder, then compares the variables, the error number and the bytes left on disk. Building a
 * fileRun already runs the program to its end, so the checks that follow look at a finished task.
 * File contents are read back by path from outside the task, which relies on the run having closed
 * its files. Tests about the journal create their journal object before the fileRun, because the
 * entries are made during the run.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/sclFile.h"
#include "script/testTask.h"
#include "support/recordingJournal.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "variableText.h"

namespace {

// Runs the program with "$D" replaced by the folder's path.
struct fileRun {
    // The task is built from a source that is still empty. The text goes into source.code in the
    // body, so it has to be there before task.run() is called.
    explicit fileRun(const tempDir& dir, std::string text, int32_t stopAfter = -1) : source(""), task(source)
    {
        // One occurrence is replaced per pass and the search starts again from the front, so a
        // program that names the folder several times gets the path in each place. The loop ends
        // when find gives npos.
        for (size_t p; (p = text.find("$D")) != std::string::npos;)
            text.replace(p, 2, dir.path());
        code = text;
        source.code.assign(code.data(), static_cast<int32_t>(code.size()));
        // Must be set before run(). The default of -1 suits programs that end by themselves; the
        // endless loop in one test passes 50 to be told to stop.
        task.stopAfter = stopAfter;
        ended = task.run();
    }
    std::string text(const char* name) { return variableText(task, name); }
    std::string code;
    // Members are built in the order of declaration, so source has to stay above task, whose
    // constructor takes it.
    testProgram source;
    testTask task;
    int ended;
};

TEST(OPEN, LinesOfATypeTwoFileComeWithCarriageReturns)
{
    tempDir dir;
    dir.write("a.txt", "A\nB\n");
    // The file has two lines and the program reads three. The third INPUT# leaves C$ empty and
    // raises no error.
    fileRun r(dir, "OPEN 1, \"$D/a.txt\", 1, 2\nINPUT# 1, A$\nINPUT# 1, B$\nINPUT# 1, C$\nCLOSE 1");
    ASSERT_EQ(-1, r.task.error());
    EXPECT_EQ("A\r", r.text("A$"));
    EXPECT_EQ("B\r", r.text("B$"));
    EXPECT_EQ("", r.text("C$"));
}

TEST(PRINTFILE, WritesLineFeedsForCarriageReturnsAndEndsTheListAsItSays)
{
    tempDir dir;
    // The length adds up as "x", line feed, "y", line feed (4 bytes), then "a1" with no line end
    // because of the closing semicolon (6), then "b", tab, "2", line feed (10). Offset 2 is the
    // "y", so the last PRINT# turns it into "Y" in place and the length stays 10.
    fileRun r(dir, "OPEN 7, \"$D/w.txt\", 2, 2\nPRINT# 7, \"x\" + CHR$(13) + \"y\"\nPRINT# 7, \"a\"; 1;\nPRINT# 7, \"b\", 2\n"
                   "L = FLEN(7) : P = FPOS(7)\nSETFPOS 7, 2\nQ = FPOS(7)\nPRINT# 7, \"Y\";\nLAST = FLEN(7)");
    ASSERT_EQ(-1, r.task.error());
    EXPECT_EQ("x\nY\na1b\t2\n", tempDir::read(dir.file("w.txt")));
    EXPECT_EQ("10", r.text("L"));
    EXPECT_EQ("10", r.text("P"));
    EXPECT_EQ("2", r.text("Q"));
    EXPECT_EQ("10", r.text("LAST"));
    EXPECT_TRUE(r.task.openFiles().empty()) << "the run's end closes its files";
}

TEST(OPEN, AMissingFileIsReportedThroughTheStatusOrEndsTheProgramWithAJournalLine)
{
    tempDir dir;
    {
        // With a status variable the failed OPEN sets it to FALSE and the next statement still
        // runs. Number 1 is then opened again to show that the failure did not occupy it.
        fileRun r(dir, "OPEN 1, \"$D/absent\", 1, 1, OK%\nN = 1\nOPEN 1, \"$D/w\", 2, 1, AGAIN%");
        EXPECT_EQ(-1, r.task.error());
        EXPECT_EQ("FALSE", r.text("OK%"));
        EXPECT_EQ("1", r.text("N"));
        EXPECT_EQ("TRUE", r.text("AGAIN%")) << "the failed OPEN left its number free";
    }
    // Created only after the first run has gone out of scope, so the single entry expected below
    // can come only from the second program.
    recordingJournal journal;
    fileRun r(dir, "OPEN 1, \"$D/absent\", 1, 1\nN = 1");
    // Without a status variable the program ends early but not as an error: run() gives 1 and the
    // error stays -1, while N was never assigned.
    EXPECT_EQ(1, r.ended);
    EXPECT_EQ(-1, r.task.error());
    EXPECT_EQ("(none)", r.text("N"));
    auto entries = journal.snapshot();
    ASSERT_EQ(1u, entries.size());
    EXPECT_NE(std::string::npos, entries[0].text.find("TEST")) << entries[0].text;
    EXPECT_NE(std::string::npos, entries[0].text.find(dir.file("absent"))) << entries[0].text;
}

TEST(OPEN, FilesCloseWhenTheTasksAreToldToStop)
{
    tempDir dir;
    // The loop never ends by itself, so only the stop can end the run, and run() then gives 0. The
    // "a" written before the loop must still reach the disk.
    fileRun r(dir, "OPEN 1, \"$D/w\", 2, 1\nPRINT# 1, \"a\";\nWHILE 1 = 1\nENDDO", 50);
    EXPECT_EQ(0, r.ended);
    EXPECT_TRUE(r.task.openFiles().empty());
    EXPECT_EQ("a", tempDir::read(dir.file("w")));
}

TEST(LIMITFLEN, KeepsTheWholeLinesAfterTheCutOffset)
{
    tempDir dir;
    // 1000 bytes: lines of 9 bytes and a line feed; the first line end at or after 800 is at 809.
    std::string lines;
    // 100 lines of 10 bytes make the 1000 bytes that the offsets in the table are worked out from.
    for (int i = 0; i < 100; ++i)
        lines += std::string(9, static_cast<char>('a' + i % 26)) + "\n";
    std::string crLines = lines;
    for (char& c : crLines)
        if (c == '\n')
            c = '\r';
    std::string noEnd(1000, 'z');
    // The kept column is what must remain of content before "fin" is added. With a limit of 400
    // the cut falls at 800, leaving 200 bytes. The rest of the line around the cut is dropped too,
    // so the kept part starts at 810 and has 190 bytes. Where the type's own line end does not
    // occur, all 200 bytes stay.
    struct {
        const char* name;
        const char* type;
        std::string content;
        const char* limit;
        std::string kept;
    } cases[] = {
        {"type 2 cuts after a line feed", "2", lines, "400", lines.substr(810)},
        {"type 1 cuts after a carriage return", "1", crLines, "400", crLines.substr(810)},
        {"type 1 does not take a line feed for its line end", "1", lines, "400", lines.substr(800)},
        {"no line end keeps the last part as it is", "2", noEnd, "400", noEnd.substr(800)},
        {"a file within the limit stays", "2", lines, "1000", lines},
    };
    for (const auto& c : cases) {
        dir.write("l.txt", c.content);
        // The PRINT# after the cut shows that writing goes on at the new end of the file, also
        // when the file was within its limit and nothing was cut.
        fileRun r(dir, std::string("OPEN 3, \"$D/l.txt\", 3, ") + c.type + "\nLIMITFLEN 3, " + c.limit +
                           "\nPRINT# 3, \"fin\";\nN = FLEN(3)");
        ASSERT_EQ(-1, r.task.error()) << c.name;
        EXPECT_EQ(c.kept + "fin", tempDir::read(dir.file("l.txt"))) << c.name;
        // The 3 is the length of "fin": 190 kept bytes give 193, and 200 give 203.
        EXPECT_EQ(std::to_string(c.kept.size() + 3), r.text("N")) << c.name;
    }
    // What is printed after the cut belongs in l.txt alone and must not turn up in the file with
    // the added suffix.
    EXPECT_EQ(std::string::npos, std::string(tempDir::read(dir.file("l.txt.limit~"))).find("fin"));
}

TEST(FILES, BadUseRaisesItsError)
{
    tempDir dir;
    dir.write("r.txt", "line\n");
    struct {
        const char* name;
        const char* text;
        int32_t error;
        // Counted from 0 in the program text, as in "CLOSE 4", where the 4 stands at 6. A row with
        // -1 leaves the offset unchecked.
        long offset;
    } cases[] = {
        {"mode 4", "OPEN 1, \"$D/r.txt\", 4, 1", sclError::illegalValue, -1},
        {"type 3", "OPEN 1, \"$D/r.txt\", 1, 3", sclError::illegalValue, -1},
        {"number in use", "OPEN 1, \"$D/r.txt\", 1, 1\nOPEN 1, \"$D/r.txt\", 1, 1", sclError::duplicateFileNumber, -1},
        {"close of no file", "CLOSE 4", sclError::fileNotOpen, 6},
        {"length of no file", "N = FLEN(4)", sclError::fileNotOpen, 9},
        {"position of a number that is no file number", "OPEN 0, \"$D/r.txt\", 1, 1\nN = FPOS(-1)", sclError::fileNotOpen, -1},
        {"writing a file opened for reading", "OPEN 1, \"$D/r.txt\", 1, 1\nPRINT# 1, \"x\"", sclError::fileOpenedForReadingOnly,
         -1},
        {"limiting a file opened for reading", "OPEN 1, \"$D/r.txt\", 1, 1\nLIMITFLEN 1, 2", sclError::fileOpenedForReadingOnly,
         -1},
        {"reading into a number", "OPEN 1, \"$D/r.txt\", 1, 1\nINPUT# 1, N", sclError::stringVariableExpected, -1},
        {"journal line with a trailing separator", "LOG \"a\";", sclError::badExpressionListTermination, -1},
    };
    for (const auto& c : cases) {
        fileRun r(dir, c.text);
        EXPECT_EQ(c.error, r.task.error()) << c.name;
        if (c.offset >= 0) {
            EXPECT_EQ(c.offset, r.task.errorOffset()) << c.name;
        }
        // An OPEN that succeeded before the error must not leave its file open once the run has
        // ended.
        EXPECT_TRUE(r.task.openFiles().empty()) << c.name;
    }
    // The first file of a number stays open and readable after the refused second OPEN.
    fileRun r(dir, "OPEN 1, \"$D/r.txt\", 1, 2\nOPEN 1, \"$D/w.txt\", 2, 2, OK%\nX = 1", 100);
    // The second OPEN has a status variable, yet a number already in use is still raised as an
    // error. The status covers a file that can't be opened, not a misuse of the number.
    EXPECT_EQ(sclError::duplicateFileNumber, r.task.error());
    EXPECT_EQ(std::string::npos, std::string(tempDir::read(dir.file("r.txt"))).find("x"));
}

TEST(INPUTFILE, ReadsWhatTheFileHoldsAndNothingFromAWriteOnlyFile)
{
    tempDir dir;
    dir.write("r.txt", "abcdef");
    // The three reads of file 1 take 2 bytes, then the remaining 4, then nothing at the end of the
    // file. The length 4000000000 doesn't fit a signed 32-bit integer. File 2 is set back to 0
    // after "zz" was written, so there are bytes ahead of the position, and the empty results come
    // from its mode and not from the end of the file.
    fileRun r(dir, "OPEN 1, \"$D/r.txt\", 1, 1\nINPUT# 1, A$, 2\nINPUT# 1, B$, 4000000000\nINPUT# 1, C$, 3\n"
                   "OPEN 2, \"$D/w.txt\", 2, 1\nPRINT# 2, \"zz\"\nSETFPOS 2, 0\nINPUT# 2, D$\nINPUT# 2, E$, 2");
    ASSERT_EQ(-1, r.task.error());
    EXPECT_EQ("ab", r.text("A$"));
    EXPECT_EQ("cdef", r.text("B$")) << "a length beyond the file reads what it holds";
    EXPECT_EQ("", r.text("C$"));
    EXPECT_EQ("", r.text("D$"));
    EXPECT_EQ("", r.text("E$"));
}

TEST(PRINTFILE, AFailedWriteIsJournaledOnceAndTheProgramGoesOn)
{
    tempDir dir;
    recordingJournal journal;
    // On Linux /dev/full can be opened, but writes to it fail for lack of space. Both PRINT#
    // statements meet that failure, and a single entry is expected for the file.
    fileRun r(dir, "OPEN 1, \"/dev/full\", 2, 1\nPRINT# 1, \"a\"\nPRINT# 1, \"b\"\nN = 1");
    EXPECT_EQ(-1, r.task.error());
    EXPECT_EQ("1", r.text("N"));
    auto entries = journal.snapshot();
    ASSERT_EQ(1u, entries.size());
    EXPECT_NE(std::string::npos, entries[0].text.find("/dev/full")) << entries[0].text;
}

TEST(LOG, WritesItsKindAndOnlyLogReachesTheWindow)
{
    tempDir dir;
    testJournal journal;
    // Has to come before the run, since the window's entries are collected while the program
    // writes them.
    plog::setDisplay(&journal.display);
    fileRun r(dir, "LOG \"n\"; 1\nLOGR \"r\"\nLOGG \"g\"\nLOGB \"b\"\nLOGC \"c\"\nLOGM \"m\"\nLOGY \"y\"\nLOG \"\"\n"
                   "FILELOG \"f\"\nFILELOGY \"fy\", 2");
    ASSERT_EQ(-1, r.task.error());
    auto lines = journal.lines();
    std::string letters;
    std::string texts;
    for (const std::string& line : lines) {
        letters += line.substr(0, 1);
        // The text of a line begins after its first " - ", which is 3 characters long.
        texts += line.substr(line.find(" - ") + 3) + "|";
    }
    // The first seven letters come from the LOG family in program order, the last N and Y from
    // FILELOG and FILELOGY. The empty LOG would have added another N between them.
    EXPECT_EQ("NRGBCMYNY", letters);
    EXPECT_EQ("n1|r|g|b|c|m|y|f|fy\\t2|", texts) << "the journal shows a tab as \\t";
    auto shown = journal.display.entries();
    ASSERT_EQ(7u, shown.size()) << "FILELOG stays out of the window, an empty LOG writes nothing";
    EXPECT_EQ(plogKind::ordinary, shown[0].kind);
    EXPECT_EQ(plogKind::registerError, shown[1].kind);
    // Index 6 is the line of LOGY, the last of the seven that reach the window.
    EXPECT_EQ(plogKind::yellow, shown[6].kind);
}

}
