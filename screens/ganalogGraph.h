#pragma once
// GRAPH (record tag 14): the value list of an analog register drawn inside BOUNDS, scaled so
// that the REGISTER line's bottom value lies on the bottom edge and its top value on the top
// edge (a bottom value above the top value turns the graph upside down; equal values put every
// value on the bottom edge). TYPE chooses the drawing:
//   LINE, FILLED LINE (closed along the bottom edge), LINE MARKERS, FILLED LINE MARKERS,
//   VLINE (from the bottom edge up to each value), BARS (one filled bar per value),
//   MARKERS (a picture at each value, no line), HLINE (one step per value).
// Every type but MARKERS needs LINE_STYLE; FILLED LINE, FILLED LINE MARKERS and BARS need
// FILL_STYLE; the three marker types need IMAGE. A keyword the type does not use makes the
// block incomplete. Every keyword is taken once (4 the second time); REGISTER must name an
// analog register (3 otherwise).
//
// Drawing: nothing while the register is masked or in error, nor while it has no values. The
// x coordinates are laid out for the register's count of values: n points spread over the width
// (a single value draws a flat line across), n + 1 for BARS and HLINE, whose last value ends on
// the right edge; they are laid out again whenever the count changes. A value flagged below or
// above its measuring range lies on the edge of the smaller or larger REGISTER value; any
// other value is clamped to the edges. A value that is not a number is left out: no line runs
// through it.
//
// A script's SETINDRANGE gives other bottom and top values, REVERTINDRANGE the defined ones;
// either queues the graph's area for redraw. The graph offers the actions its register allows
// (mask, configure, calibrate, limits) and has no alarm of its own.
//
// Record (peers of version 600 and later; nothing for a LOCAL register): the tag, the
// indicator's common part, the register's name, BOUNDS, the type byte, the scale and the
// offset (doubles), the line style unless MARKERS, the fill style for FILLED LINE, FILLED LINE
// MARKERS and BARS, the picture's name for the marker types.
#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "platform/drawing.h"
#include "screens/gbrush.h"
#include "screens/gindRegisterObject.h"
#include "screens/glineStyle.h"

class gbitmapEntry;
class gregisterAnalogSupplement;

class ganalogGraph : public gindRegisterObject {
public:
    static constexpr uint8_t recordTag = 14;
    static constexpr int32_t recordVersion = 600;
    enum graphType : int32_t {
        notGiven = 0,
        line = 1,
        filledLine = 2,
        lineMarkers = 3,
        filledLineMarkers = 4,
        verticalLines = 5,
        bars = 6,
        markers = 7,
        steps = 8,
    };

    explicit ganalogGraph(gscreen& owner);
    ~ganalogGraph() override;

    grectangle frame; // BOUNDS, normalised; null until given
    gregisterAnalogSupplement* supplement = nullptr;
    int32_t type = notGiven;
    double bottomValue; // HUGE_VAL until REGISTER
    double topValue;
    glineStyle lineStyle;
    gbrush fill;
    gbitmapEntry* picture = nullptr; // the library's; null until looked up
    gstr imageName;                  // null until IMAGE
    // y = floor(scale x value + offset); the defined pair is what REVERTINDRANGE restores.
    double scale = 0;
    double offset = 0;
    double defaultScale = 0;
    double defaultOffset = 0;
    // Laid out for laidOutCount values (none while empty).
    std::vector<gpoint> points;
    size_t laidOutCount = 0;

    gregister* bound() const override;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override;
    // A stream below version 600, an empty register name, a register that is not analog, a
    // type outside 1 to 8 or a scale or offset that is not finite is fsocketError::badData.
    void receiveState(gbyteStream& stream) override;
    gregister* getCapabilities(int32_t& bits) override;
    // The marker types look their picture up again and redraw the old area and the new.
    void reloadImages() override;

    void acknowledge() override {}
    int isInAlarm() override { return 0; }
    int isAlarmPending() override { return 0; }
    void refresh() override {}
    void setRange(gregister* reg, double newBottom, double newTop) override;
    void resetRange(gregister* reg) override;

    bool drawsLine() const { return type != markers && type != notGiven; }
    bool fills() const { return type == filledLine || type == filledLineMarkers || type == bars; }
    bool showsPictures() const { return type == lineMarkers || type == filledLineMarkers || type == markers; }

    // The x coordinates for count values.
    void layoutPoints(size_t count);

private:
    int parseRegister(const gstr& value);
    bool bindNamedRegister(const gstr& registerName);
    void computeScale(double bottom, double top);
    grectangle extent() const;
    void redrawArea() const;
};
