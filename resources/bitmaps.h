#pragma once
// The program's bitmaps by number.
#include "platform/drawing.h"

// The bitmap with that number, or null when there is none.
const gbitmapObject* findBitmap(int id);
