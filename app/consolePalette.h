#pragma once
// The palette of the screens: the 216 colours of the 6×6×6 cube whose channels step by 51, in
// the order the console has always listed them (greys first, then groups of six shades that
// share the same levels), so that a colour's index stays what stations and screens expect.
#include <array>

#include "platform/drawing.h"

using consolePalette = std::array<gcolour, 216>;

consolePalette buildConsolePalette();
