// Text read from a gfile one character at a time, with one character of push-back.
#include "base/gfile.h"

#include <string>

namespace {
bool matches(char delimiter, gdelimiterTest test, char c) { return test ? test(delimiter, c) != 0 : c == delimiter; }

bool isBlankButLineFeed(char c) { return c != '\n' && isBlankChar(0, c); }

enum class lineStart { endOfFile, blanksToTheEnd, character };

// Reads up to the first character that is not a blank other than the line feed.
lineStart readPastBlanks(gfile& file, char& c)
{
    if (file.read(&c, 1) != 1)
        return lineStart::endOfFile;
    while (isBlankButLineFeed(c)) {
        if (file.read(&c, 1) != 1)
            return lineStart::blanksToTheEnd;
    }
    return lineStart::character;
}
}

bool gfile::readCharacter(char& c) { return read(&c, 1) == 1; }

gstr gfile::readUntil(char delimiter, gdelimiterTest test, char first, bool consume, bool keep)
{
    char c;
    if (!readCharacter(c))
        return first ? gstr(&first, 1) : gstr();
    // Collected aside: a gstr grown a byte at a time would copy itself on every character.
    std::string collected;
    collected.reserve(512);
    if (first)
        collected += first;
    for (;;) {
        if (matches(delimiter, test, c)) {
            if (!consume)
                unread();
            if (keep)
                collected += c;
            break;
        }
        collected += c;
        if (!readCharacter(c))
            break;
    }
    return gstr(collected.data(), static_cast<int32_t>(collected.size()));
}

gstr gfile::readLine()
{
    char c;
    lineStart start = readPastBlanks(*this, c);
    if (start != lineStart::character)
        return start == lineStart::endOfFile ? gstr() : gstr("");
    if (c == '\n')
        return gstr("");
    // The first character goes back to the file rather than through readUntil's first-character
    // argument, where a NUL byte would be taken for "none" and lost.
    unread();
    gstr line = readUntil('\n', nullptr, 0, true, false);
    line.trim();
    return line;
}

gstr gfile::readWord()
{
    char c;
    lineStart start = readPastBlanks(*this, c);
    if (start != lineStart::character)
        return start == lineStart::endOfFile ? gstr() : gstr("");
    // The line feed stays for the next read, as does the blank that ends the word.
    unread();
    if (c == '\n')
        return gstr("");
    return readUntil(0, isBlankChar, 0, false, false);
}

void gfile::skipUntil(char delimiter, gdelimiterTest test, bool consume)
{
    char c;
    while (readCharacter(c)) {
        if (matches(delimiter, test, c)) {
            if (!consume)
                unread();
            return;
        }
    }
}
