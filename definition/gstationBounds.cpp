/*
 * Holds the bounds on what a station file may ask a window to show, and words the refusals. Two
 * bounds come from settings and are kept in atomics, at their defaults until the load functions
 * run; the others are constants. A setter that refuses a value leaves the bound in a note of its
 * thread, which the reader takes and turns into text.
 */
#include "definition/gstationBounds.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "base/grectangle.h"
#include "base/gsettings.h"
#include "definition/gparseObject.h"
#include "screens/gpixelCoding.h"

namespace {
enum : int {
    textTitleTooLong = 59941,
    textScreenTextTooLong = 59942,
    textScreenTooLarge = 59943,
    textFontTooLarge = 59944,
    textPictureTooLarge = 59945,
    textFileTooLarge = 59950,
};

// A picture of 1 GB is as far as the setting may move the bound.
constexpr const gsetting& maxScreenPixels = setting(gsettingPlace::settings, "MaxScreenPixels");
static_assert(maxScreenPixels.defaultValue == stationBounds::defaultScreenPixels);

std::atomic<int64_t> screenPixels{stationBounds::defaultScreenPixels};

// The station file's bound as the operator may set it, in megabytes.
constexpr const gsetting& stationFileSize = setting(gsettingPlace::settings, "StationFileSize");
// The settings table counts megabytes and the constant bytes; the build stops if the two defaults
// drift apart.
static_assert(int64_t{stationFileSize.defaultValue} << 20 == stationBounds::defaultFileBytes);

std::atomic<int64_t> stationFileBytes{stationBounds::defaultFileBytes};

// Holds one bound: a second refusal before the take replaces the first.
thread_local std::optional<gstationBound> noted;

// Both corners belong to the side, hence the 1: corners 0 and 639 give 640, in either order.
// Subtracting in 64 bits keeps far apart corners from overflowing.
int64_t sideOf(int32_t a, int32_t b) { return (a < b ? int64_t{b} - a : int64_t{a} - b) + 1; }

gstr number(int64_t n) { return gstr(std::to_string(n).c_str()); }
}

int64_t largestScreenPixels() { return screenPixels.load(); }

void loadScreenSizeSetting() { screenPixels = readSetting(maxScreenPixels); }

int64_t largestStationFile() { return stationFileBytes.load(); }

void loadStationFileSizeSetting() { stationFileBytes = int64_t{readSetting(stationFileSize)} << 20; }

bool isScreenSizeAcceptable(const grectangle& bounds)
{
    if (bounds.isNull())
        return true;
    const int64_t width = sideOf(bounds.x1, bounds.x2), height = sideOf(bounds.y1, bounds.y2);
    // The sides are tested before the product, which then is at most 32767 times 32767 and cannot
    // overflow.
    return width <= stationBounds::widestScreen && height <= stationBounds::widestScreen &&
           width * height <= largestScreenPixels();
}

void shownScreenSize(const grectangle& bounds, int32_t& width, int32_t& height)
{
    // The width is settled first and is at least 1, so the division below is sound. With the
    // default of 16777216 pixels, a screen of 20000 by 20000 is shown 20000 wide and 838 high.
    const int64_t w = std::min<int64_t>(sideOf(bounds.x1, bounds.x2), stationBounds::widestScreen);
    const int64_t h = std::min<int64_t>(
        {sideOf(bounds.y1, bounds.y2), stationBounds::widestScreen, std::max<int64_t>(1, largestScreenPixels() / w)});
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
}

int refuseBeyond(gstationBound bound)
{
    noted = bound;
    return setter::badValue;
}

// Emptying the note with the take keeps a later refusal for another reason from being blamed on
// this bound.
std::optional<gstationBound> takeBoundRefusal() { return std::exchange(noted, std::nullopt); }

gstr stationBoundReason(gstationBound bound)
{
    gstr text;
    switch (bound) {
    case gstationBound::title: text.appendFormat(gstr::loaded(textTitleTooLong), number(stationBounds::longestTitle)); break;
    case gstationBound::screenTitle:
        text.appendFormat(gstr::loaded(textTitleTooLong), number(stationBounds::longestScreenTitle));
        break;
    case gstationBound::screenText:
        text.appendFormat(gstr::loaded(textScreenTextTooLong), number(stationBounds::longestScreenText));
        break;
    case gstationBound::screenSize:
        // Quotes the pixel bound in force, which the setting may have moved, not the default.
        text.appendFormat(gstr::loaded(textScreenTooLarge), number(stationBounds::widestScreen), number(largestScreenPixels()));
        break;
    case gstationBound::fontSize:
        text.appendFormat(gstr::loaded(textFontTooLarge), number(stationBounds::largestFontSize));
        break;
    case gstationBound::pictureSize:
        text.appendFormat(gstr::loaded(textPictureTooLarge), number(maxPictureSide), number(maxPicturePixels));
        break;
    case gstationBound::fileSize: text.appendFormat(gstr::loaded(textFileTooLarge), number(largestStationFile())); break;
    }
    return text;
}
