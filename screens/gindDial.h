#pragma once
// DIAL (record tag 13): a bar that shows where one value of an analog register lies between
// two limits: REGISTER name, VALUE / MINIMUM / MAXIMUM, first limit, second limit. The bar
// (BOUNDS) is cut at the value into a value part and a rest part, and a marker is drawn at the
// cut. It runs from left to right (HORIZONTAL YES) or from bottom to top, and the other way
// when the first limit is the larger. A value flagged over its range fills the bar, one flagged
// under it leaves the value part empty; limits that are equal fill it; a register without
// values shows the rest look.
//
// Looks: the whole bar takes MASKED_STATE while the register is masked and ERROR_STATE while
// it is in error. Otherwise the rest part, the value part and the marker take TOP_ON_STATE,
// ON_STATE and MARKER_ON_STATE while the register is active (TOP_BLINK_STATE, BLINK_STATE and
// MARKER_BLINK_STATE in the blink phase of an unacknowledged alarm), else TOP_OFF_STATE,
// OFF_STATE and MARKER_OFF_STATE. A look not given draws nothing. The indicator's area covers
// every look, and a marker wherever it may stand.
//
// A script's SETINDRANGE gives the bar other limits (in either order), REVERTINDRANGE the
// defined ones; either queues the bar's area for redraw.
//
// Record (peers of version 600 and later; nothing for a LOCAL register): the tag, the
// indicator's common part, the register's name, BOUNDS, the mode, horizontal and reversed
// bytes, the range and the low limit (doubles), then the eleven looks, each behind a presence
// byte, in the order masked, error, top off, off, marker off, top on, on, marker on, top blink,
// blink, marker blink.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "screens/gindFillStyle.h"
#include "screens/gindMarkerStyle.h"
#include "screens/gindRegisterObject.h"
#include "screens/gvalueChoice.h"

class gregisterAnalogSupplement;

class gindDial : public gindRegisterObject {
public:
    static constexpr uint8_t recordTag = 13;
    static constexpr int32_t recordVersion = 600;
    using valueMode = valueChoice::mode;
    using enum valueChoice::mode;
    enum fillSlot : size_t { maskedLook, errorLook, topOffLook, offLook, topOnLook, onLook, topBlinkLook, blinkLook, fillCount };
    enum markerSlot : size_t { markerOffLook, markerOnLook, markerBlinkLook, markerCount };

    // Where the bar is cut: the two parts and the marker's rectangle.
    struct cut {
        grectangle value, rest, marker;
    };

    explicit gindDial(gscreen& owner);
    ~gindDial() override;

    grectangle dial; // BOUNDS, normalised; null until given
    gregisterAnalogSupplement* supplement = nullptr;
    int32_t mode = notGiven;
    int32_t horizontal = -1; // HORIZONTAL; NO by default
    // The limits in force: the smaller one and the distance to the larger (the second limit
    // as given until setDefaults).
    int32_t reversed = 0;
    double low;
    double range;
    // The defined ones, which REVERTINDRANGE restores.
    int32_t savedReversed = 0;
    double savedLow;
    double savedRange;
    std::array<std::unique_ptr<gindFillStyle>, fillCount> fills;
    std::array<std::unique_ptr<gindMarkerStyle>, markerCount> markers;

    gregister* bound() const override;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    // BOUNDS, the register and at least one look.
    int isComplete() override;
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override;
    // A stream below version 600, a register that is not analog, a mode outside 1 to 3, a flag
    // byte that is no flag, a limit that is not finite or a negative range is
    // fsocketError::badData.
    void receiveState(gbyteStream& stream) override;
    // Masking, configuring, calibration and limits as the register allows them.
    gregister* getCapabilities(int32_t& bits) override;
    // The picture markers look their pictures up again; when one did, the old area and the new
    // are redrawn.
    void reloadImages() override;

    void refresh() override {}
    void setRange(gregister* reg, double newLow, double newHigh) override;
    void resetRange(gregister* reg) override;

    // The share of the bar the register's value fills now, 0 to 1.
    double fraction() const;
    cut cutAt(double share) const;

private:
    int parseRegister(const gstr& value);
    int openFill(fillSlot slot, const gstr& value);
    int openMarker(markerSlot slot, const gstr& value);
    bool bindNamedRegister(const gstr& registerName);
    // The bounds from the looks; pictures count once looked up.
    grectangle extent() const;
    void redrawArea() const;
    // The look drawn over the area, when it is given.
    static void drawLook(gdrawContext& context, const gindFillStyle* look, const grectangle& area);
    static void drawMarker(gdrawContext& context, const gindMarkerStyle* look, const grectangle& area);
};
