/*
 * Checks how text passes between the code page's single bytes and UTF-8, in both directions, and
 * how UTF-8 with non-ASCII characters is told from other text. Tables pair literal byte strings
 * with the expected result, and one test ties the three functions together by converting the 256
 * byte values out and back.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/textcodec.h"

TEST(textcodec, Cp1252ToUtf8)
{
    struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {"\x80", "\xE2\x82\xAC"},
        {"\x9F", "\xC5\xB8"},
        {"\x8C\x9C", "\xC5\x92\xC5\x93"},
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        // Bytes the code page leaves undefined keep their own code point.
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.utf8, cp1252ToUtf8(c.bytes)) << c.bytes;
}

TEST(textcodec, Utf8ToCp1252)
{
    struct {
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {"Op\xC3\xA9rations termin\xC3\xA9"
         "es",
         "Op\xE9rations termin\xE9"
         "es"},
        {"\xE2\x82\xAC\xE2\x80\x99\xC5\x93", "\x80\x92\x9C"},
        // No byte in the code page: a question mark.
        {"\xE2\x98\x83", "?"},
        {"\xE4\xB8\xAD", "?"},
        {"\xF0\x9F\x98\x80x", "?x"},
        // Invalid UTF-8 is kept byte for byte: such text already is the code page's.
        {"\xE9t\xE9", "\xE9t\xE9"},
        {"\xC3", "\xC3"},
        {"\xC0\xAF", "\xC0\xAF"},
        {"\xED\xA0\x80", "\xED\xA0\x80"},
        {"\xE2\x82", "\xE2\x82"},
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, utf8ToCp1252(c.utf8)) << c.utf8;
}

TEST(textcodec, EveryByteRoundTrips)
{
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string utf8 = cp1252ToUtf8(all);
    EXPECT_TRUE(isNonAsciiUtf8(utf8));
    // This holds only if the bytes the code page leaves undefined come back too: 0x81 goes out as
    // C2 81 and must return as 0x81, not as a question mark.
    EXPECT_EQ(all, utf8ToCp1252(utf8));
}

TEST(textcodec, RecognisesUtf8WithNonAsciiText)
{
    struct {
        std::string text;
        bool result;
    } cases[] = {
        {"", false},         {"plain", false},        {"caf\xC3\xA9", true},
        {"caf\xE9", false},  {"\xC3\xA9\xE9", false}, {"\xF0\x9F\x98\x80", true},
        {"\xC0\x80", false},
    };
    // One bad byte spoils the whole text: C3 A9 alone would count, but the E9 after it starts a
    // sequence that never ends, so the answer is false.
    for (const auto& c : cases)
        EXPECT_EQ(c.result, isNonAsciiUtf8(c.text)) << c.text;
}
