/*
 * Checks the text readers of gfile on small files: words, trimmed lines, reading up to a delimiter
 * and skipping. Calls on one file follow each other, so each expectation also checks where the
 * previous call left the position. A null result means the end of the file, an empty one that
 * something was there but held no text.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/gfile.h"
#include "support/tempdir.h"

namespace {
// A text file with the given content, open for reading through the buffer.
class textFile {
public:
    // GoogleTest's fatal assertions cannot be used in a constructor, so the result is kept in
    // opened for the test to assert.
    explicit textFile(const std::string& content)
    {
        std::string path = dir.write("text.txt", content);
        opened = f.open(gfileName(path.c_str()), gfile::modeRead, 0, 0) == 1;
    }
    // Declared before f and so destroyed after it: the file is closed before its folder goes.
    tempDir dir;
    gfile f;
    bool opened;
};

std::string text(const gstr& s) { return s.isNull() ? "<null>" : std::string(s.data, s.length); }
}

TEST(gfileText, WordsStopAtTheLineFeed)
{
    textFile t("  ab c\nnext");
    ASSERT_TRUE(t.opened);
    EXPECT_EQ("ab", text(t.f.readWord()));
    EXPECT_EQ("c", text(t.f.readWord()));
    EXPECT_EQ("", text(t.f.readWord()));
    EXPECT_EQ("", text(t.f.readWord())) << "the line feed stays";
    // readLine takes the line feed that readWord left, and with it the rest of an empty line.
    EXPECT_EQ("", text(t.f.readLine()));
    EXPECT_EQ("next", text(t.f.readWord()));
    EXPECT_EQ("<null>", text(t.f.readWord()));

    textFile blanksAtEnd("x 	 ");
    EXPECT_EQ("x", text(blanksAtEnd.f.readWord()));
    EXPECT_EQ("", text(blanksAtEnd.f.readWord())) << "blanks only, then the end";
    EXPECT_EQ("<null>", text(blanksAtEnd.f.readWord()));
}

TEST(gfileText, LinesAreTrimmed)
{
    textFile t(" \t text with  inner blanks \t\r\n\n   \nCR LF line\r\nlast line");
    ASSERT_TRUE(t.opened);
    EXPECT_EQ("text with  inner blanks", text(t.f.readLine()));
    EXPECT_EQ("", text(t.f.readLine()));
    EXPECT_EQ("", text(t.f.readLine()));
    EXPECT_EQ("CR LF line", text(t.f.readLine()));
    EXPECT_EQ("last line", text(t.f.readLine()));
    EXPECT_EQ("<null>", text(t.f.readLine()));

    textFile blanksAtEnd("x\n  ");
    blanksAtEnd.f.readLine();
    EXPECT_EQ("", text(blanksAtEnd.f.readLine()));
    EXPECT_EQ("<null>", text(blanksAtEnd.f.readLine()));
}

TEST(gfileText, LongLinesAreReadWhole)
{
    // Longer than the 4096-byte buffer, so the text is put together from several fills. 4096 is no
    // multiple of 26, so a lost buffer would shift the letters.
    std::string longLine;
    for (int i = 0; i < 9000; ++i)
        longLine += static_cast<char>('a' + i % 26);
    textFile t("short\n" + longLine + "\n" + longLine.substr(0, 513));
    ASSERT_TRUE(t.opened);
    EXPECT_EQ("short", text(t.f.readLine()));
    EXPECT_EQ(longLine, text(t.f.readLine()));
    EXPECT_EQ(longLine.substr(0, 513), text(t.f.readWord()));
}

TEST(gfileText, ReadUntilFlags)
{
    textFile t("key=value;rest");
    ASSERT_TRUE(t.opened);
    // Kept and not consumed: the delimiter ends the text and is read again.
    EXPECT_EQ("key=", text(t.f.readUntil('=', nullptr, 0, false, true)));
    // With the fourth argument true and the fifth false the delimiter is consumed but left out of
    // the text. The text starts with the = that the previous call did not consume.
    EXPECT_EQ("=value", text(t.f.readUntil(';', nullptr, 0, true, false)));
    EXPECT_EQ("rest", text(t.f.readUntil(';', nullptr, 0, true, false)));
    EXPECT_EQ("<null>", text(t.f.readUntil(';', nullptr, 0, true, false)));
    EXPECT_EQ("F", text(t.f.readUntil(';', nullptr, 'F', true, false))) << "the first character at the end";

    textFile first(";x");
    EXPECT_EQ("", text(first.f.readUntil(';', nullptr, 0, true, false))) << "empty, not null";
    EXPECT_EQ("Fx", text(first.f.readUntil(' ', isBlankChar, 'F', true, false)));
}

TEST(gfileText, SkipUntil)
{
    textFile t("# comment\nEND\nno line feed");
    ASSERT_TRUE(t.opened);
    t.f.skipUntil('\n', nullptr, true);
    EXPECT_EQ("END", text(t.f.readWord()));
    // With false the line feed stays, so the next readWord stops at once.
    t.f.skipUntil('\n', nullptr, false);
    EXPECT_EQ("", text(t.f.readWord()));
    t.f.skipUntil('\n', nullptr, true);
    t.f.skipUntil('\n', nullptr, true);
    EXPECT_EQ("<null>", text(t.f.readLine())) << "read to the end";
}

TEST(gfileText, NulAndHighBytesAreKept)
{
    // The length is given because the leading NUL would otherwise end the string. 0xE9 is negative
    // where char is signed, and must be taken neither for a blank nor for the end.
    textFile t(std::string("\0END x\n\xE9t\xE9\n", 12));
    ASSERT_TRUE(t.opened);
    EXPECT_EQ(std::string("\0END", 4), text(t.f.readWord()));
    EXPECT_EQ("x", text(t.f.readLine()));
    EXPECT_EQ("\xE9t\xE9", text(t.f.readWord()));
}
