/*
 * Reads a colour from station text and moves it to and from a byte stream. In the stream the given
 * flag comes first and decides whether three colour bytes follow, so writeTo and readFrom must
 * keep the same order.
 */
#include "definition/gcolor.h"

#include "base/gstr.h"
#include "base/gbyteStream.h"
#include "platform/charclass.h"

int gcolor::parse(const char* text, const char*& next)
{
    // Eight characters examined in order, so a short text stops at its NUL and is never read past.
    uint8_t bytes[3];
    // Pair i starts at 3 * i, so "1a-2b-3c" gives 26, 43 and 60.
    for (int i = 0; i < 3; ++i) {
        const char* pair = text + 3 * i;
        int hi = asciiHexValue(static_cast<unsigned char>(pair[0]));
        if (hi < 0)
            return 0;
        int lo = asciiHexValue(static_cast<unsigned char>(pair[1]));
        if (lo < 0)
            return 0;
        if (i < 2 && pair[2] != '-')
            return 0;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    // All eight characters were matched, so text + 8 is at most the terminating NUL.
    int result = skipToNextItem(text + 8, next);
    if (result == 0)
        return 0;
    given = 1;
    red = bytes[0];
    green = bytes[1];
    blue = bytes[2];
    return result;
}

void gcolor::writeTo(gbyteStream& stream) const
{
    stream.writeByte(given);
    if (given) {
        stream.writeByte(red);
        stream.writeByte(green);
        stream.writeByte(blue);
    }
}

void gcolor::readFrom(gbyteStream& stream)
{
    // With a flag of 0 the colour members keep what they held.
    given = stream.readByte();
    if (given) {
        red = stream.readByte();
        green = stream.readByte();
        blue = stream.readByte();
    }
}
