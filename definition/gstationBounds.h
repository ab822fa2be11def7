#pragma once
// How much of what a window shows the station reader takes: titles, the texts of screens, a
// screen's size, fonts and pictures. A window lays a whole title out to elide it, a screen's
// window paints from a picture of the screen's whole size, and a picture or a font is drawn
// whole, all on the one thread that serves the operator: beyond these bounds one line of a
// station file held that thread for minutes or took the machine's memory. The reader refuses
// such a file with the line and the bound it passed; screens that linked computers send are
// shown within the same bounds.
//
// A keyword setter that refuses a value beyond a bound says which with refuseBeyond; the reader
// takes the note with the line (the note of the thread that reads, so readers never mix notes).
#include <cstdint>
#include <optional>

#include "base/gstr.h"

class grectangle;

enum class gstationBound {
    title,       // the TITLE of a block other than a screen
    screenTitle, // the TITLE of a screen: its window's caption
    screenText,  // a text that a screen shows (TEXT, CAPTION, PREFIX, SUFFIX, state texts)
    screenSize,  // the BOUNDS of a SCREEN
    fontSize,    // the size of a STYLE's font
    pictureSize, // the picture of an IMAGE block and its BITMAP data
    fileSize,    // the station file itself, from its size or as far as it was read
};

namespace stationBounds {
constexpr int32_t longestTitle = 4096;      // bytes
constexpr int32_t longestScreenTitle = 255; // bytes
constexpr int32_t longestScreenText = 1024; // bytes
constexpr int32_t widestScreen = 32767;     // pixels on either side
// The pixels of a screen unless "Settings\MaxScreenPixels" says otherwise: a picture of 64 MB.
constexpr int64_t defaultScreenPixels = int64_t{1} << 24;
constexpr int32_t largestFontSize = 1000; // points
// The bytes of a station file unless "Settings\StationFileSize" (megabytes) says otherwise: far
// above any real station, and well below what would hold the machine's memory.
constexpr int64_t defaultFileBytes = int64_t{64} << 20;
}

// The most pixels a screen may have, as loadScreenSizeSetting last read them.
int64_t largestScreenPixels();
// Reads "Settings\MaxScreenPixels" (1 to 268435456); a value outside keeps the default, with a
// journal line.
void loadScreenSizeSetting();
// The most bytes a station file may have, as loadStationFileSizeSetting last read them.
int64_t largestStationFile();
// Reads "Settings\StationFileSize" (megabytes, 1 to 1024); a value missing or out of range keeps
// the default, one out of range with a journal line.
void loadStationFileSizeSetting();
// Whether a screen of those bounds (corners in either order) stays within both bounds.
bool isScreenSizeAcceptable(const grectangle& bounds);
// The part of a screen of those bounds that a window draws, from its first corner: the whole
// screen when it is acceptable, else as much of its width, then of its height, as the bounds let.
void shownScreenSize(const grectangle& bounds, int32_t& width, int32_t& height);

// Notes the bound and answers setter::badValue.
int refuseBeyond(gstationBound bound);
// The bound noted since the last take, and forgets it.
std::optional<gstationBound> takeBoundRefusal();

// What the bound allows, in French (the system's code page), for the refusal's journal line.
gstr stationBoundReason(gstationBound bound);
