/*
 * Byte strings with an explicit length, and readers that take numbers, addresses and quoted text
 * out of comma-separated lists. A string is null, owns a malloc block, or borrows bytes it must
 * not free, marked by the capacity borrowedBytes; null and empty stay distinct, also on a stream.
 * Appending goes through setLength(), which gives a null or borrowing string its own buffer before
 * anything is written. The item readers share one result: 0 for malformed text, 1 for the last
 * item, 2 when a comma follows.
 */
#include "base/gstr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/gexception.h"
#include "base/gbyteStream.h"
#include "platform/charclass.h"
#include "platform/cnumber.h"
#include "platform/collation.h"
#include "resources/stringtable.h"

namespace {
char staticEmpty[1] = {0};

// Character classes are the fixed "C" ones, whatever the process locale.

const char* skipSpace(const char* p)
{
    while (asciiIsSpace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// Transliteration of bytes 160-255 (191 becomes "?", an inverted question mark).
const char* const asciiTable[96] = {
    " ",  "",  "C",  "Lb", "*", "Y",  "|",  "P",  "*",   "(C)", "a",   "\"", "*",  "-", "(R)", "*", "*",  "+/-", "^2", "^3",
    "'",  "u", "P",  "*",  "*", "^1", "o",  "\"", "1/4", "1/2", "3/4", "?",  "A",  "A", "A",   "A", "Ae", "A",   "Ae", "C",
    "E",  "E", "E",  "E",  "I", "I",  "I",  "I",  "Dh",  "N",   "O",   "O",  "O",  "O", "Oe",  "*", "Oe", "U",   "U",  "U",
    "Ue", "Y", "Th", "ss", "a", "a",  "a",  "a",  "ae",  "ao",  "ae",  "c",  "e",  "e", "e",   "e", "i",  "i",   "i",  "i",
    "dh", "n", "o",  "o",  "o", "o",  "oe", "/",  "oe",  "u",   "u",   "u",  "ue", "y", "th",  "y",
};
}

const gstr gstr::nullString;
const gstr gstr::emptyString = [] {
    gstr s;
    s.data = staticEmpty;
    s.capacity = borrowedBytes;
    return s;
}();

// The fields still point at the freed block afterwards, so a caller whose string lives on must set
// them anew.
void gstr::release()
{
    if (ownsBuffer())
        std::free(data);
}

// Room for `needed` bytes and the NUL, growing by half again at least, so that a string built
// by appends is copied a bounded number of times per byte.
void gstr::grow(int64_t needed)
{
    if (needed > maxLength)
        throw gtextException("string longer than gstr::maxLength in gstr::setLength()");
    if (ownsBuffer() && needed <= capacity)
        return;
    int64_t wanted = needed;
    if (ownsBuffer()) {
        // Capacity 100 grows to 100 + 50 + 16 = 166 even when only 101 are needed. A string
        // without its own buffer gets exactly the size asked for.
        int64_t geometric = int64_t{capacity} + capacity / 2 + 16;
        if (geometric > wanted)
            wanted = geometric < maxLength ? geometric : maxLength;
    }
    char* block = static_cast<char*>(std::malloc(static_cast<size_t>(wanted) + 1));
    if (!block)
        throw std::bad_alloc();
    if (!data)
        length = 0;
    if (length > 0)
        std::memcpy(block, data, static_cast<size_t>(length));
    block[length] = 0;
    release();
    data = block;
    capacity = static_cast<int32_t>(wanted);
}

gstr::gstr(const char* text)
{
    if (text)
        assign(text, static_cast<int32_t>(std::strlen(text)));
}

gstr::gstr(const char* bytes, int32_t count) { assign(bytes, count); }

gstr::gstr(const gstr& other)
{
    if (other.data)
        assign(other.data, other.length);
}

gstr::gstr(gstr&& other) noexcept : data(other.data), length(other.length), capacity(other.capacity)
{
    // Only an owning source is changed, to null; a borrowing one keeps its bytes, so code that
    // needs it emptied must clear it, as adopt() does.
    if (!other.ownsBuffer()) {
        // Borrowed bytes (the empty constant's) are not taken: this string gets its own copy.
        data = nullptr;
        capacity = 0;
        if (other.data) {
            length = 0;
            // An empty or short text: a small allocation that cannot reach maxLength.
            setLength(other.length);
            if (other.length > 0)
                std::memcpy(data, other.data, static_cast<size_t>(other.length));
        }
        return;
    }
    other.data = nullptr;
    other.length = 0;
    other.capacity = 0;
}

gstr::~gstr() { release(); }

gstr& gstr::operator=(const char* text)
{
    if (!text)
        return clear();
    // The text may lie in our own buffer: copy before freeing.
    gstr copy(text);
    std::swap(data, copy.data);
    std::swap(length, copy.length);
    std::swap(capacity, copy.capacity);
    return *this;
}

gstr& gstr::operator=(const gstr& other)
{
    if (this == &other)
        return *this;
    if (!other.data)
        return clear();
    gstr copy(other);
    std::swap(data, copy.data);
    std::swap(length, copy.length);
    std::swap(capacity, copy.capacity);
    return *this;
}

gstr& gstr::operator=(gstr&& other) noexcept
{
    if (this != &other) {
        gstr moved(std::move(other));
        std::swap(data, moved.data);
        std::swap(length, moved.length);
        std::swap(capacity, moved.capacity);
    }
    return *this;
}

// The new block is filled before the old one is freed, so bytes may point into this string and a
// failed allocation changes nothing. A negative count is taken as 0.
gstr& gstr::assign(const char* bytes, int32_t count)
{
    if (count < 0)
        count = 0;
    char* block = static_cast<char*>(std::malloc(static_cast<size_t>(count) + 1));
    if (!block)
        throw std::bad_alloc();
    if (count > 0)
        std::memcpy(block, bytes, static_cast<size_t>(count));
    block[count] = 0;
    release();
    data = block;
    length = count;
    capacity = count;
    return *this;
}

gstr& gstr::clear()
{
    release();
    data = nullptr;
    length = 0;
    capacity = 0;
    return *this;
}

// Bytes added by growing are not initialised: the caller must fill them. A negative n is ignored,
// and shrinking an owned buffer keeps its capacity.
void gstr::setLength(int32_t n)
{
    if (n < 0)
        return;
    if (n == length && ownsBuffer())
        return;
    if (!ownsBuffer() || n > capacity) {
        // Kept bytes: the first n of the old ones.
        int32_t keep = length < n ? length : n;
        // grow() copies length bytes, so the length is cut first: setLength(3) on a borrowed
        // "abcdef" gets a block for 3, which copying all 6 would overrun.
        length = keep;
        grow(n);
    }
    data[n] = 0;
    length = n;
}

// The text stays, but the string owns a buffer afterwards: borrowed text is copied whole even when
// n is smaller, and a null string becomes an empty one.
void gstr::reserve(int32_t n)
{
    if (!ownsBuffer() || n > capacity) {
        int32_t keepLength = length;
        grow(n > length ? n : length);
        length = keepLength;
        data[length] = 0;
    }
}

void gstr::append(const char* bytes, int32_t count)
{
    // Adding nothing leaves a null string null, so functions that must end with an empty one call
    // setLength(0) first.
    if (count <= 0)
        return;
    int32_t old = length;
    if (int64_t{old} + count > maxLength)
        throw gtextException("string longer than gstr::maxLength in gstr::append()");
    // The bytes may lie in our own buffer, which growing replaces.
    if (data && bytes >= data && bytes <= data + length && (!ownsBuffer() || old + count > capacity)) {
        gstr copy(bytes, count);
        setLength(old + count);
        std::memcpy(data + old, copy.data, static_cast<size_t>(count));
        return;
    }
    setLength(old + count);
    std::memmove(data + old, bytes, static_cast<size_t>(count));
}

void gstr::append(const char* text)
{
    if (text)
        append(text, static_cast<int32_t>(std::strlen(text)));
}

void gstr::appendCharacter(char c)
{
    if (length >= maxLength)
        throw gtextException("string longer than gstr::maxLength in gstr::append()");
    setLength(length + 1);
    data[length - 1] = c;
}

// Borrowed bytes are copied here. The move leaves a borrowing source as it was, hence the clear().
void gstr::adopt(gstr& other)
{
    if (&other == this)
        return;
    gstr taken(std::move(other));
    other.clear();
    std::swap(data, taken.data);
    std::swap(length, taken.length);
    std::swap(capacity, taken.capacity);
}

// Unlike adopt(), takes the fields as they are: borrowed bytes stay borrowed and must outlive this
// string too. Without detach() both strings would free the same block.
void gstr::takeOver(gstr& other)
{
    if (&other == this)
        return;
    release();
    data = other.data;
    length = other.length;
    capacity = other.capacity;
    other.detach();
}

void gstr::detach()
{
    data = nullptr;
    length = 0;
    capacity = 0;
}

// Copies nothing, so the bytes must outlive the string or its next change. The capacity mark keeps
// release() from freeing them and makes setLength() copy them before a write. Null bytes give an
// empty string, not a null one.
void gstr::borrow(const char* bytes, int32_t count)
{
    release();
    data = const_cast<char*>(bytes ? bytes : "");
    length = bytes && count > 0 ? count : 0;
    capacity = borrowedBytes;
}

gstr gstr::moveTo() { return gstr(std::move(*this)); }

gstrView::gstrView(const char* bytes, int32_t count) { borrowed.borrow(bytes, count); }

gstrView::gstrView(const char* text) : gstrView(text, text ? static_cast<int32_t>(std::strlen(text)) : 0) {}

void gstr::loadString(int id)
{
    const char* text = stringTableText(id);
    *this = text ? text : "";
}

gstr gstr::loaded(int id)
{
    gstr text;
    text.loadString(id);
    return text;
}

// In the pattern ^1 to ^9 stand for a1 to a9 and ^0 for a0; a caret before another character
// yields that character, so ^^ is one caret. With "3" and "8", "^1 of ^2" appends "3 of 8".
// Inserted text is not searched for carets.
void gstr::appendFormat(const gstr& pattern, const gstr& a1, const gstr& a2, const gstr& a3, const gstr& a4, const gstr& a5,
                        const gstr& a6, const gstr& a7, const gstr& a8, const gstr& a9, const gstr& a0)
{
    if (!pattern.data)
        return;
    // Arguments and pattern may be this string itself: work from copies.
    const gstr* args[10] = {&a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9};
    gstr copies[11];
    const gstr* pat = &pattern;
    if (&pattern == this) {
        copies[10] = pattern;
        pat = &copies[10];
    }
    for (int i = 0; i < 10; ++i)
        if (args[i] == this) {
            copies[i] = *this;
            args[i] = &copies[i];
        }
    const char* p = pat->data;
    for (;;) {
        const char* caret = std::strchr(p, '^');
        if (!caret) {
            append(p);
            return;
        }
        append(p, static_cast<int32_t>(caret - p));
        unsigned char c = static_cast<unsigned char>(caret[1]);
        // A caret that ends the pattern stands for itself; moving on by two bytes would step past
        // the NUL.
        if (c == 0) {
            appendCharacter('^');
            return;
        }
        if (asciiIsDigit(c))
            append(*args[c - '0']);
        else
            appendCharacter(static_cast<char>(c));
        p = caret + 2;
    }
}

void gstr::appendFormatNumber(const gstr& pattern, int32_t n, const gstr& a2, const gstr& a3, const gstr& a4, const gstr& a5,
                              const gstr& a6, const gstr& a7, const gstr& a8, const gstr& a9, const gstr& a0)
{
    gstr number;
    number.appendInteger(n);
    appendFormat(pattern, number, a2, a3, a4, a5, a6, a7, a8, a9, a0);
}

// A single % becomes s and %% becomes one %; the result counts the insertions of s. "50%% of %"
// with s "x" gives "50% of x" and returns 1.
int gstr::substitutePercent(const gstr& pattern, const gstr& s)
{
    // Built aside so that the pattern or s may be this string.
    gstr result;
    int replaced = 0;
    int32_t run = 0;
    for (int32_t i = 0; i < pattern.length; ++i) {
        if (pattern.data[i] != '%')
            continue;
        result.append(pattern.data + run, i - run);
        if (i + 1 < pattern.length && pattern.data[i + 1] == '%') {
            result.appendCharacter('%');
            ++i;
        } else {
            result.append(s);
            ++replaced;
        }
        run = i + 1;
    }
    if (run < pattern.length)
        result.append(pattern.data + run, pattern.length - run);
    *this = std::move(result);
    return replaced;
}

void gstr::appendInteger(int32_t n)
{
    char text[16];
    int k = std::snprintf(text, sizeof text, "%d", n);
    append(text, k);
}

void gstr::appendUnsigned(uint32_t n)
{
    char text[16];
    int k = std::snprintf(text, sizeof text, "%u", n);
    append(text, k);
}

void gstr::appendHexByte(unsigned n)
{
    char text[2] = {asciiHexDigit(n >> 4), asciiHexDigit(n)};
    append(text, 2);
}

void gstr::replaceCharacter(char c, const gstr& s)
{
    if (!data)
        throw gtextException("string NULL in gstr::replaceCharacter()");
    gstr sCopy(s);
    gstr old = moveTo();
    // Makes the string empty with its own buffer: the move left it null, or still on its borrowed
    // bytes.
    setLength(0);
    // Every byte up to the length, embedded NULs included.
    int32_t start = 0;
    for (int32_t i = 0; i < old.length; ++i) {
        if (old.data[i] == c) {
            append(old.data + start, i - start);
            append(sCopy);
            start = i + 1;
        }
    }
    append(old.data + start, old.length - start);
}

// Throws on a null string. Text of nothing but spaces becomes empty, not null, and text with
// nothing to cut keeps its buffer.
void gstr::trim()
{
    if (!data)
        throw gtextException("string NULL in gstr::trim()");
    int32_t begin = 0, end = length;
    while (begin < end && asciiIsSpace(at(begin)))
        ++begin;
    while (end > begin && asciiIsSpace(at(end - 1)))
        --end;
    if (begin == 0 && end == length)
        return;
    gstr kept(data + begin, end - begin);
    *this = std::move(kept);
}

// Printable text is left untouched. Otherwise bytes from 160 up go through asciiTable, so 228
// becomes "ae", and other unprintable bytes are dropped.
void gstr::toAscii()
{
    if (!data)
        throw gtextException("string NULL in gstr::toAscii()");
    if (isPrintable())
        return;
    gstr old = moveTo();
    setLength(0);
    for (int32_t i = 0; i < old.length; ++i) {
        unsigned char c = old.at(i);
        if (asciiIsPrint(c))
            appendCharacter(static_cast<char>(c));
        else if (c >= 160)
            append(asciiTable[c - 160]);
    }
}

// The letters stand at the index of their code, so 10 picks n. Pass a printable character only if
// its escape means itself, as for a backslash or a quote: the letter n would come out as \n and be
// read back as a line feed.
void gstr::appendEscapedCharacter(unsigned char c)
{
    static const char letters[] = "0\0\0\0\0\0\0\0btnvfr";
    if (c == 0 || (c >= 8 && c <= 13)) {
        char text[2] = {'\\', letters[c]};
        append(text, 2);
    } else if (asciiIsPrint(c)) {
        char text[2] = {'\\', static_cast<char>(c)};
        append(text, 2);
    } else {
        append("\\x", 2);
        appendHexByte(c);
    }
}

// Plain bytes are copied in runs, the rest escaped one by one; a quote is escaped only when quoted
// is set. Then a"b becomes "a\"b", which interpretItem() reads back.
void gstr::appendEscaped(const gstr& src, bool quoted)
{
    gstr copy(src);
    if (quoted)
        appendCharacter('"');
    int32_t run = 0;
    for (int32_t i = 0; i < copy.length; ++i) {
        unsigned char c = copy.at(i);
        if (asciiIsPrint(c) && c != '\\' && !(quoted && c == '"'))
            continue;
        append(copy.data + run, i - run);
        appendEscapedCharacter(c);
        run = i + 1;
    }
    append(copy.data + run, copy.length - run);
    if (quoted)
        appendCharacter('"');
}

void gstr::setQuoted(const char* bytes, int32_t count)
{
    gstr result("\"");
    result.append(bytes, count);
    result.appendCharacter('"');
    *this = std::move(result);
}

void gstr::setToHexDump(const gstr& src)
{
    gstr result;
    result.setLength(0);
    for (int32_t i = 0; i < src.length; ++i) {
        result.appendHexByte(src.at(i));
        result.appendCharacter(' ');
    }
    *this = std::move(result);
}

// Takes two hex digits a byte, one space between bytes and none after the last, so a valid length
// is 3k - 1: "1A 2B" has 5 characters and gives (5 + 1) / 3 = 2 bytes.
bool gstr::setFromHexDump(const gstr& src)
{
    int32_t n = src.length;
    if (n == 0) {
        assign("", 0);
        return true;
    }
    if ((n + 1) % 3 != 0)
        return false;
    // Converted aside: a failure leaves the string as it was.
    gstr result;
    result.setLength((n + 1) / 3);
    for (int32_t k = 0; k < result.length; ++k) {
        int hi = asciiHexValue(src.at(3 * k));
        int lo = asciiHexValue(src.at(3 * k + 1));
        if (hi < 0 || lo < 0)
            return false;
        if (3 * k + 2 < n && src.at(3 * k + 2) != ' ')
            return false;
        result.data[k] = static_cast<char>(hi * 16 + lo);
    }
    *this = std::move(result);
    return true;
}

bool gstr::interpretBackslashEscapeSequence(const char*& cursor, unsigned char& out)
{
    if (*cursor != '\\')
        throw gtextException("not an escape sequence in gstr::interpretBackslashEscapeSequence()");
    unsigned char c = static_cast<unsigned char>(cursor[1]);
    switch (c) {
    case 0: return false;
    case '0': out = 0; break;
    case 'b': out = 8; break;
    case 't': out = 9; break;
    case 'n': out = 10; break;
    case 'v': out = 11; break;
    case 'f': out = 12; break;
    case 'r': out = 13; break;
    case 'x': {
        int hi = asciiHexValue(static_cast<unsigned char>(cursor[2]));
        // Checked before cursor[3] is read, so a text that ends right after \x is not read past
        // its NUL.
        if (hi < 0)
            return false;
        int lo = asciiHexValue(static_cast<unsigned char>(cursor[3]));
        if (lo < 0)
            return false;
        out = static_cast<unsigned char>(hi * 16 + lo);
        cursor += 4;
        return true;
    }
    default: out = c; break;
    }
    cursor += 2;
    return true;
}

// A quoted item may hold commas and escapes; an unquoted one runs to the next comma and its
// escapes are left alone. Raw takes everything up to the NUL, quotes and leading spaces included,
// still resolves escapes, and leaves next unset. Malformed text makes the string null.
int gstr::interpretItem(const char* text, const char*& next, bool raw)
{
    const char* p = raw ? text : skipSpace(text);
    // The text may lie in our own buffer: everything is built aside and committed at the end.
    if (*p == '"' || raw) {
        gstr value;
        value.setLength(0);
        if (!raw)
            ++p;
        for (;;) {
            const char* run = p;
            while (*p && *p != '\\' && (raw || *p != '"'))
                ++p;
            value.append(run, static_cast<int32_t>(p - run));
            if (*p == '\\') {
                unsigned char b;
                if (!interpretBackslashEscapeSequence(p, b)) {
                    clear();
                    return 0;
                }
                value.appendCharacter(static_cast<char>(b));
                continue;
            }
            break;
        }
        if (*p == 0 && !raw) {
            clear();
            return 0;
        }
        if (raw) {
            *this = std::move(value);
            return 1;
        }
        int result = skipToNextItem(p + 1, next);
        if (result == 0) {
            clear();
            return 0;
        }
        *this = std::move(value);
        return result;
    }
    const char* end = p;
    while (*end && *end != ',')
        ++end;
    // Spaces before the comma are not part of the item: "ab , cd" gives "ab", next at "cd" and
    // result 2. An empty item gives an empty string.
    const char* cut = end;
    while (cut > p && asciiIsSpace(static_cast<unsigned char>(cut[-1])))
        --cut;
    gstr value(p, static_cast<int32_t>(cut - p));
    int result = 1;
    next = end;
    if (*end == ',') {
        next = skipSpace(end + 1);
        result = 2;
    }
    // Last: the text may be this string's own buffer.
    *this = std::move(value);
    return result;
}

// Accepts a single item: a comma after it is a failure, and the string becomes null as for
// malformed text.
bool gstr::interpret(const char* text, bool raw)
{
    const char* next = nullptr;
    int result = interpretItem(text, next, raw);
    if (result == 2)
        clear();
    return result == 1;
}

// Bytes compare as signed, so those from 128 up sort before ASCII: 228 counts as -28, "a" as 97.
// If one text begins the other, the shorter comes first; null equals empty.
int gstr::compare(const gstr& other) const
{
    int32_t n = length < other.length ? length : other.length;
    for (int32_t i = 0; i < n; ++i) {
        int d = static_cast<signed char>(data[i]) - static_cast<signed char>(other.data[i]);
        if (d)
            return d;
    }
    return length - other.length;
}

int gstr::compareNoCase(const gstr& other) const
{
    int32_t n = length < other.length ? length : other.length;
    for (int32_t i = 0; i < n; ++i) {
        int d = asciiToLower(at(i)) - asciiToLower(other.at(i));
        if (d)
            return d;
    }
    return length - other.length;
}

int gstr::collate(const gstr& other) const
{
    return compareForDisplay(std::string_view(c_str(), static_cast<size_t>(length)),
                             std::string_view(other.c_str(), static_cast<size_t>(other.length)));
}

bool gstr::isPrintable() const
{
    for (int32_t i = 0; i < length; ++i)
        if (!asciiIsPrint(at(i)))
            return false;
    return true;
}

// The header holds the length in its low half and the length XOR 0x5555 in its upper half: 5 gives
// 0x55500005. All ones means null and cannot be a length, since 0xFFFF would pair with 0xAAAA.
// Text that is too long throws before anything is written.
void gstr::writeTo(gbyteStream& stream) const
{
    if (!data) {
        stream.writeUInt32(0xFFFFFFFFu);
        return;
    }
    // Readers take the header's upper half as a signed 16-bit number: 32768 bytes and more
    // would be refused at the other end.
    if (length > maxStreamLength)
        throw fsocketError::badData;
    uint32_t l = static_cast<uint32_t>(length);
    stream.writeUInt32(l | ((l ^ 0x5555u) << 16));
    stream.writeBytes(data, length);
}

// Sets length to -1 for a null string. Halves that disagree, or a length above maxStreamLength,
// throw or return false as bad demands, and length then stays as the caller set it.
bool gstr::readStreamLength(gbyteStream& stream, gbadData bad, int32_t& length)
{
    const uint32_t header = stream.readUInt32();
    if (header == 0xFFFFFFFFu) {
        length = -1;
        return true;
    }
    const uint32_t low = header & 0xFFFFu;
    if (((header >> 16) ^ 0x5555u) != low || low > maxStreamLength) {
        if (bad != gbadData::returnsFalse)
            throw fsocketError::badData;
        return false;
    }
    length = static_cast<int32_t>(low);
    return true;
}

bool gstr::readFrom(gbyteStream& stream, gbadData bad)
{
    // Stays 0 when the header is bad, so n < 0 below tells a null string, which is a success, from
    // bad data.
    int32_t n = 0;
    if (!readStreamLength(stream, bad, n) || n < 0) {
        clear();
        return n < 0;
    }
    gstr value;
    value.setLength(n);
    stream.readBytes(value.data, value.length);
    *this = std::move(value);
    return true;
}

// Text that fits with its NUL stays in the caller's room without an allocation, so room must
// outlive the string or its next change. With a room of 64 bytes, 63 are borrowed and 64 go to the
// heap.
bool gstr::readFrom(gbyteStream& stream, gbadData bad, char* room, int32_t roomBytes)
{
    int32_t n = 0;
    if (!readStreamLength(stream, bad, n) || n < 0) {
        clear();
        return n < 0;
    }
    if (n >= roomBytes) {
        gstr value;
        value.setLength(n);
        stream.readBytes(value.data, value.length);
        *this = std::move(value);
        return true;
    }
    stream.readBytes(room, n);
    room[n] = 0;
    borrow(room, n);
    return true;
}

// ---- item readers ----

int checkListEnd(const char* text)
{
    // Only looks ahead: the caller does not learn where the next item starts, for which
    // skipToNextItem() is there.
    const char* p = skipSpace(text);
    if (*p == ',')
        return 2;
    return *p == 0 ? 1 : 0;
}

int skipToNextItem(const char* text, const char*& next)
{
    // On success next moves to the end of the text, or past the comma and the spaces behind it; on
    // 0 it is left alone.
    const char* p = skipSpace(text);
    if (*p == 0) {
        next = p;
        return 1;
    }
    if (*p == ',') {
        next = skipSpace(p + 1);
        return 2;
    }
    return 0;
}

namespace {
// Reads decimal digits with an optional "-" (when allowed) and bounds; returns the end or null.
const char* readDecimal(const char* text, bool allowMinus, int64_t low, int64_t high, int64_t& out)
{
    const char* p = text;
    bool negative = false;
    if (allowMinus && *p == '-') {
        negative = true;
        ++p;
    }
    if (!asciiIsDigit(static_cast<unsigned char>(*p)))
        return nullptr;
    int64_t value = 0;
    // The digits after a minus have their own limit: for 16 bits 32768 is accepted there, but only
    // 32767 without a minus.
    int64_t limit = negative ? -low : high;
    while (asciiIsDigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value never exceeds ten times the limit plus 9, which fits
        // 64 bits for the 32-bit bounds used here, however long the text is.
        if (value > limit)
            return nullptr;
        ++p;
    }
    out = negative ? -value : value;
    return p;
}

// out is written even when the result is 0: "12x" leaves 12 there, while a malformed or
// out-of-range number leaves 0.
template <typename T>
int parsePlain(const char* text, T& out, bool allowMinus, int64_t low, int64_t high)
{
    int64_t v = 0;
    const char* end = readDecimal(text, allowMinus, low, high, v);
    out = static_cast<T>(v);
    return end ? checkListEnd(end) : 0;
}

template <typename T>
int parseItem(const char* text, const char*& next, T& out, bool allowMinus, int64_t low, int64_t high)
{
    int64_t v = 0;
    const char* end = readDecimal(text, allowMinus, low, high, v);
    out = static_cast<T>(v);
    return end ? skipToNextItem(end, next) : 0;
}

// Refuses text without a number and values too large for a double; out is overwritten in both
// cases.
const char* readDouble(const char* text, double& out)
{
    char* end = nullptr;
    out = cStrtod(text, &end);
    if (end == text)
        return nullptr;
    if (out == HUGE_VAL || out == -HUGE_VAL)
        return nullptr;
    return end;
}

const char* readIpAddress(const char* text, uint32_t& out, bool check)
{
    unsigned char parts[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != '.')
                return nullptr;
            ++p;
        }
        int64_t v = 0;
        p = readDecimal(p, false, 0, 255, v);
        if (!p)
            return nullptr;
        parts[i] = static_cast<unsigned char>(v);
    }
    // Copied bytewise, so the first part lies at the lowest address, which is network order, on
    // any machine. This precedes the check, so a refused address is still left in out.
    std::memcpy(&out, parts, 4);
    if (check) {
        if (parts[0] == 0 || parts[0] >= 224)
            return nullptr;
        if (parts[0] == 127 && !(parts[1] == 0 && parts[2] == 0 && parts[3] == 1))
            return nullptr;
    }
    return p;
}
}

// The integer readers differ only in type, bounds and whether a minus is allowed. 65536 makes
// parseUnsignedShort() return 0 with 0 in out, rather than wrap.
int parseInteger(const char* text, int32_t& out) { return parsePlain(text, out, true, INT32_MIN, INT32_MAX); }
int parseIntegerItem(const char* text, const char*& next, int32_t& out)
{
    return parseItem(text, next, out, true, INT32_MIN, INT32_MAX);
}
int parseUnsigned(const char* text, uint32_t& out) { return parsePlain(text, out, false, 0, UINT32_MAX); }
int parseUnsignedItem(const char* text, const char*& next, uint32_t& out)
{
    return parseItem(text, next, out, false, 0, UINT32_MAX);
}
int parseShort(const char* text, int16_t& out) { return parsePlain(text, out, true, INT16_MIN, INT16_MAX); }
int parseShortItem(const char* text, const char*& next, int16_t& out)
{
    return parseItem(text, next, out, true, INT16_MIN, INT16_MAX);
}
int parseUnsignedShort(const char* text, uint16_t& out) { return parsePlain(text, out, false, 0, UINT16_MAX); }
int parseUnsignedShortItem(const char* text, const char*& next, uint16_t& out)
{
    return parseItem(text, next, out, false, 0, UINT16_MAX);
}

int parseDouble(const char* text, double& out)
{
    const char* end = readDouble(text, out);
    return end ? checkListEnd(end) : 0;
}

int parseDoubleItem(const char* text, const char*& next, double& out)
{
    const char* end = readDouble(text, out);
    return end ? skipToNextItem(end, next) : 0;
}

int parseIpAddress(const char* text, uint32_t& out, bool check)
{
    const char* end = readIpAddress(text, out, check);
    return end ? checkListEnd(end) : 0;
}

// Takes the same addresses as parseIpAddress(), and also moves next on to the following item.
int parseIpAddressItem(const char* text, const char*& next, uint32_t& out, bool check)
{
    const char* end = readIpAddress(text, out, check);
    return end ? skipToNextItem(end, next) : 0;
}
