#pragma once
// The 22 two-colour fill patterns of PATTERN brushes, made once for the whole program: 8 by 8
// pixels, rows from the top, the most significant bit leftmost. A clear bit takes the brush's
// foreground colour and a set bit its background colour.
#include <array>
#include <cstdint>

#include "platform/drawing.h"

constexpr uint32_t patternCount = 22;

const std::array<gbrushObject, patternCount>& patternBitmaps();

// The five colour tiles of COLOR PATTERN brushes: the program's bitmaps 198 to 202 (8 by 8
// pixels, the third 10 by 10), each repeated over the area it fills. A tile whose bitmap is
// missing fills nothing.
constexpr uint32_t colourTileCount = 5;

const std::array<gbrushObject, colourTileCount>& colourTileBrushes();
