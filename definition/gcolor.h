#pragma once
// A colour written as three hexadecimal pairs, "rr-gg-bb", with a flag that says whether the
// station file gave it.
#include <cstdint>

class gbyteStream;

class gcolor {
public:
    uint8_t given = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    // 0, 1 (the text ends after the colour) or 2 (a comma follows; next is past it and the
    // blanks after it). Only a colour that parsed counts as given; a failure changes nothing.
    int parse(const char* text, const char*& next);

    // The colour as one word, as styles keep it: the given flag in the low byte, then red,
    // green and blue.
    uint32_t word() const { return uint32_t{given} | uint32_t{red} << 8 | uint32_t{green} << 16 | uint32_t{blue} << 24; }

    void writeTo(gbyteStream& stream) const;
    void readFrom(gbyteStream& stream);
};
