#pragma once
// The pens of the station's line styles, one per style, width and colour.
#include <array>
#include <cstdint>

#include "platform/drawing.h"
#include "screens/ggdiObjectCache.h"

class gpenCache {
public:
    // Style indexes: the line-style word less one.
    static constexpr uint32_t solid = 0;
    static constexpr uint32_t dashed = 1;
    static constexpr uint32_t dotted = 2;
    static constexpr uint32_t centerLine = 3;
    static constexpr uint32_t breakLine = 4;

    // The geometric pen of the key: solid for index 0, otherwise the index's dash pattern with
    // every length multiplied by the width plus one. An index above 4 draws solid.
    static const gpenObject* getPen(uint32_t styleIndex, uint32_t width, gcolour colour);
    // The number of distinct pens made so far.
    static size_t size();

    struct key {
        uint32_t styleIndex;
        uint32_t width;
        uint32_t colour;
        bool operator==(const key&) const = default;
        std::array<uint32_t, 3> words() const { return {styleIndex, width, colour}; }
    };
};

// A colour word of a style (low byte non-zero when a colour was given, the colour in the upper
// 24 bits as blue, green, red from high to low) as a palette-relative colour.
constexpr gcolour colourOfWord(uint32_t word) { return (word >> 8) | paletteRelative; }
constexpr bool colourWordGiven(uint32_t word) { return (word & 0xff) != 0; }
