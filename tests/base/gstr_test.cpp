/*
 * Pins down the behaviour of gstr, a counted byte string in which null and empty differ, together
 * with the item parsers for comma-separated lists, the escaped and formatted text forms, the
 * hexadecimal dump and the binary stream form. Most tests run a table of inputs through one call
 * and compare both the result and what a refusal leaves behind, which differs from method to
 * method. Strings are compared through textOrNull so that embedded NULs count and null shows as
 * "(null)". The round trips run over all 256 byte values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/gexception.h"
#include "base/gstr.h"
#include "base/gbyteStream.h"
#include "support/numericLocale.h"
#include "support/textOrNull.h"

namespace {

// The length comes from the std::string, so NUL bytes inside the text are kept.
gstr fromBytes(const std::string& b) { return gstr(b.data(), static_cast<int32_t>(b.size())); }

// Starts from a null string and puts the NUL first, so code that stops at a NUL would see nothing
// of the other 255 bytes.
gstr allBytes()
{
    gstr s;
    for (int c = 0; c < 256; ++c)
        s.appendCharacter(static_cast<char>(c));
    return s;
}

// Every stored gstr must end with a NUL at its length.
void expectTerminated(const gstr& s)
{
    // A null string has no buffer and so no terminator to check.
    if (s.data) {
        EXPECT_EQ(0, s.data[s.length]);
    }
}

} // namespace

// ---- storage ----

TEST(gstr, NullAndEmptyStayApartThroughCopyAndAssignment)
{
    gstr null;
    gstr empty("");
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    gstr a(null), b(empty);
    EXPECT_TRUE(a.isNull());
    EXPECT_FALSE(b.isNull());
    gstr c("x"), d("x");
    c = null;
    d = empty;
    EXPECT_TRUE(c.isNull());
    EXPECT_FALSE(d.isNull());
    EXPECT_EQ(0, d.length);
    gstr e("x");
    e = static_cast<const char*>(nullptr);
    EXPECT_TRUE(e.isNull());
    gstr f(gstr::emptyString);
    EXPECT_FALSE(f.isNull());
    // A copy of the shared empty string gets a buffer of its own, so changing the copy cannot
    // reach the constant.
    EXPECT_NE(gstr::emptyString.data, f.data);
    EXPECT_TRUE(gstr::nullString.isNull());
    // Comparison does not see the difference.
    EXPECT_EQ(0, null.compare(empty));
    EXPECT_EQ(0, empty.compareNoCase(null));
    EXPECT_TRUE(null == empty);
}

TEST(gstr, LengthAndAppendKeepNullUntilSomethingIsStored)
{
    gstr s;
    s.append("", 0);
    EXPECT_TRUE(s.isNull());
    s.append(gstr::emptyString);
    EXPECT_TRUE(s.isNull());
    // A length of -1 leaves the string null, while 0 gives it a buffer that holds just the
    // terminating NUL. Appending nothing, as above, does not create that buffer.
    s.setLength(-1);
    EXPECT_TRUE(s.isNull());
    s.setLength(0);
    EXPECT_FALSE(s.isNull());
    expectTerminated(s);

    gstr t;
    t.appendCharacter('q');
    EXPECT_EQ("q", textOrNull(t));
    t.append("rs\0t", 4);
    EXPECT_EQ(std::string("qrs\0t", 5), textOrNull(t));
    expectTerminated(t);
    t.setLength(2);
    EXPECT_EQ("qr", textOrNull(t));
    expectTerminated(t);
    char* before = t.data;
    t.setLength(2);
    // Setting the length it already has keeps the buffer, so pointers into it stay good.
    EXPECT_EQ(before, t.data);

    gstr u("abc");
    u.assign("\0x", 2);
    EXPECT_EQ(std::string("\0x", 2), textOrNull(u));
    EXPECT_TRUE(u.clear().isNull());
}

TEST(gstr, OwnBufferAsInput)
{
    gstr s("hello world");
    // Throughout this test the argument lies inside the string being changed, so the old bytes
    // must be read before they are freed or overwritten. Here the source is the tail "world" of
    // the same buffer.
    s = s.data + 6;
    EXPECT_EQ("world", textOrNull(s));
    // Takes "orl" from offset 1 of "world" and adds it at the end.
    s.append(s.data + 1, 3);
    EXPECT_EQ("worldorl", textOrNull(s));
    s.append(s);
    EXPECT_EQ("worldorlworldorl", textOrNull(s));
    s = s;
    EXPECT_EQ("worldorlworldorl", textOrNull(s));

    gstr item("  x , y");
    // A second item follows the comma, so the text is not one whole item; the refusal nulls the
    // string whose own bytes were being read.
    EXPECT_FALSE(item.interpret(item.data));
    EXPECT_TRUE(item.isNull());
    gstr quoted("\"a\\tb\"");
    EXPECT_TRUE(quoted.interpret(quoted.data));
    EXPECT_EQ("a\tb", textOrNull(quoted));

    gstr p("x%y");
    // The string is pattern and replacement at once: 'x', then the whole old "x%y" for the percent
    // sign, then 'y'.
    EXPECT_EQ(1, p.substitutePercent(p, p));
    EXPECT_EQ("xx%yy", textOrNull(p));

    gstr f("^1!");
    // The old text stays in front, and its pattern, with ^1 replaced by that same old text, adds
    // "^1!" and then "!".
    f.appendFormat(f, f);
    EXPECT_EQ("^1!^1!!", textOrNull(f));

    gstr r("aba");
    // Both 'a' become the old "aba" around the 'b'. Reading the replacement after the first change
    // would give a longer text.
    r.replaceCharacter('a', r);
    EXPECT_EQ("abababa", textOrNull(r));

    gstr e("\"");
    // Four characters follow the original quote: an opening quote, a backslash, the escaped quote
    // and a closing quote.
    e.appendEscaped(e, true);
    EXPECT_EQ("\"\"\\\"\"", textOrNull(e));
}

TEST(gstr, AdoptDetachAndMove)
{
    gstr a("abc");
    gstr b("other");
    const char* bytes = a.data;
    b.adopt(a); // a move: one owner, no double free
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(bytes, b.data);
    EXPECT_EQ("abc", textOrNull(b));
    // Adopting itself must leave the string as it is; releasing the old bytes first would lose the
    // text.
    b.adopt(b);
    EXPECT_EQ("abc", textOrNull(b));
    gstr c = b.moveTo();
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ("abc", textOrNull(c));
    gstr d(std::move(c));
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ("abc", textOrNull(d));
}

TEST(gstr, LoadStringReadsTheTableInTheSystemCodePage)
{
    gstr s;
    s.loadString(59020);
    EXPECT_EQ("Fichier de station ^1 ouvert", textOrNull(s));
    s.loadString(59021);
    // The literal is split after \xE9 because a hexadecimal escape takes every hex digit that
    // follows, and the next letter, 'e', is one.
    EXPECT_EQ("Op\xE9rations termin\xE9"
              "es, station ferm\xE9"
              "e",
              textOrNull(s));
    // Here the result is an empty string, not a null one.
    s.loadString(1);
    EXPECT_FALSE(s.isNull());
    EXPECT_EQ(0, s.length);
}

// ---- item parsers ----

namespace {
// Negative, so it cannot be mistaken for an offset into the text.
constexpr int notSet = -1;

// One row: the text, the result, the value (when the result is not 0) and where `next` ends
// (an offset into the text; notSet when it must stay untouched).
template <typename T>
struct parseCase {
    const char* text;
    int result;
    T value;
    int next;
};

// Runs each row through both forms of a parser, the plain one and the one that also reports where
// the next item starts, and expects the same result from both. The result is 1 when the text ends
// after the value, 2 when a comma follows and 0 when the text is refused. The value is checked
// only when the result is not 0.
template <typename T, typename Plain, typename Item>
void runParseTable(const std::vector<parseCase<T>>& cases, Plain plain, Item item)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text «") + c.text + "»");
        T out{};
        EXPECT_EQ(c.result, plain(c.text, out));
        if (c.result) {
            EXPECT_EQ(c.value, out);
        }
        // The pointers are compared, not the characters, so a parser that touches next on a
        // refusal is caught.
        const char* sentinel = "sentinel";
        const char* next = sentinel;
        T itemOut{};
        EXPECT_EQ(c.result, item(c.text, next, itemOut));
        if (c.result) {
            EXPECT_EQ(c.value, itemOut);
        }
        if (c.next == notSet) {
            EXPECT_EQ(sentinel, next);
        } else
            EXPECT_EQ(c.text + c.next, next);
    }
}
} // namespace

// A comma counts with the blanks on both sides of it: in " , x" the next item starts at offset 3.
// A lone "," still gives 2, with next at the end of the text. Any other character gives 0 and
// leaves next alone.
TEST(itemParsers, EndOfItem)
{
    struct {
        const char* text;
        int listEnd;
        int skip;
        int next;
    } cases[] = {
        {"", 1, 1, 0},    {"  \t", 1, 1, 3},    {" , x", 2, 2, 3},   {",", 2, 2, 1},
        {",  ", 2, 2, 3}, {" x", 0, 0, notSet}, {";", 0, 0, notSet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.listEnd, checkListEnd(c.text));
        const char* next = nullptr;
        EXPECT_EQ(c.skip, skipToNextItem(c.text, next));
        EXPECT_EQ(c.next == notSet ? nullptr : c.text + c.next, next);
    }
}

TEST(itemParsers, Integers)
{
    // Integers take a minus sign but no plus sign and no leading blanks. Blanks are allowed after
    // the number: in "12 ,\t x" the next item is the 'x' at offset 6. A value one past either end
    // of the range is refused, not wrapped or clamped.
    runParseTable<int32_t>(
        {
            {"0", 1, 0, 1},
            {"12 ", 1, 12, 3},
            {"12,x", 2, 12, 3},
            {"12 ,\t x", 2, 12, 6},
            {"12,", 2, 12, 3},
            {"-0", 1, 0, 2},
            {"-2147483648", 1, INT32_MIN, 11},
            {"2147483647", 1, INT32_MAX, 10},
            {"2147483648", 0, 0, notSet},
            {"-2147483649", 0, 0, notSet},
            {"99999999999999999999", 0, 0, notSet},
            {" 12", 0, 0, notSet},
            {"+5", 0, 0, notSet},
            {"-", 0, 0, notSet},
            {"", 0, 0, notSet},
            {"12x", 0, 0, notSet},
            {"1 2", 0, 0, notSet},
            {"0x10", 0, 0, notSet},
        },
        [](const char* t, int32_t& o) { return parseInteger(t, o); },
        [](const char* t, const char*& n, int32_t& o) { return parseIntegerItem(t, n, o); });
}

TEST(itemParsers, UnsignedAndShorts)
{
    // A minus sign is refused outright, so "-1" cannot wrap round to 4294967295.
    runParseTable<uint32_t>(
        {
            {"4294967295", 1, 4294967295u, 10},
            {"4294967296", 0, 0, notSet},
            {"0, 1", 2, 0, 3},
            {"-1", 0, 0, notSet},
            {"+1", 0, 0, notSet},
            {" 1", 0, 0, notSet},
        },
        [](const char* t, uint32_t& o) { return parseUnsigned(t, o); },
        [](const char* t, const char*& n, uint32_t& o) { return parseUnsignedItem(t, n, o); });
    // Both ends of the 16-bit range pass and their neighbours fail, so the range is checked before
    // the value is narrowed.
    runParseTable<int16_t>(
        {
            {"32767", 1, 32767, 5},
            {"-32768 ,7", 2, -32768, 8},
            {"32768", 0, 0, notSet},
            {"-32769", 0, 0, notSet},
            {"+1", 0, 0, notSet},
        },
        [](const char* t, int16_t& o) { return parseShort(t, o); },
        [](const char* t, const char*& n, int16_t& o) { return parseShortItem(t, n, o); });
    // Even "-0" is refused, though its value would fit: the sign itself is not accepted.
    runParseTable<uint16_t>(
        {
            {"65535", 1, 65535, 5},
            {"0,", 2, 0, 2},
            {"65536", 0, 0, notSet},
            {"-0", 0, 0, notSet},
        },
        [](const char* t, uint16_t& o) { return parseUnsignedShort(t, o); },
        [](const char* t, const char*& n, uint16_t& o) { return parseUnsignedShortItem(t, n, o); });
}

TEST(itemParsers, Doubles)
{
    // Unlike the integer parsers, this one skips leading blanks. The comma is the list separator,
    // so "1,5" is the value 1 with another item at offset 2. Overflow such as 1e999 is refused,
    // and so is the word "inf".
    runParseTable<double>(
        {
            {" 1.5", 1, 1.5, 4},
            {"-2.5e3 , 4", 2, -2500.0, 9},
            {"1,5", 2, 1.0, 2},
            {"1e-5", 1, 1e-5, 4},
            {".5", 1, 0.5, 2},
            {"1e999", 0, 0, notSet},
            {"-1e999", 0, 0, notSet},
            {"inf", 0, 0, notSet},
            {"abc", 0, 0, notSet},
            {"", 0, 0, notSet},
            {"1.5x", 0, 0, notSet},
        },
        [](const char* t, double& o) { return parseDouble(t, o); },
        [](const char* t, const char*& n, double& o) { return parseDoubleItem(t, n, o); });
}

TEST(itemParsers, DoublesIgnoreTheUsersLocale)
{
    numericLocaleScope locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    double out = 0;
    // With a decimal comma in force, a parser that followed the locale would stop at the point in
    // "1.5" and would read "1,5" as one number.
    EXPECT_EQ(1, parseDouble("1.5", out));
    EXPECT_EQ(1.5, out);
    EXPECT_EQ(2, parseDouble("1,5", out));
    EXPECT_EQ(1.0, out);
}

TEST(itemParsers, IpAddresses)
{
    // Copies the four parts in memory order, so the expected value is in network byte order
    // whatever the machine's own order is.
    auto ip = [](unsigned a, unsigned b, unsigned c, unsigned d) {
        unsigned char bytes[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b), static_cast<unsigned char>(c),
                                  static_cast<unsigned char>(d)};
        uint32_t v;
        std::memcpy(&v, bytes, 4);
        return v;
    };
    auto plainUnchecked = [](const char* t, uint32_t& o) { return parseIpAddress(t, o, false); };
    auto itemUnchecked = [](const char* t, const char*& n, uint32_t& o) { return parseIpAddressItem(t, n, o, false); };
    runParseTable<uint32_t>(
        {
            {"192.168.1.2", 1, ip(192, 168, 1, 2), 11},
            {"10.0.0.1 , x", 2, ip(10, 0, 0, 1), 11},
            {"0.0.0.0", 1, 0, 7},
            {"127.0.0.2", 1, ip(127, 0, 0, 2), 9},
            {"255.255.255.255", 1, 0xFFFFFFFFu, 15},
            {"256.0.0.1", 0, 0, notSet},
            {"1..2.3", 0, 0, notSet},
            {"1.2.3", 0, 0, notSet},
            {"1.2.3.", 0, 0, notSet},
            {"1.2.3.4.5", 0, 0, notSet},
            {" 1.2.3.4", 0, 0, notSet},
            {"1.2.3.-4", 0, 0, notSet},
            {"99999999999.1.1.1", 0, 0, notSet},
        },
        plainUnchecked, itemUnchecked);
    runParseTable<uint32_t>(
        {
            {"127.0.0.1", 1, ip(127, 0, 0, 1), 9},
            {"223.255.255.255", 1, ip(223, 255, 255, 255), 15},
            {"1.0.0.0", 1, ip(1, 0, 0, 0), 7},
            {"127.0.0.2", 0, 0, notSet},
            {"0.1.2.3", 0, 0, notSet},
            {"224.0.0.1", 0, 0, notSet},
        },
        [](const char* t, uint32_t& o) { return parseIpAddress(t, o, true); },
        [](const char* t, const char*& n, uint32_t& o) { return parseIpAddressItem(t, n, o, true); });
}

TEST(gstr, InterpretItem)
{
    // A quote opens a quoted item only as its first character after blanks; further in, quotes and
    // backslashes are plain text, as in a"b\c. Inside quotes the escapes are decoded and a comma
    // is text. After the closing quote only blanks, a comma or the end may follow.
    struct {
        const char* text;
        bool raw;
        int result;
        const char* value; // null: the string must be null
        // The length is given apart because a decoded value can hold a NUL, as the row with \0z
        // does.
        int valueLength;
        int next;
    } cases[] = {
        {"  abc  , def", false, 2, "abc", 3, 9},
        {"", false, 1, "", 0, 0},
        {"   ", false, 1, "", 0, 3},
        {",x", false, 2, "", 0, 1},
        {"a\"b\\c", false, 1, "a\"b\\c", 5, 5},
        {"\"a\\tb\"", false, 1, "a\tb", 3, 6},
        {"\"\"", false, 1, "", 0, 2},
        {" \"a,b\" , c", false, 2, "a,b", 3, 9},
        {"\"\\x41\\x6a\\q\\\\\\\"\"", false, 1, "Ajq\\\"", 5, 16},
        {"\"\\0z\"", false, 1, "\0z", 2, 5},
        {"\"abc", false, 0, nullptr, 0, notSet},
        {"\"abc\" x", false, 0, nullptr, 0, notSet},
        {"\"ab\\", false, 0, nullptr, 0, notSet},
        {"\"\\x4\"", false, 0, nullptr, 0, notSet},
        {"\"\\x\"", false, 0, nullptr, 0, notSet},
        // Raw: no quotes, no blanks skipped, escapes still decoded, next untouched.
        {"  a\"b\\n", true, 1, "  a\"b\n", 6, notSet},
        {"", true, 1, "", 0, notSet},
        {"ab\\x", true, 0, nullptr, 0, notSet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text «") + c.text + "»" + (c.raw ? " raw" : ""));
        // The old text shows that a refusal nulls the string and does not leave it as it was.
        gstr s("previous");
        const char* sentinel = "sentinel";
        const char* next = sentinel;
        EXPECT_EQ(c.result, s.interpretItem(c.text, next, c.raw));
        if (c.value) {
            EXPECT_EQ(std::string(c.value, static_cast<size_t>(c.valueLength)), textOrNull(s));
            expectTerminated(s);
        } else {
            EXPECT_TRUE(s.isNull());
        }
        EXPECT_EQ(c.next == notSet ? sentinel : c.text + c.next, next);
    }
}

TEST(gstr, InterpretWholeText)
{
    gstr s;
    // interpret wants the whole text to be one item, so a value followed by a comma fails here
    // although interpretItem would return 2.
    EXPECT_FALSE(s.interpret("a,b"));
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(s.interpret(" abc "));
    EXPECT_EQ("abc", textOrNull(s));
    EXPECT_TRUE(s.interpret("\"x y\""));
    EXPECT_EQ("x y", textOrNull(s));
    EXPECT_FALSE(s.interpret("\"x"));
    EXPECT_TRUE(s.isNull());
}

// ---- escapes ----

TEST(gstr, EscapeSequences)
{
    // The cursor moves past a good sequence, by 2 or, for \x with its two hex digits, by 4, and
    // stays put on a bad one. A backslash before a character with no special meaning gives that
    // character, so \a is the letter 'a' and not the bell.
    struct {
        const char* text;
        bool ok;
        int byte;
        int advance;
    } cases[] = {
        {"\\0", true, 0, 2},       {"\\b", true, 8, 2},    {"\\t", true, 9, 2},     {"\\n", true, 10, 2},
        {"\\v", true, 11, 2},      {"\\f", true, 12, 2},   {"\\r", true, 13, 2},    {"\\x4a", true, 0x4A, 4},
        {"\\xFf", true, 0xFF, 4},  {"\\x00", true, 0, 4},  {"\\\\", true, '\\', 2}, {"\\\"", true, '"', 2},
        {"\\\xE9", true, 0xE9, 2}, {"\\a", true, 'a', 2},  {"\\x", false, 0, 0},    {"\\x4", false, 0, 0},
        {"\\xG1", false, 0, 0},    {"\\x1G", false, 0, 0}, {"\\", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const char* cursor = c.text;
        unsigned char out = 0x55;
        EXPECT_EQ(c.ok, gstr::interpretBackslashEscapeSequence(cursor, out));
        EXPECT_EQ(c.text + c.advance, cursor);
        if (c.ok) {
            EXPECT_EQ(c.byte, out);
        }
    }
    // Text that does not begin with a backslash is the caller's mistake and throws, while a
    // malformed sequence only returns false.
    const char* plain = "a";
    unsigned char out;
    try {
        gstr::interpretBackslashEscapeSequence(plain, out);
        ADD_FAILURE() << "nothing thrown";
    } catch (const gtextException& e) {
        EXPECT_STREQ("not an escape sequence in gstr::interpretBackslashEscapeSequence()", e.what());
    }
}

TEST(gstr, EscapedFormOfSingleBytes)
{
    // This call escapes whatever it is given, even a plain 'a'. Control bytes without a letter of
    // their own, and bytes from 127 up, take the form \x with two upper-case digits.
    struct {
        unsigned char c;
        const char* text;
    } cases[] = {
        {0, "\\0"},    {8, "\\b"},     {9, "\\t"},   {10, "\\n"},  {11, "\\v"},    {12, "\\f"},     {13, "\\r"},
        {'"', "\\\""}, {'\\', "\\\\"}, {'a', "\\a"}, {1, "\\x01"}, {127, "\\x7F"}, {0xE9, "\\xE9"}, {0xA0, "\\xA0"},
    };
    for (const auto& c : cases) {
        gstr s;
        s.appendEscapedCharacter(c.c);
        EXPECT_EQ(c.text, textOrNull(s)) << int(c.c);
    }
    gstr s;
    // For a whole string only the bytes that need it are escaped. With false there are no
    // surrounding quotes, so the inner quote stays as it is while the backslash is doubled and the
    // NUL becomes \0.
    s.appendEscaped(fromBytes(std::string("a\"b\\c\0", 6)), false);
    EXPECT_EQ("a\"b\\\\c\\0", textOrNull(s));
}

TEST(gstr, EscapesRoundTripForEveryByte)
{
    gstr all = allBytes();
    gstr quoted;
    quoted.appendEscaped(all, true);
    EXPECT_TRUE(quoted.isPrintable());
    gstr back;
    const char* next = nullptr;
    ASSERT_EQ(1, back.interpretItem(quoted.data, next));
    EXPECT_EQ(textOrNull(all), textOrNull(back));
    // The item must use up the whole quoted text, with next left at its terminating NUL.
    EXPECT_EQ(quoted.data + quoted.length, next);

    gstr bare;
    bare.appendEscaped(all, false);
    EXPECT_TRUE(bare.isPrintable());
    gstr rawBack;
    // The unquoted form has to be read back raw: an ordinary item would lose leading blanks and
    // end at the first comma.
    ASSERT_EQ(1, rawBack.interpretItem(bare.data, next, true));
    EXPECT_EQ(textOrNull(all), textOrNull(rawBack));

    // One byte at a time, inside a list.
    for (int c = 0; c < 256; ++c) {
        gstr item;
        // The explicit length 1 keeps the NUL byte when c is 0. Quoting is what lets a comma, a
        // blank or a quote stand as a value inside a list.
        item.appendEscaped(gstr(std::string(1, static_cast<char>(c)).data(), 1), true);
        item.append(" , next");
        gstr value;
        ASSERT_EQ(2, value.interpretItem(item.data, next)) << c;
        ASSERT_EQ(1, value.length) << c;
        EXPECT_EQ(c, value.at(0));
        EXPECT_STREQ("next", next);
    }

    gstr nullQuoted;
    // Null is written as two quotes, just like an empty string, so this form does not carry the
    // difference between them.
    nullQuoted.appendEscaped(gstr::nullString, true);
    EXPECT_EQ("\"\"", textOrNull(nullQuoted));
}

TEST(gstr, SetQuoted)
{
    gstr s("old");
    // The quotes are put round the bytes as they are: the inner quote is not escaped, so the
    // result need not read back as an item.
    s.setQuoted("a\"b", 3);
    EXPECT_EQ("\"a\"b\"", textOrNull(s));
    s.setQuoted(nullptr, 0);
    EXPECT_EQ("\"\"", textOrNull(s));
}

// ---- formatting ----

TEST(gstr, AppendFormat)
{
    // The digits 1 to 9 name the first nine arguments and 0 the tenth, so "z" is what ^0 gives.
    const gstr a1("a"), a2("b"), a3("c"), a4("d"), a5("e"), a6("f"), a7("g"), a8("h"), a9("i"), a0("z");
    // A caret before a character that is not a digit gives that character alone, so ^^ is one
    // caret and ^% a percent sign. A caret at the very end stays.
    struct {
        const char* pattern;
        const char* result;
    } cases[] = {
        {"^1 - ^2^", "a - b^"},
        {"^x", "x"},
        {"^^", "^"},
        {"^", "^"},
        {"", ""},
        {"no placeholder", "no placeholder"},
        {"^9^8^7^6^5^4^3^2^1^0", "ihgfedcbaz"},
        {"^1^1^0^1", "aaza"},
        {"100^%", "100%"},
    };
    for (const auto& c : cases) {
        // The bracket already in the string shows that the formatted text is added and does not
        // replace what is there.
        gstr s("[");
        s.appendFormat(gstr(c.pattern), a1, a2, a3, a4, a5, a6, a7, a8, a9, a0);
        EXPECT_EQ(std::string("[") + c.result, textOrNull(s)) << c.pattern;
    }
    // Null arguments append nothing; a pattern stops at its first NUL.
    gstr s("[");
    // ^3 has no argument in this call and adds nothing, just like the null and empty ones.
    s.appendFormat(gstr("^1^2^3x"), gstr::nullString, gstr::emptyString);
    EXPECT_EQ("[x", textOrNull(s));
    gstr t("[");
    t.appendFormat(gstr("a\0^1", 4), a1);
    EXPECT_EQ("[a", textOrNull(t));

    gstr n;
    // The number fills ^1, so the strings after it are counted from ^2.
    n.appendFormatNumber(gstr("n=^1 ^2"), -5, gstr("x"));
    EXPECT_EQ("n=-5 x", textOrNull(n));
}

TEST(gstr, SubstitutePercent)
{
    // Pairs are taken from the left: "%%%" gives a literal percent sign and then one substitution,
    // so the count is 1. A doubled sign is not counted. An empty pattern gives a null string, not
    // an empty one.
    struct {
        const char* pattern;
        const char* s; // null: the null string
        int count;
        const char* result; // null: the result is null
    } cases[] = {
        {"a%b", "X", 1, "aXb"},   {"%%", "X", 0, "%"},   {"%", "X", 1, "X"},    {"100%% %", "ok", 1, "100% ok"},
        {"%a%", nullptr, 2, "a"}, {"%%%", "X", 1, "%X"}, {"", "X", 0, nullptr}, {"abc", "X", 0, "abc"},
    };
    for (const auto& c : cases) {
        gstr s("previous");
        EXPECT_EQ(c.count, s.substitutePercent(gstr(c.pattern), c.s ? gstr(c.s) : gstr()));
        EXPECT_EQ(c.result ? c.result : "(null)", textOrNull(s)) << c.pattern;
    }
    gstr s("previous");
    EXPECT_EQ(0, s.substitutePercent(gstr::nullString, gstr("X")));
    EXPECT_TRUE(s.isNull());
}

TEST(gstr, NumbersAsText)
{
    gstr s;
    s.appendInteger(INT32_MIN);
    s.appendCharacter(' ');
    s.appendUnsigned(UINT32_MAX);
    s.appendCharacter(' ');
    // Only the low eight bits are written, so 0x1AB gives AB, and 7 is padded to 07.
    s.appendHexByte(0x1AB);
    s.appendHexByte(7);
    EXPECT_EQ("-2147483648 4294967295 AB07", textOrNull(s));
}

// ---- rewriting ----

TEST(gstr, ReplaceCharacterProcessesEveryByte)
{
    // The whole counted length is processed, so commas after a NUL are replaced and the NUL itself
    // can be the character to replace. A null replacement removes the character, and a string
    // emptied that way stays empty and does not become null.
    struct {
        std::string text;
        char c;
        const char* by; // null: the null string
        std::string result;
    } cases[] = {
        {"a,b,c", ',', "--", "a--b--c"},
        {std::string("a\0,b,", 5), ',', ";", std::string("a\0;b;", 5)},
        {std::string("a\0b\0", 4), '\0', "0", "a0b0"},
        {"a,b", ',', nullptr, "ab"},
        {"abc", ',', "x", "abc"},
        {"", ',', "x", ""},
        {",,", ',', "", ""},
    };
    for (const auto& c : cases) {
        gstr s = fromBytes(c.text);
        s.replaceCharacter(c.c, c.by ? gstr(c.by) : gstr());
        EXPECT_EQ(c.result, textOrNull(s));
        EXPECT_FALSE(s.isNull());
        expectTerminated(s);
    }
}

TEST(gstr, TrimAndToAsciiRefuseTheNullString)
{
    gstr null;
    // There is no buffer to rewrite in a null string. These three throw, whereas an empty string
    // passes through them unharmed.
    EXPECT_THROW(null.trim(), gtextException);
    EXPECT_THROW(null.toAscii(), gtextException);
    EXPECT_THROW(null.replaceCharacter(',', gstr("x")), gtextException);
}

TEST(gstr, Trim)
{
    // Only the ends are cut, and the blank inside "a b" stays. Vertical tab and form feed count as
    // blanks too.
    struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"  a b \t\r\n", "a b"}, {"   ", ""}, {"", ""}, {"x", "x"}, {"\va\f", "a"},
    };
    for (const auto& c : cases) {
        gstr s(c.text);
        s.trim();
        EXPECT_EQ(c.result, textOrNull(s)) << c.text;
    }
}

TEST(gstr, ToAscii)
{
    // One byte can become several: 0xC4 gives "Ae", 0xDF "ss", 0xB1 "+/-" and 0xA9 "(C)". Control
    // bytes, the NUL among them, and bytes with no equivalent, such as 0xA1, are dropped, so the
    // length can change either way.
    struct {
        std::string text;
        std::string result;
    } cases[] = {
        {"R\xE9\x09", "Re"},        {"\xA9 \xC4\xDF\xFF", "(C) Aessy"}, {"\x80\x9F\x7F\x01\xA1", ""},
        {"\xBF\xB1\xE5", "?+/-ao"}, {std::string("a\0b", 3), "ab"},
    };
    for (const auto& c : cases) {
        gstr s = fromBytes(c.text);
        s.toAscii();
        EXPECT_EQ(c.result, textOrNull(s));
        EXPECT_FALSE(s.isNull());
    }
    gstr printable("plain text");
    char* before = printable.data;
    printable.toAscii();
    // A text that is already printable keeps its buffer, so pointers into it stay good.
    EXPECT_EQ(before, printable.data);

    gstr all = allBytes();
    all.toAscii();
    EXPECT_TRUE(all.isPrintable());
}

TEST(gstr, IsPrintableAndCompare)
{
    EXPECT_TRUE(gstr().isPrintable());
    EXPECT_TRUE(gstr("").isPrintable());
    EXPECT_TRUE(gstr(" ~").isPrintable());
    // Printable ends at '~', 0x7E. The next line shows that a NUL counts as a byte of the text and
    // makes it unprintable.
    EXPECT_FALSE(gstr("\x7F").isPrintable());
    EXPECT_FALSE(gstr("a\0", 2).isPrintable());

    EXPECT_LT(gstr("a").compare(gstr("b")), 0);
    EXPECT_GT(gstr("ab").compare(gstr("a")), 0);
    // Bytes compare as signed values.
    EXPECT_LT(gstr("\xE9").compare(gstr("a")), 0);
    // The bytes after a NUL take part in the comparison, which a C string comparison would miss.
    EXPECT_GT(gstr("a\0b", 3).compare(gstr("a\0a", 3)), 0);
    EXPECT_EQ(0, gstr("abc").compareNoCase(gstr("ABC")));
    // Only ASCII letters are folded, so 0xE9 and 0xC9, two cases of one accented letter in
    // Latin-1, stay different.
    EXPECT_NE(0, gstr("\xE9").compareNoCase(gstr("\xC9")));
    // The C library's case-blind order: letters folded to lower case, bytes unsigned.
    static const struct {
        const char* first;
        const char* second;
    } ordered[] = {
        {"a", "B"},
        {"ab", "ABC"},         // a text before the longer ones it begins
        {"_x", "a"},           // '_' comes before the letters folded to lower case
        {"Zone", "\xC9t\xE9"}, // bytes above 127 after every ASCII letter
        {"z", "\xE0"},
    };
    // Both directions are checked, since a sort needs the order reversed when the arguments are.
    // Note that 0xE9 sorts before 'a' with compare but after the letters here, so one sorted list
    // cannot serve both.
    for (const auto& o : ordered) {
        EXPECT_LT(gstr(o.first).compareNoCase(gstr(o.second)), 0) << o.first << " < " << o.second;
        EXPECT_GT(gstr(o.second).compareNoCase(gstr(o.first)), 0) << o.second << " > " << o.first;
    }
}

// ---- hexadecimal dump ----

TEST(gstr, HexDump)
{
    gstr dump;
    dump.setToHexDump(gstr("AB"));
    // Each byte gives two digits and a space, the last one included. The reader below refuses a
    // trailing space, so a dump has to lose its last character before it can be read back.
    EXPECT_EQ("41 42 ", textOrNull(dump));
    gstr none;
    none.setToHexDump(gstr(""));
    EXPECT_EQ("", textOrNull(none));

    struct {
        const char* text;
        bool ok;
        std::string result;
    } cases[] = {
        {"41 42", true, "AB"},
        {"6a 7F 00", true, std::string("j\x7F\0", 3)},
        {"", true, ""},
        {"41 42 ", false, "unchanged"},
        {"4", false, "unchanged"},
        {"4G 42", false, "unchanged"},
        {"41-42", false, "unchanged"},
        {"41  2", false, "unchanged"},
        {"41 4", false, "unchanged"},
    };
    for (const auto& c : cases) {
        // A refused dump leaves the old text in place, unlike interpret, which nulls the string.
        gstr s("unchanged");
        EXPECT_EQ(c.ok, s.setFromHexDump(gstr(c.text))) << c.text;
        EXPECT_EQ(c.result, textOrNull(s)) << c.text;
    }

    gstr all = allBytes();
    gstr text;
    text.setToHexDump(all);
    // 256 bytes at three characters each make 768; one less drops the final space.
    EXPECT_EQ(768, text.length);
    text.setLength(text.length - 1);
    gstr back;
    EXPECT_TRUE(back.setFromHexDump(text));
    EXPECT_EQ(textOrNull(all), textOrNull(back));
}

// ---- stream form ----

namespace {
std::vector<unsigned char> written(gmemoryStream& stream)
{
    // Without the flush the bytes would still be pending. The stream is left readable, and the
    // tests go on to read from it.
    stream.flush();
    return std::vector<unsigned char>(stream.bytes(), stream.bytes() + stream.size());
}
}

TEST(gstrStream, HeadersOfNullEmptyAndLongStrings)
{
    gmemoryStream stream;
    gstr::nullString.writeTo(stream);
    gstr("").writeTo(stream);
    gstr("AB").writeTo(stream);
    // Null is four 0xFF bytes. Otherwise the low half is the length and the high half is the
    // length ^ 0x5555: 0 gives 0x5555 and 2 gives 0x5557, so an empty string differs from null and
    // the header checks itself.
    EXPECT_EQ((std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF, 0x55, 0x55, 0x00, 0x00, 0x55, 0x57, 0x00, 0x02, 'A', 'B'}),
              written(stream));

    // Starts with text in it to show that reading a null replaces what was there.
    gstr null("x"), empty, ab;
    EXPECT_TRUE(null.readFrom(stream, gbadData::throws));
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(empty.readFrom(stream, gbadData::throws));
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(0, empty.length);
    EXPECT_TRUE(ab.readFrom(stream, gbadData::throws));
    EXPECT_EQ("AB", textOrNull(ab));
}

TEST(gstrStream, LengthsUpToTheSigned16BitLimitTravelWhole)
{
    // 255 and 256 sit on either side of the point where the length needs its second byte; 32767 is
    // the longest that travels.
    for (int32_t n : {255, 256, 32767}) {
        gstr big;
        big.setLength(n);
        for (int32_t i = 0; i < n; ++i)
            big.data[i] = static_cast<char>(i * 7);
        gmemoryStream stream;
        big.writeTo(stream);
        auto bytes = written(stream);
        ASSERT_EQ(static_cast<size_t>(n) + 4, bytes.size());
        uint32_t header = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
        // For 32767 the high half is 0x7FFF ^ 0x5555 = 0x2AAA, so the header is 0x2AAA7FFF.
        EXPECT_EQ(static_cast<uint32_t>(n) | ((static_cast<uint32_t>(n) ^ 0x5555u) << 16), header);
        gstr back;
        EXPECT_TRUE(back.readFrom(stream, gbadData::throws)) << n;
        EXPECT_EQ(textOrNull(big), textOrNull(back));
        expectTerminated(back);
    }
}

// A peer's reader takes the header's upper half as signed: 32768 bytes and more never arrive,
// so neither side lets them pass.
TEST(gstrStream, StringsOf32768BytesAndMoreAreRefusedOnBothSides)
{
    for (int32_t n : {32768, 40000, 65535, 65536}) {
        SCOPED_TRACE(n);
        gstr big;
        big.setLength(n);
        std::memset(big.data, 'x', static_cast<size_t>(n));
        gmemoryStream stream;
        try {
            big.writeTo(stream);
            ADD_FAILURE() << "nothing thrown";
        } catch (fsocketError e) {
            EXPECT_EQ(fsocketError::badData, e);
        }
        // The length is refused before the header goes out, so the stream does not hold a
        // half-written string.
        EXPECT_EQ(0, stream.pending());
        EXPECT_TRUE(written(stream).empty());

        // 65536 does not fit the header's 16-bit length, so there is no incoming form of it to
        // try.
        if (n > 0xFFFF)
            continue;
        const uint32_t l = static_cast<uint32_t>(n);
        gmemoryStream incoming;
        // The header is consistent in itself, for 32768 it is 0xD5558000, so what the reader
        // refuses is the length and not a damaged check.
        incoming.writeUInt32(l | ((l ^ 0x5555u) << 16));
        incoming.writeBytes(big.data, n);
        incoming.flush();
        gstr quiet("previous");
        EXPECT_FALSE(quiet.readFrom(incoming, gbadData::returnsFalse));
        EXPECT_TRUE(quiet.isNull());
        // The first reader has already used up the header, so the throwing case gets a fresh
        // stream over the same bytes.
        gmemoryStream again;
        again.setBytes(incoming.bytes(), incoming.size());
        gstr loud;
        try {
            loud.readFrom(again, gbadData::throws);
            ADD_FAILURE() << "nothing thrown";
        } catch (fsocketError e) {
            EXPECT_EQ(fsocketError::badData, e);
        }
    }
}

TEST(gstrStream, DamagedHeaders)
{
    // In none of these do the halves agree: 0x55550001, for example, states length 1, which would
    // need 0x5554 above it. 0xFFFFFFFE is one bit away from the mark for null.
    for (uint32_t header : {0x00000000u, 0x55550001u, 0xFFFF0000u, 0x0000FFFFu, 0xFFFFFFFEu, 0x7FFFFFFFu, 0x80000000u}) {
        SCOPED_TRACE(header);
        gmemoryStream quiet;
        quiet.writeUInt32(header);
        // Four more bytes follow so that a refusal comes from the header and not from the stream
        // running out.
        quiet.writeUInt32(0);
        quiet.flush();
        gstr s("previous");
        EXPECT_FALSE(s.readFrom(quiet, gbadData::returnsFalse));
        EXPECT_TRUE(s.isNull());

        gmemoryStream throwing;
        throwing.writeUInt32(header);
        throwing.flush();
        gstr t("previous");
        try {
            t.readFrom(throwing, gbadData::throws);
            ADD_FAILURE() << "nothing thrown";
        } catch (fsocketError e) {
            EXPECT_EQ(fsocketError::badData, e);
        }
    }
}

TEST(gstrStream, ShortReadsAreTheStreamsFault)
{
    gmemoryStream stream;
    // The header is sound and promises 10 bytes (10 ^ 0x5555 = 0x555F), but only three follow.
    const unsigned char truncated[] = {0x55, 0x5F, 0x00, 0x0A, 'a', 'b', 'c'};
    stream.setBytes(truncated, sizeof truncated);
    gstr s("previous");
    try {
        // returnsFalse covers bad data only: running out of bytes throws all the same, and the
        // string keeps its old text, whereas a damaged header nulls it.
        s.readFrom(stream, gbadData::returnsFalse);
        ADD_FAILURE() << "nothing thrown";
    } catch (fsocketError e) {
        EXPECT_EQ(fsocketError::endOfFile, e);
    }
    EXPECT_EQ("previous", textOrNull(s));

    const unsigned char halfHeader[] = {0x55, 0x55};
    stream.setBytes(halfHeader, sizeof halfHeader);
    EXPECT_THROW(s.readFrom(stream, gbadData::throws), fsocketError);
}

// Appends reallocate a bounded number of times (they once copied the whole string each time);
// self-appends survive a reallocation; lengths stop at the stated limit.
TEST(gstr, GrowthIsGeometricAndBounded)
{
    gstr built;
    int moves = 0;
    const char* last = nullptr;
    for (int i = 0; i < 100000; ++i) {
        built.append("abc", 3);
        // A changed address is counted as a reallocation. Doubling from 3 to 300000 bytes takes
        // about 17 moves, so the bound of 40 leaves room for a smaller growth factor but not for
        // one move per append.
        if (built.data != last) {
            ++moves;
            last = built.data;
        }
    }
    EXPECT_EQ(300000, built.length);
    EXPECT_LE(moves, 40);
    EXPECT_EQ(0, built.data[built.length]);

    gstr twice("xyz");
    for (int i = 0; i < 12; ++i)
        twice.append(twice);
    // Twelve doublings of three bytes give 3 * 4096 = 12288, and the last copy begins at 3 * 4095.
    EXPECT_EQ(3 * 4096, twice.length);
    EXPECT_EQ(0, std::memcmp(twice.data + 3 * 4095, "xyz", 3));
    twice.setLength(2);
    twice.append(twice.data, 2); // room enough: no reallocation under the bytes
    EXPECT_EQ("xyxy", textOrNull(twice));

    gstr reserved;
    reserved.reserve(100);
    // Reserving turns a null string into an empty one. The hundred appends that follow must then
    // fit without moving the buffer.
    EXPECT_FALSE(reserved.isNull());
    const char* room = reserved.data;
    for (int i = 0; i < 100; ++i)
        reserved.appendCharacter('r');
    EXPECT_EQ(room, reserved.data);

    gstr limited("ab");
    static const char some[4] = "xyz";
    // The stated length is far larger than the four bytes of the source, so the limit has to be
    // checked before anything is copied. Two bytes are already stored, which puts the total past
    // maxLength.
    EXPECT_THROW(limited.append(some, gstr::maxLength), gtextException);
    EXPECT_THROW(limited.setLength(INT32_MAX), gtextException);
    EXPECT_EQ("ab", textOrNull(limited));
}

// Borrowed bytes are read through a view, which never frees them, even when an exception passes.
TEST(gstr, ViewsReadBorrowedBytes)
{
    static const char text[] = "PORTNAME";
    try {
        // The view covers "PORT" inside the longer word, and the byte at its length is 'N', not a
        // NUL. Code given such a string must go by length and not look for a terminator.
        gstrView word(text, 4);
        const gstr& asString = word;
        EXPECT_EQ(4, asString.length);
        EXPECT_EQ(text, asString.data);
        EXPECT_EQ(0, asString.compareNoCase(gstr("port")));
        // A copy owns its bytes, so appending to it leaves the borrowed text alone.
        gstr copy = word;
        copy.append("S");
        EXPECT_EQ("PORTS", textOrNull(copy));
        throw gtextException("passing through");
    } catch (const gtextException&) {
    }
    EXPECT_STREQ("PORTNAME", text);
    // A null pointer gives an empty string, not a null one, and the stated length of 5 is ignored.
    gstrView empty(nullptr, 5);
    EXPECT_EQ(0, empty.str().length);
    EXPECT_FALSE(empty.str().isNull());
    EXPECT_EQ(8, gstrView(text).str().length);
}
