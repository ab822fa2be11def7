#pragma once
// The fonts of the station's text styles, one per height, weight, slant and font family.
// Families are told apart by identity, not by face: two families drawn with one face still
// get two fonts.
#include <array>
#include <cstdint>
#include <string>

#include "platform/drawing.h"
#include "screens/ggdiObjectCache.h"

class gfontCache {
public:
    // family identifies the font family entry; face is the system face that draws it (read
    // only when the font is made).
    static const gfontObject* getFont(uint32_t height, uint32_t weight, uint32_t italic, const void* family,
                                      const std::string& face);
    static size_t size();

    struct key {
        uint32_t height;
        uint32_t weight;
        uint32_t italic;
        // The family's identity decides the face, which is read only when the font is made.
        const void* family;
        bool operator==(const key& o) const = default;
        std::array<uint32_t, 4> words() const
        {
            return {height, weight, italic, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(family))};
        }
    };
};

// Solid brushes by colour.
class gbrushCache {
public:
    static const gbrushObject* getBrush(gcolour colour);

    struct key {
        uint32_t colour;
        bool operator==(const key&) const = default;
        std::array<uint32_t, 1> words() const { return {colour}; }
    };
};
