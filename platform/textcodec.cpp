/*
 * Converts text between Windows-1252 bytes, UTF-8 and wide characters, with Unicode code points as
 * the common step. The table high serves both directions: codePoint reads it by index, toCp1252
 * searches it. A byte without a character goes to the control code point of its own number and
 * back, so Windows-1252 bytes turned into UTF-8 come back unchanged.
 */
#include "platform/textcodec.h"

#include <cstdint>

namespace {
// Code points of bytes 0x80-0x9F; 0 where the code page has no character (kept as U+0080+n).
const uint16_t high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

uint32_t codePoint(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0 && high[b - 0x80])
        return high[b - 0x80];
    return b;
}

// Three bytes are the longest form needed, as codePoint gives at most 0x2122. Byte 0x80 is 0x20AC
// and comes out as E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when invalid.
size_t decode(std::string_view text, size_t i, uint32_t& cp)
{
    unsigned char b = static_cast<unsigned char>(text[i]);
    size_t n;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        cp = b & 0x07;
    } else
        return 0;
    if (i + n > text.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses a value written in more bytes than it needs (C0 80 gives 0, below the 0x80 where two
    // bytes begin), surrogates, and values past 0x10FFFF.
    static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

int toCp1252(uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // A byte without a character matches only its own number: 0x81 gives 0x81, while 0x80 finds
    // nothing, since high[0] holds 0x20AC.
    for (int k = 0; k < 32; ++k)
        if (high[k] ? high[k] == cp : cp == 0x80u + k)
            return 0x80 + k;
    return -1;
}
}

std::wstring cp1252ToWide(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out += static_cast<wchar_t>(codePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes)
        appendUtf8(out, codePoint(b));
    return out;
}

std::string utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = decode(text, i, cp);
        if (n == 0) {
            // Steps on by one byte only, so that a valid sequence right after the bad byte is
            // still found.
            out += text[i++];
            continue;
        }
        int b = toCp1252(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += n;
    }
    return out;
}

bool isNonAsciiUtf8(std::string_view text)
{
    bool nonAscii = false;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = decode(text, i, cp);
        // A single bad sequence settles it: a lone E9, as Windows-1252 text may have it, answers
        // false.
        if (n == 0)
            return false;
        if (cp >= 0x80)
            nonAscii = true;
        i += n;
    }
    return nonAscii;
}
