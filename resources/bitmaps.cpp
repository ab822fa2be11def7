#include "resources/bitmaps.h"

#include <map>

namespace {
// A monochrome bitmap from rows of text: 'X' is black (a clear bit: the context's text
// colour), anything else white (a set bit: its background colour).
gbitmapObject monochrome(std::initializer_list<const char*> rows)
{
    gbitmapObject b;
    b.monochrome = true;
    for (const char* row : rows) {
        int32_t w = 0;
        for (const char* c = row; *c; ++c, ++w)
            b.pixels.push_back(*c == 'X' ? 0 : 1);
        b.width = w;
        ++b.height;
    }
    return b;
}

const std::map<int, gbitmapObject>& bitmaps()
{
    static const std::map<int, gbitmapObject> table = {
        // The tip of the plot's vertical axis: its shaft is column 3.
        {291, monochrome({
                  "...X...",
                  "...X...",
                  "..XXX..",
                  "..XXX..",
                  ".XXXXX.",
                  ".XXXXX.",
                  "XXXXXXX",
                  "...X...",
                  "...X...",
                  "...X...",
                  "...X...",
                  "...X...",
              })},
        // The tip of the plot's horizontal axis: its shaft is row 3.
        {292, monochrome({
                  ".....X......",
                  ".....XXX....",
                  ".....XXXXX..",
                  "XXXXXXXXXXXX",
                  ".....XXXXX..",
                  ".....XXX....",
                  ".....X......",
              })},
    };
    return table;
}
}

const gbitmapObject* findBitmap(int id)
{
    auto it = bitmaps().find(id);
    return it == bitmaps().end() ? nullptr : &it->second;
}
