#include "resources/bitmaps.h"

#include <cmath>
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

// A colour bitmap from rows of text, one letter a colour: K black, W white, Y yellow, R red,
// r dark red, g dark green, G green, B blue, b dark blue, C cyan, S grey, U, T and t light, mid
// and dark steel blue; anything else light grey, which stands for the face of what the bitmap is
// drawn on.
gbitmapObject coloured(std::initializer_list<const char*> rows)
{
    gbitmapObject b;
    for (const char* row : rows) {
        int32_t w = 0;
        for (const char* c = row; *c; ++c, ++w) {
            switch (*c) {
            case 'K': b.pixels.push_back(rgbColour(0, 0, 0)); break;
            case 'W': b.pixels.push_back(rgbColour(255, 255, 255)); break;
            case 'Y': b.pixels.push_back(rgbColour(255, 255, 0)); break;
            case 'R': b.pixels.push_back(rgbColour(255, 0, 0)); break;
            case 'r': b.pixels.push_back(rgbColour(160, 0, 0)); break;
            case 'g': b.pixels.push_back(rgbColour(0, 128, 0)); break;
            case 'G': b.pixels.push_back(rgbColour(0, 255, 0)); break;
            case 'B': b.pixels.push_back(rgbColour(0, 0, 255)); break;
            case 'b': b.pixels.push_back(rgbColour(0, 0, 128)); break;
            case 'C': b.pixels.push_back(rgbColour(0, 255, 255)); break;
            case 'S': b.pixels.push_back(rgbColour(128, 128, 128)); break;
            case 'U': b.pixels.push_back(rgbColour(176, 192, 224)); break;
            case 'T': b.pixels.push_back(rgbColour(88, 112, 152)); break;
            case 't': b.pixels.push_back(rgbColour(40, 56, 88)); break;
            default: b.pixels.push_back(bitmapFace); break;
            }
        }
        b.width = w;
        ++b.height;
    }
    return b;
}

// The about box's logo, 61 x 59: a dial in a blue ring, its scale and a red needle; with the
// mask, where a clear bit is the logo and a set bit what lies under it.
gbitmapObject logo(bool mask)
{
    constexpr int32_t w = 61, h = 59;
    constexpr double cx = 30, cy = 29;
    gbitmapObject b;
    b.width = w;
    b.height = h;
    b.monochrome = mask;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            gcolour c = rgbColour(255, 255, 255);
            bool inside = r <= 28.5;
            if (r > 25.5)
                c = rgbColour(0, 0, 128);
            else if (r <= 3.5)
                c = rgbColour(0, 0, 0);
            else {
                const double angle = std::atan2(-dy, dx) * 180 / 3.14159265358979;
                // The needle, towards the upper right; the scale's marks every 30 degrees
                // from 210 to -30 (the upper part of the dial).
                const double along = (dx - dy) / std::sqrt(2.0);
                const double across = (dx + dy) / std::sqrt(2.0);
                if (along > 0 && along < 21 && std::fabs(across) < 1.6)
                    c = rgbColour(255, 0, 0);
                else if (r > 19.5 && r < 24) {
                    const double a = angle < -90 ? angle + 360 : angle;
                    const double off = std::fmod(a + 30 + 360, 30.0);
                    if (a >= -31 && a <= 211 && (off < 5 || off > 25))
                        c = a > 150 ? rgbColour(0, 128, 0) : a < 30 ? rgbColour(255, 0, 0) : rgbColour(0, 0, 0);
                }
            }
            if (mask)
                b.pixels.push_back(inside ? 0 : 1);
            else
                b.pixels.push_back(inside ? c : rgbColour(0, 0, 0));
        }
    return b;
}

const std::map<int, gbitmapObject>& bitmaps()
{
    static const std::map<int, gbitmapObject> table = {
        {159, logo(false)},
        {160, logo(true)},
        // The main tool bar's buttons, 16 x 15 each: acknowledge alarms, next alarm, previous and
        // next screen, automatic size, log window, remote stations, log viewer, cascade, tile
        // horizontally, tile vertically.
        {131, coloured({
                  ".............................................................................................................."
                  "..................KKKKKKKKKK......................................",
                  ".......KK..............KK.......................................KKKKKKKKKKKKKKK...KKKKKKKKKK....KKKKKKK......."
                  "..KKKKKKKKKK......KbbbbbbbbK......KKKKKKKKKKKKKKK.KKKKKKKKKKKKKKK.",
                  "......KYYK............KYYK............b..................b......KbbbbbbbbbbbbbK...KWWWWWWWWKK...KCCCCCK......."
                  "..KWWWWWWWWKK.....KWWKKKKKKKKK....KbbbbbbbbbbbbbK.KbbbbbbKbbbbbbK.",
                  ".....KYYYYK..........KYYYYK..........bb..................bb.....KWWWWWWWWWWWWWK...KWKKWKKKWKWK..KCWCCCK......."
                  "..KWKKKKKWWKWK....KWWKbbbbbbbK....KWWWWWWWWWWWWWK.KWWWWWWKWWWWWWK.",
                  "....KYYWYYYK........KYYWYYYK........bBb..................bBb....KWKKKW...WKKKWK...KWWWWWWWWKKKK.KCCCCCK......."
                  "..KWWWWWWWWKKKK...KWWKWWKKKKKKKK..KWWWWWWWWWWWWWK.KWWWWWWKWWWWWWK.",
                  "....KYWYYYYK........KYWYYYYK.......bBBbbbbbbbb....bbbbbbbbBBb...KWKKWW...WWKKWK...KWKKWKKKKKWWK.KKKKKKK......."
                  "..KWKKKKKKKWWWK...KWWKWWKbbbbbbK..KWWWWWWWWWWWWWK.KWWWWWWKWWWWWWK.",
                  "....KYYYYYYK........KYYYYYYK......bBBBBBBBBBBb....bBBBBBBBBBBb..KWKWKW...WKWKWK...KWWWWWWWWWWWK....K.........."
                  "..KWWWWWKKKKWWK...KKKKWWKWWWWWWK..KKKKKKKKKKKKKKK.KWWWWWWKWWWWWWK.",
                  "...KYYYYYYYYK......KYYYYYYYYK....bBBBBBBBBBBBb....bBBBBBBBBBBBb.KWWWWW...WWWWWK...KWRRWRRRRRRWK...KKKgggg."
                  "KKKKKKKWKKKKWCCWKWK......KWWKWWWWWWK..KbbbbbbbbbbbbbK.KWWWWWWKWWWWWWK.",
                  "...KYYYYYYYYK..g...KYYYYYYYYKB....bBBBBBBBBBBb....bBBBBBBBBBBb..KWKWKW...WKWKWK...KWWWWWWWWWWWK..........."
                  "KCCCCKKWWWWKCWCCKWK......KKKKWWWWWWK..KWWWWWWWWWWWWWK.KWWWWWWKWWWWWWK.",
                  "..KYYYYYYYYYYKgg..KYYYYYYYYYYBB....bBBbbbbbbbb....bbbbbbbbBBb...KWKKWW...WWKKWK...KWKKWKKKKKWWK.........."
                  "gKCWCCKKWKKKKCCCCKWK.........KWWWWWWK..KWWWWWWWWWWWWWK.KWWWWWWKWWWWWWK.",
                  "..KKKKKKKKKKKgg...KKKKKKKKKKBBBB....bBb..................bBb....KWKKKW...WKKKWK...KWWWWWWWWWWWK.........."
                  "gKCCCCKKWWWWWKCCKKWK.........KWWWWWWK..KWWWWWWWWWWWWWK.KWWWWWWKWWWWWWK.",
                  "......KK..g.gg........KK....BBB......bb..................bb.....KWWWWWWWWWWWWWK...KWKKWKKKKWWWK..........."
                  "KKKKKKKKKKKKKKKKKKK.........KKKKKKKK..KKKKKKKKKKKKKKK.KKKKKKKKKKKKKKK.",
                  "...........ggg..............BB........b..................b......KKKKKKKKKKKKKKK...KWWWWWWWWWWWK.............K."
                  "............KK....................................................",
                  "............g...............B.....................................................KKKKKKKKKKKKK............"
                  "KKK.............KK...................................................",
                  ".............................................................................................................."
                  "..............KK..................................................",
              })},
        // The blink sample of the general preferences, 25 x 15 each on blue, which is
        // transparent: an alarm lamp out and lit.
        {264, coloured({
                  "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
                  "BBBBBBBBBBBKKKBBBBBBBBBBBBBBBBBBBBBBKKKBBBBBBBBBBB",
                  "BBBBBBBBBKKSSSKKBBBBBBBBBBBBBBBBBBKKRRRKKBBBBBBBBB",
                  "BBBBBBBBKSSSSSSSKBBBBBBBBBBBBBBBBKRRRRRRRKBBBBBBBB",
                  "BBBBBBBKSWWWSSSSSKBBBBBBBBBBBBBBKRYYYRRRRRKBBBBBBB",
                  "BBBBBBBKSWWWSSSSSKBBBBBBBBBBBBBBKRYYYRRRRRKBBBBBBB",
                  "BBBBBBKSSWWWSSSSSSKBBBBBBBBBBBBKRRYYYRRRRRRKBBBBBB",
                  "BBBBBBKSSSSSSSSSSSKBBBBBBBBBBBBKRRRRRRRRRRRKBBBBBB",
                  "BBBBBBKSSSSSSSSSSSKBBBBBBBBBBBBKRRRRRRRRRRRKBBBBBB",
                  "BBBBBBBKSSSSSSSSSKBBBBBBBBBBBBBBKRRRRRRRRRKBBBBBBB",
                  "BBBBBBBKSSSSSSSSSKBBBBBBBBBBBBBBKRRRRRRRRRKBBBBBBB",
                  "BBBBBBBBKSSSSSSSKBBBBBBBBBBBBBBBBKRRRRRRRKBBBBBBBB",
                  "BBBBBBBBBKKSSSKKBBBBBBBBBBBBBBBBBBKKRRRKKBBBBBBBBB",
                  "BBBBBBBBBBBKKKBBBBBBBBBBBBBBBBBBBBBBKKKBBBBBBBBBBB",
                  "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
              })},
        // A small screen, 14 x 11: beside the screens that have a window open.
        {157, coloured({
                  "KKKKKKKKKKKKKK",
                  "KWWWWWWWWWWWWK",
                  "KWBBBBBBBBBBWK",
                  "KWBCCBBBBBBBWK",
                  "KWBBBBBBCCBBWK",
                  "KWBBBBBBBBBBWK",
                  "KWWWWWWWWWWWWK",
                  "KKKKKKKKKKKKKK",
                  ".....KKKK.....",
                  "...KKKKKKKK...",
                  "..............",
              })},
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
        // The serial ports of the uplink dialog, 15 x 12 each: 0 the console answers on the port
        // as a bus device, 1 the open station polls devices on it.
        {293, coloured({
                  "..............................",
                  ".......g.........KKKKKKKKKKK..",
                  "......ggg........KSSSSSSSSSK..",
                  ".....ggggg.......KSKSKSKSKSK..",
                  "....ggggggg.......KSSSSSSSK...",
                  "...ggggggggg......KSKSKSKSK...",
                  "......ggg..........KSSSSSK....",
                  "......ggg...........KKKKK.....",
                  "......ggg.............K.......",
                  "......ggg.............K.......",
                  "......ggg...........KKKKK.....",
                  "..............................",
              })},
        // The picture drawn for a picture that cannot be had, 24 x 25, and its mask (the
        // corners show what is under it).
        {278, coloured({
                  "KKKKKKKKKKKKKKKKKKKKKKKK", "KRRWWWWWWWWWWWWWWWWWWRRK", "KRRRWWWWWWWWWWWWWWWWRRRK", "KWRRRWWWWWWWWWWWWWWRRRWK",
                  "KWWRRRWWWWWWWWWWWWRRRWWK", "KWWWRRRWWWWWWWWWWRRRWWWK", "KWWWWRRWWWWWWWWWWRRWWWWK", "KWWWWWRRWWWWWWWWRRWWWWWK",
                  "KWWWWWWRRWWWWWWRRWWWWWWK", "KWWWWWWWRRWWWWRRWWWWWWWK", "KWWWWWWWWRRWWRRWWWWWWWWK", "KWWWWWWWWWRRRRWWWWWWWWWK",
                  "KWWWWWWWWWWRRWWWWWWWWWWK", "KWWWWWWWWWRRRRWWWWWWWWWK", "KWWWWWWWWRRWWRRWWWWWWWWK", "KWWWWWWWRRWWWWRRWWWWWWWK",
                  "KWWWWWWRRWWWWWWRRWWWWWWK", "KWWWWWRRWWWWWWWWRRWWWWWK", "KWWWWRRWWWWWWWWWWRRWWWWK", "KWWWRRRWWWWWWWWWWRRRWWWK",
                  "KWWRRRWWWWWWWWWWWWRRRWWK", "KWRRRWWWWWWWWWWWWWWRRRWK", "KRRRWWWWWWWWWWWWWWWWRRRK", "KRRWWWWWWWWWWWWWWWWWWRRK",
                  "KKKKKKKKKKKKKKKKKKKKKKKK",
              })},
        {279, monochrome({
                  ".XXXXXXXXXXXXXXXXXXXXXX.", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX",
                  "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX",
                  "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX",
                  "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX",
                  "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX",
                  "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX",
                  ".XXXXXXXXXXXXXXXXXXXXXX.",
              })},
        // The network window's stations, 23 x 18 each on white (drawn as the entry's
        // background): 0 the tree's line alone (not linked), 1 a branch to a green box (linked),
        // 2 the same with a red box (linked, alarms waiting for acknowledgement), 3 with a yellow
        // box (linked, values that are not current).
        {276, coloured({
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWKKKKKKKKKKKWWWWWWSWWWWWKKKKKKKKKKKWWWWWWSWWWWWKKKKKKKKKKKW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWKGGGGGGGGGKWWWWWWSWWWWWKRRRRRRRRRKWWWWWWSWWWWWKYYYYYYYYYKW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWKGGGGGGGGGKWWWWWWSWWWWWKRRRRRRRRRKWWWWWWSWWWWWKYYYYYYYYYKW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWKGGGGGGGGGKWWWWWWSWWWWWKRRRRRRRRRKWWWWWWSWWWWWKYYYYYYYYYKW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWKGGGGGGGGGKWWWWWWSWWWWWKRRRRRRRRRKWWWWWWSWWWWWKYYYYYYYYYKW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSSSSSSKGGGGGGGGGKWWWWWWSSSSSSKRRRRRRRRRKWWWWWWSSSSSSKYYYYYYYYYKW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWKGGGGGGGGGKWWWWWWSWWWWWKRRRRRRRRRKWWWWWWSWWWWWKYYYYYYYYYKW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWKGGGGGGGGGKWWWWWWSWWWWWKRRRRRRRRRKWWWWWWSWWWWWKYYYYYYYYYKW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWKGGGGGGGGGKWWWWWWSWWWWWKRRRRRRRRRKWWWWWWSWWWWWKYYYYYYYYYKW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWKGGGGGGGGGKWWWWWWSWWWWWKRRRRRRRRRKWWWWWWSWWWWWKYYYYYYYYYKW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWKKKKKKKKKKKWWWWWWSWWWWWKKKKKKKKKKKWWWWWWSWWWWWKKKKKKKKKKKW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWW",
                  "WWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWWWWWWWSWWWWWWWWWWWWWWWWW",
              })},
        // The remote stations dialog's connections, 19 x 12 each on white: 0 connected (a green
        // line between the computers), 1 not connected (the line broken, red).
        {203, coloured({
                  "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                  "KKKKKKKWWWWWKKKKKKKKKKKKKKWWWWWKKKKKKK",
                  "KCCCCCKWWWWWKCCCCCKKCCCCCKWWWWWKCCCCCK",
                  "KCCCCCKWWWWWKCCCCCKKCCCCCKWWWWWKCCCCCK",
                  "KCCCCCKGGGGGKCCCCCKKCCCCCKRRWRRKCCCCCK",
                  "KCCCCCKGGGGGKCCCCCKKCCCCCKRRWRRKCCCCCK",
                  "KCCCCCKWWWWWKCCCCCKKCCCCCKWWWWWKCCCCCK",
                  "KKKKKKKWWWWWKKKKKKKKKKKKKKWWWWWKKKKKKK",
                  "WWKKKWWWWWWWWWKKKWWWWKKKWWWWWWWWWKKKWW",
                  "WKKKKKWWWWWWWKKKKKWWKKKKKWWWWWWWKKKKKW",
                  "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                  "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
              })},
        // The marker of the running command (port command list) and of the computer being tried
        // (remote station details): image 0, 8 x 7 on white, which the lists draw as their
        // entry's background.
        {260, coloured({
                  "WKWWWWWW",
                  "WKgKWWWW",
                  "WKggKWWW",
                  "WKgggKWW",
                  "WKggKWWW",
                  "WKgKWWWW",
                  "WKWWWWWW",
              })},
        // The five colour tiles of COLOR PATTERN fills: bricks, a raised tile, a tread plate,
        // a weave and a grid (L is the light grey).
        {198, coloured({"RRRRRRRL", "RRRRRRRL", "rrrrrrrL", "LLLLLLLL", "RRRLRRRR", "RRRLRRRR", "rrrLrrrr", "LLLLLLLL"})},
        {199, coloured({"WWWWWWWS", "WLLLLLLS", "WLLLLLLS", "WLLLLLLS", "WLLLLLLS", "WLLLLLLS", "WLLLLLLS", "SSSSSSSS"})},
        {200, coloured({"TTTTTTTTTT", "TTTTUUTTTT", "TTTUTTUTTT", "TTUTTTTUTT", "TUTTTTTTUT", "TtTTTTTTtT", "TTtTTTTtTT",
                        "TTTtTTtTTT", "TTTTttTTTT", "TTTTTTTTTT"})},
        {201, coloured({"WWWWWLLS", "LLLLWLLS", "LLLLWLLS", "SSSSWLLS", "WLLSWWWW", "WLLSLLLL", "WLLSLLLL", "WLLSSSSS"})},
        {202, coloured({"SSSSSSSS", "SLLLLLLL", "SLLLLLLL", "SLLLLLLL", "SLLLLLLL", "SLLLLLLL", "SLLLLLLL", "SLLLLLLL"})},
        // The capture window's tool bar, 16 x 15 each: save as, print, copy, start and stop the
        // capture, text and numeric display, suspend, resume, send one command.
        {285, coloured({
                  ".............................................................................................................."
                  "..................................................",
                  ".KKKKKKKKKKKKKK.....KKKKKKKK.....KKKKKKKK..............KK....................................................."
                  "..................................................",
                  ".KbbWWWWWWWWbbK.....KWWWWWWK.....KWWWWWWK...........KKRRRRKK.......KKKKKKKKKK................................."
                  ".....KKKK..KKKK.......K.............K........KK...",
                  ".KbbWWWWWWWWbbK.....KWWWWWWK.....KWSSSSWK..........KRRRRRRRRK......KSSSSSSSSK................................."
                  ".....KYYK..KYYK.......KgK...........Kg.......KK...",
                  ".KbbWWWWWWWWbbK.....KWWWWWWK.....KWWWWKKKKKKKK.....RRRRRRRRRR......KSSSSSSSSK......KK....K.........bbb..."
                  "bbbbb.....KYYK..KYYK.......KgggK.........Kggg.....KK...",
                  ".KbbWWWWWWWWbbK..KKKKKKKKKKKKKK..KWSSSKWWWWWWK....KRRRRRRRRRRK.....KSSSSSSSSK.....K..K...K........b...b..b...."
                  ".....KYYK..KYYK.......KgggggK.......Kgggg....KK...",
                  ".KbbWWWWWWWWbbK..KSSSSSSSSSSSSK..KWWWWKWSSSSWK....KRRRRRRRRRRK.....KSSSSSSSSK....K....K..KKKK.....b..bb..b...."
                  ".....KYYK..KYYK.......KgggggggK.....Kgggggg..KK...",
                  ".KbbbbbbbbbbbbK..KSSSSSSSSSSgSK..KWWWWKWWWWWWK....KRRRRRRRRRRK.....KSSSSSSSSK....K....K..K...K....b.b.b..bbbb."
                  ".....KYYK..KYYK.......KgggggggggK...Kggggggg.KK...",
                  ".KbbbbbbbbbbbbK..KSSSSSSSSSSSSK..KWWWWKWSSSSWK....KRRRRRRRRRRK.....KSSSSSSSSK....KKKKKK..K...K....bb..b..b...."
                  ".....KYYK..KYYK.......KgggggggK.....Kgggggg..KK...",
                  ".KbbSSSSSSSSbbK..KSSSSSSSSSSSSK..KWWWWKWWWWWWK....KRRRRRRRRRRK.....KSSSSSSSSK....K....K..K...K....b...b..b...."
                  ".....KYYK..KYYK.......KgggggK.......Kgggg....KK...",
                  ".KbbSbbSSSSSbbK..KKKKKKKKKKKKKK..KKKKKKWSSSSWK.....RRRRRRRRRR......KSSSSSSSSK....K....K..KKKK......bbb...b...."
                  ".....KYYK..KYYK.......KgggK.........Kggg.....KK...",
                  ".KbbSbbSSSSSbbK.....KSSSSSSK..........KWWWWWWK.....KRRRRRRRRK......KKKKKKKKKK................................."
                  ".....KYYK..KYYK.......KgK...........Kg.......KK...",
                  ".KbbSbbSSSSSbbK.....KWWWWWWK..........KWWWWWWK......KKRRRRKK.................................................."
                  ".....KKKK..KKKK.......K.............K........KK...",
                  ".KKKSSSSSSSSKKK.....KKKKKKKK..........KKKKKKKK.........KK....................................................."
                  "..................................................",
                  ".............................................................................................................."
                  "..................................................",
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
