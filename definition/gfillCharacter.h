#pragma once
// The fill character of number and text fields: one byte, or the word NONE where allowed.
#include <cstdint>

class gfillCharacter {
public:
    static constexpr uint8_t notGiven = 0;
    static constexpr uint8_t givenCharacter = 1;
    static constexpr uint8_t givenNone = 255;

    uint8_t character = 0;
    uint8_t state = notGiven;

    // 0 on failure, else the item result: 1 the text ended, 2 a comma follows.
    int parse(const char* text, const char*& next, bool noneAllowed);
};
