#pragma once
// The program's bitmaps by number.
#include "platform/drawing.h"

// The colour that stands for the face a bitmap is drawn on (where it shows its background).
constexpr gcolour bitmapFace = rgbColour(192, 192, 192);

// The bitmap with that number, or null when there is none.
const gbitmapObject* findBitmap(int id);
