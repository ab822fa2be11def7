#include "definition/gstationBounds.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "base/grectangle.h"
#include "base/gregistryKey.h"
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
constexpr int64_t mostScreenPixels = int64_t{1} << 28;

std::atomic<int64_t> screenPixels{stationBounds::defaultScreenPixels};

// The station file's bound as the operator may set it, in megabytes.
constexpr int32_t fewestFileMegabytes = 1;
constexpr int32_t mostFileMegabytes = 1024;

std::atomic<int64_t> stationFileBytes{stationBounds::defaultFileBytes};

thread_local std::optional<gstationBound> noted;

int64_t sideOf(int32_t a, int32_t b) { return (a < b ? int64_t{b} - a : int64_t{a} - b) + 1; }

gstr number(int64_t n) { return gstr(std::to_string(n).c_str()); }
}

int64_t largestScreenPixels() { return screenPixels.load(); }

void loadScreenSizeSetting()
{
    screenPixels =
        readRangedSetting(gregistryKey(gstr("Settings")), gstr("MaxScreenPixels"),
                          static_cast<int32_t>(stationBounds::defaultScreenPixels), {1, static_cast<int32_t>(mostScreenPixels)});
}

int64_t largestStationFile() { return stationFileBytes.load(); }

void loadStationFileSizeSetting()
{
    const int32_t megabytes =
        readRangedSetting(gregistryKey(gstr("Settings")), gstr("StationFileSize"),
                          static_cast<int32_t>(stationBounds::defaultFileBytes >> 20), {fewestFileMegabytes, mostFileMegabytes});
    stationFileBytes = int64_t{megabytes} << 20;
}

bool isScreenSizeAcceptable(const grectangle& bounds)
{
    if (bounds.isNull())
        return true;
    const int64_t width = sideOf(bounds.x1, bounds.x2), height = sideOf(bounds.y1, bounds.y2);
    return width <= stationBounds::widestScreen && height <= stationBounds::widestScreen &&
           width * height <= largestScreenPixels();
}

void shownScreenSize(const grectangle& bounds, int32_t& width, int32_t& height)
{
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
