#pragma once
// MARKER (record tag 16): a plot of two analog registers against each other in BOUNDS. The
// X_COORDINATE register gives the horizontal positions and the Y_COORDINATE register the
// vertical ones (each: name, VALUE / MINIMUM / MAXIMUM, the values at the low and the high
// edge); their value lists are paired from the newest backwards into points, and a crosshair
// stands on the point that each axis's mode chooses. What is drawn is one of five point styles
// (MASKED_STATE, ERROR_STATE, OFF_STATE, ON_STATE, BLINK_STATE), chosen by the state of the
// optional REGISTER as BISTATE_IND chooses (OFF_STATE without one). The label shows the LABEL
// string register's text, else REGISTER's name, in LABEL_BOUNDS around the crosshair.
//
// A value flagged over or under its range sits on the edge of its axis, any other is held
// within BOUNDS. While X or Y is masked or in error the points stay as they were and there is no
// crosshair, so nothing is drawn; nor is anything while either list is empty.
//
// Only REGISTER makes the marker blink and marks its screen in alarm; the other three reach it
// through links of their own. A change of X or Y queues the areas that the change moved; a
// change of REGISTER or LABEL, which may change the look without moving a point, queues the
// areas drawn now.
//
// Points and crosshair are written on the request-queue thread (and by scripts' ranges) and
// read by the paint on the user-interface thread without a lock, as every indicator's look is.
//
// Record (peers of version 600 and later; nothing when a register used is LOCAL): the tag, the
// indicator's common part, the names of REGISTER, X, Y and LABEL (null for none), BOUNDS,
// LABEL_BOUNDS, the two modes, scale and offset of x and of y; then with REGISTER the five
// styles each behind a presence byte, without it the OFF_STATE style alone.
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/drawing.h"
#include "screens/ggraphPointStyle.h"
#include "screens/gindRegisterObject.h"
#include "screens/gvalueChoice.h"

class gregisterAnalogSupplement;
class gregisterStringSupplement;

class gindMarker : public gindRegisterObject {
public:
    static constexpr uint8_t recordTag = 16;
    static constexpr int32_t recordVersion = 600;
    static constexpr int32_t none = INT32_MAX;
    using valueMode = valueChoice::mode;
    using enum valueChoice::mode;
    enum styleSlot : size_t { maskedStyle, errorStyle, offStyle, onStyle, blinkStyle, styleCount };
    // queueRedraw's reasons: the areas drawn now; after X or Y changed, what moved; after
    // REGISTER or LABEL changed, everything drawn before and after.
    enum redrawReason : int32_t { drawnNow = 0, pointsMoved = 1, lookChanged = 2 };

    // One axis: its register, how it chooses the crosshair's value, and how values map to
    // pixels (pixel = floor(scale x value + offset)).
    struct axis {
        gregisterAnalogSupplement* supplement = nullptr;
        int32_t mode = notGiven;
        double low, high;
        double scale = 0, offset = 0;
        double savedScale = 0, savedOffset = 0;
    };

    explicit gindMarker(gscreen& owner);
    ~gindMarker() override;

    gregister* reg = nullptr;
    axis x, y;
    gregisterStringSupplement* label = nullptr;
    std::array<std::unique_ptr<ggraphPointStyle>, styleCount> styles;
    grectangle plot;        // BOUNDS, normalised
    grectangle labelBounds; // LABEL_BOUNDS around the crosshair, normalised
    // Around the crosshair: the label and every style's picture.
    grectangle labelArea;
    // How far the widest X leader, Y leader and line reach (0 or negative).
    int32_t xLeaderMargin = 0, yLeaderMargin = 0, lineMargin = 0;
    std::vector<gpoint> points; // newest first
    int32_t crossX = none, crossY = none;

    // REGISTER: what the marker acknowledges and the alarm it answers for.
    gregister* bound() const override { return reg; }

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int isVisible() override;
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override;
    // A stream below version 600, a register of another kind, a mode outside 1 to 3, a presence
    // byte that is no flag, a style without a picture or a mapping that is not finite is
    // fsocketError::badData.
    void receiveState(gbyteStream& stream) override;
    int isTransmitted() override;
    gregister* getCapabilities(int32_t& bits) override;
    // Every style looks its picture up again; the old area and the new are queued.
    void reloadImages() override;

    // REGISTER's name shows in the label: redrawn when a style has a text.
    void refresh() override;
    void setRange(gregister* changed, double newLow, double newHigh) override;
    void resetRange(gregister* changed) override;
    void queueRedraw(int32_t reason) override;
    void markChanged() override { queueRedraw(lookChanged); }

    // The points and the crosshair from the registers' values now.
    void recomputePoints();

private:
    class secondaryLink;

    int parseRegister(const gstr& value);
    int parseAxis(const gstr& value, axis& which, std::unique_ptr<secondaryLink>& link);
    int parseLabel(const gstr& value);
    int openStyle(styleSlot slot, const gstr& value);
    bool bindAxis(const gstr& name, axis& which, std::unique_ptr<secondaryLink>& link);
    bool bindLabel(const gstr& name);
    void computeMapping(axis& which, bool horizontal, double low, double high) const;
    void computeExtents();
    // The label, leader and leader areas drawn now (null where none).
    std::array<grectangle, 3> drawnAreas() const;
    const ggraphPointStyle* chooseStyle() const;
    std::vector<gregister*> registersUsed() const;

    std::unique_ptr<secondaryLink> xLink, yLink, labelLink;
};
