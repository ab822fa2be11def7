/*
 * Keeps a marker that plots two analog registers as pixel points and a crosshair, from parsing or
 * receiving it to painting it. Value changes and range changes arrive at queueRedraw, which notes
 * the areas drawn before, lets recomputePoints rebuild points and crosshair, and queues what
 * differs. The paint computes nothing: draw reads the stored points, picks a style by the
 * register's state and hands everything to it. The axis mappings and the extents must therefore be
 * in place before points are computed, which setDefaults does for a parsed marker and receiveState
 * for a received one.
 */
#include "screens/gindMarker.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterStringSupplement.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gblinkThread.h"
#include "screens/gindRegisterQueries.h"
#include "screens/gindShapeBitmap.h"
#include "screens/gscreen.h"
#include "screens/gscreenKeywordValues.h"

// The marker's entry in the list of its X, Y or LABEL register: changes and ranges reach the
// marker, blinking and the screen's alarm mark do not.
class gindMarker::secondaryLink : public gregisterIndicator {
public:
    // The reason is fixed per link: pointsMoved for the two axes, so that unmoved areas can be
    // skipped, and lookChanged for the label, whose text can change while no point moves.
    secondaryLink(gindMarker& marker, int32_t reason) : marker(marker), reason(reason) {}
    void markChanged() override { marker.queueRedraw(reason); }
    void setBlinking(int32_t) override {}
    void setScreenAlarm(int32_t) override {}
    void redraw() override { marker.queueRedraw(reason); }
    void setRange(gregister* reg, double low, double high) override { marker.setRange(reg, low, high); }
    void resetRange(gregister* reg) override { marker.resetRange(reg); }

private:
    gindMarker& marker;
    int32_t reason;
};

namespace {
// Clamps rather than wraps, so a result computed in 64 bits stays on the right side of zero when
// it returns to 32 bits.
int32_t held(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// How far a pen of that width reaches beyond its line, as a margin (0 or negative).
int32_t marginOf(uint32_t width) { return held(-((int64_t{width} + 1) / 2)); }

// A value's pixel on an axis from lowEdge to highEdge: a flagged value on the edge its flag
// names, any other held between the edges. Computed in doubles, so that no value overflows.
int32_t place(const gindMarker::axis& a, double value, int8_t mark, int32_t lowEdge, int32_t highEdge)
{
    // A falling scale, as on the vertical axis where low is at the bottom, swaps the edges: a
    // value flagged under its range then goes to the larger pixel.
    if (mark < 0)
        return a.scale >= 0 ? lowEdge : highEdge;
    if (mark > 0)
        return a.scale >= 0 ? highEdge : lowEdge;
    // The offset already holds the added 0.5, so this floor rounds to the nearest pixel: scale 2,
    // offset 10.5 and value 25 give floor(60.5) = 60.
    const double p = std::floor(a.scale * value + a.offset);
    // Written as a negation so that NaN, which fails every comparison, also ends on the low edge
    // and never reaches the integer cast below.
    if (!(p >= lowEdge))
        return lowEdge;
    if (p > highEdge)
        return highEdge;
    return static_cast<int32_t>(p);
}

bool usable(const gregisterAnalogSupplement* s) { return !s->owner.isMasked() && !s->owner.error; }

// Refuses infinity and NaN before they can enter a mapping, where they would spoil every pixel
// computed from it.
double readFinite(gbyteStream& stream)
{
    const double d = stream.readDouble();
    if (!std::isfinite(d))
        throw fsocketError::badData;
    return d;
}
}

gindMarker::gindMarker(gscreen& owner) : gindRegisterObject(owner) { x.low = x.high = y.low = y.high = HUGE_VAL; }

// Defined here, where secondaryLink is a complete type; the header only declares it, and the
// unique_ptr members need the full type to delete their links.
gindMarker::~gindMarker() = default;

// The register's kind is checked before anything is stored, so a register without an analog
// supplement leaves the axis unbound and no link attached. The marker owns the link; the register
// is handed a plain pointer to it.
bool gindMarker::bindAxis(const gstr& name, axis& which, std::unique_ptr<secondaryLink>& link)
{
    gregister* found = owner.crossReferenceRegister(name);
    gregisterAnalogSupplement* supplement = found->getAnalogSupplement();
    if (!supplement)
        return false;
    which.supplement = supplement;
    link = std::make_unique<secondaryLink>(*this, pointsMoved);
    found->attachIndicator(link.get());
    return true;
}

bool gindMarker::bindLabel(const gstr& name)
{
    gregister* found = owner.crossReferenceRegister(name);
    gregisterStringSupplement* supplement = found->getStringSupplement();
    if (!supplement)
        return false;
    label = supplement;
    labelLink = std::make_unique<secondaryLink>(*this, lookChanged);
    found->attachIndicator(labelLink.get());
    return true;
}

// A bound register doubles as the sign that REGISTER was given. The marker attaches itself here,
// not a link, so this register's blinking and alarm calls reach it as well.
int gindMarker::parseRegister(const gstr& value)
{
    if (reg)
        return setter::givenTwice;
    gstr name;
    if (!parseOneItem(value, name))
        return setter::badValue;
    reg = owner.crossReferenceRegister(name);
    reg->attachIndicator(this);
    return setter::accepted;
}

// Mode and range go into locals first and are stored only after the register is bound, so a
// refused line leaves the axis as it was.
int gindMarker::parseAxis(const gstr& value, axis& which, std::unique_ptr<secondaryLink>& link)
{
    if (which.supplement)
        return setter::givenTwice;
    gstr name;
    int32_t chosen = notGiven;
    double low = 0, high = 0;
    if (valueChoice::parseRegisterLine(value, name, chosen, low, high) != setter::accepted)
        return setter::badValue;
    if (!bindAxis(name, which, link))
        return setter::badValue;
    which.mode = chosen;
    which.low = low;
    which.high = high;
    return setter::accepted;
}

int gindMarker::parseLabel(const gstr& value)
{
    if (label)
        return setter::givenTwice;
    gstr name;
    if (!parseOneItem(value, name) || !bindLabel(name))
        return setter::badValue;
    return setter::accepted;
}

int gindMarker::openStyle(styleSlot slot, const gstr& value) { return openBlockOnce(value, styles[slot], openChild); }

int gindMarker::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: return parseRegister(value);
    case kwX_COORDINATE: return parseAxis(value, x, xLink);
    case kwY_COORDINATE: return parseAxis(value, y, yLink);
    case kwLABEL: return parseLabel(value);
    case kwBOUNDS: return parseBoundsOnce(value, plot, true);
    case kwLABEL_BOUNDS: return parseBoundsOnce(value, labelBounds, true);
    case kwMASKED_STATE: return openStyle(maskedStyle, value);
    case kwERROR_STATE: return openStyle(errorStyle, value);
    case kwOFF_STATE: return openStyle(offStyle, value);
    case kwON_STATE: return openStyle(onStyle, value);
    case kwBLINK_STATE: return openStyle(blinkStyle, value);
    default: return gindRegisterObject::setAttribute(token, value);
    }
}

// Solves pixel = scale x value + offset for one axis. Horizontally, 0 to 50 over pixels 10 to 110
// gives scale 2 and offset 110 - 100 + 0.5 = 10.5. Vertically, 0 to 50 over 20 to 220 gives scale
// -4 and offset 220.5, so 0 lands on 220 and 50 on 20.
void gindMarker::computeMapping(axis& which, bool horizontal, double low, double high) const
{
    // Low maps to the left edge and to the bottom one; equal ends put every value on x2 (y2).
    const double from = horizontal ? plot.x1 : plot.y1;
    const double to = horizontal ? plot.x2 : plot.y2;
    const double span = horizontal ? high - low : low - high;
    which.scale = span != 0 ? (to - from) / span : 0;
    which.offset = to - (horizontal ? high : low) * which.scale + 0.5;
}

void gindMarker::setDefaults()
{
    if (!plot.isNull() && x.supplement && y.supplement) {
        computeMapping(x, true, x.low, x.high);
        computeMapping(y, false, y.low, y.high);
        // These copies stay at the defined range while setRange alters the live pair; resetRange
        // and the transmitted record rely on them.
        x.savedScale = x.scale;
        x.savedOffset = x.offset;
        y.savedScale = y.scale;
        y.savedOffset = y.offset;
    }
    computeExtents();
    gindRegisterObject::setDefaults();
}

int gindMarker::isComplete()
{
    if (!gindRegisterObject::isComplete())
        return 0;
    bool anyStyle = false, anyText = false;
    for (const auto& style : styles) {
        anyStyle = anyStyle || style;
        anyText = anyText || (style && style->hasText());
    }
    // Without REGISTER only OFF_STATE is ever drawn or sent.
    if (reg ? !anyStyle : !styles[offStyle])
        return 0;
    if (plot.isNull() || !x.supplement || !y.supplement)
        return 0;
    // Label bounds and text go together: a style with text needs LABEL_BOUNDS, and without such a
    // style both LABEL and LABEL_BOUNDS make the marker incomplete.
    if (anyText)
        return !labelBounds.isNull();
    return !label && labelBounds.isNull();
}

// Derives the whole area the marker may cover, and the margins drawnAreas uses, from the plot, the
// label bounds and the styles. It has to run again whenever a style's picture changes.
void gindMarker::computeExtents()
{
    bounds = plot;
    labelArea = grectangle();
    if (!labelBounds.isNull() && !plot.isNull()) {
        // The crosshair may stand anywhere in the plot: the label around either corner.
        grectangle around;
        // With a plot from 100 to 200 across and label bounds from 5 to 45, the label can cover
        // 105 to 245.
        around.setUnion(labelBounds.offset(plot.x1, plot.y1), labelBounds.offset(plot.x2, plot.y2));
        bounds.setUnion(bounds, around);
        labelArea = labelBounds;
    }
    uint32_t xWidth = 0, yWidth = 0, lineWidth = 0;
    for (const auto& style : styles) {
        if (!style)
            continue;
        bounds.setUnion(bounds, style->extent(plot));
        style->margins(xWidth, yWidth, lineWidth, labelArea);
    }
    // A margin of 0 means that no style draws this kind of line, and drawnAreas then leaves its
    // area out. A width of 3 gives -2, which as an inset grows the area by two pixels on each
    // side.
    xLeaderMargin = xWidth ? marginOf(xWidth) : 0;
    yLeaderMargin = yWidth ? marginOf(yWidth) : 0;
    lineMargin = lineWidth ? marginOf(lineWidth) : 0;
}

// Rebuilds points and crosshair from copies of both value lists. It queues nothing itself;
// queueRedraw compares the state around this call.
void gindMarker::recomputePoints()
{
    if (!x.supplement || !y.supplement || plot.isNull())
        return;
    // Only the crosshair is cleared. That alone stops the painting, since draw and drawnAreas both
    // test it first, and the old points remain.
    if (!usable(x.supplement) || !usable(y.supplement)) {
        crossX = crossY = none;
        return;
    }
    std::vector<double> xValues, yValues;
    std::vector<int8_t> xMarks, yMarks;
    x.supplement->copyValues(xValues, xMarks);
    y.supplement->copyValues(yValues, yMarks);
    const size_t nx = xValues.size(), ny = yValues.size(), n = std::min(nx, ny);
    // Gives every value a mark; those added by the resize are 0, which place treats as unflagged.
    xMarks.resize(nx);
    yMarks.resize(ny);
    points.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Counts back from the end of each list. With 5 x values and 3 y values, point 0 pairs
        // x[4] with y[2] and point 2 pairs x[2] with y[0]; x[0] and x[1] get no point.
        const size_t ix = nx - 1 - i, iy = ny - 1 - i;
        points[i] = {place(x, xValues[ix], xMarks[ix], plot.x1, plot.x2), place(y, yValues[iy], yMarks[iy], plot.y1, plot.y2)};
    }
    crossX = crossY = none;
    // Must come before the index arithmetic below, where an empty list would make the unsigned nx
    // - 1 or ny - 1 wrap.
    if (n == 0)
        return;
    // A value beyond the shorter list has no point: no crosshair then.
    const size_t px = nx - 1 - valueChoice::chosenIndex(xValues, x.mode), py = ny - 1 - valueChoice::chosenIndex(yValues, y.mode);
    // With 5 x values and 3 y values, a choice of x[1] gives px = 5 - 1 - 1 = 3, which is past the
    // last point.
    if (px >= n || py >= n)
        return;
    // Each coordinate comes from its own axis's choice, so with differing modes, say the maximum
    // of x and the newest y, the crosshair can stand where no single point lies.
    crossX = points[px].x;
    crossY = points[py].y;
}

// Slot 0 holds the label and pictures together with the line through the points, slot 1 the
// vertical strip at crossX, slot 2 the horizontal strip at crossY. queueRedraw compares slot by
// slot, so the order must stay the same between its two calls.
std::array<grectangle, 3> gindMarker::drawnAreas() const
{
    std::array<grectangle, 3> areas;
    if (crossX == none || crossY == none)
        return areas;
    if (!labelArea.isNull())
        areas[0] = labelArea.offset(crossX, crossY);
    // The line counts as one box around all points, grown by the pen's reach, so a move of one
    // point redraws the whole box.
    if (lineMargin != 0 && !points.empty()) {
        grectangle box;
        for (const gpoint& p : points)
            box.extendTo(p.x, p.y);
        areas[0].setUnion(areas[0], box.inset(lineMargin, lineMargin));
    }
    if (xLeaderMargin != 0)
        areas[1] = grectangle(crossX, plot.y1, crossX, plot.y2).inset(xLeaderMargin, xLeaderMargin);
    if (yLeaderMargin != 0)
        areas[2] = grectangle(plot.x1, crossY, plot.x2, crossY).inset(yLeaderMargin, yLeaderMargin);
    return areas;
}

// The areas before must be taken ahead of recomputePoints, which overwrites the points and
// crosshair they come from. Otherwise the old picture would stay on the screen where the marker
// has left it.
void gindMarker::queueRedraw(int32_t reason)
{
    const std::array<grectangle, 3> before = drawnAreas();
    if (reason == drawnNow) {
        for (const grectangle& area : before)
            owner.queueChangedArea(area);
        return;
    }
    // Copied only when some style draws the line; otherwise the points have no part in the
    // comparison.
    const std::vector<gpoint> pointsBefore = lineMargin != 0 ? points : std::vector<gpoint>();
    recomputePoints();
    const std::array<grectangle, 3> after = drawnAreas();
    // The line may run elsewhere between the same extreme points.
    const bool lineMoved = lineMargin != 0 && pointsBefore != points;
    for (size_t i = 0; i < after.size(); ++i) {
        // Equal areas are skipped only for a pure move. After a look change the same pixels may
        // need another style or text, so all three slots are queued.
        if (reason != lookChanged && before[i] == after[i] && !(i == 0 && lineMoved))
            continue;
        grectangle both;
        // When the crosshair has just vanished the new area is null, and the union still holds the
        // old one to be cleared.
        both.setUnion(before[i], after[i]);
        owner.queueChangedArea(both);
    }
}

// The order is the precedence: masked beats error, error beats off, and blinking counts only for
// an active register. There is no fallback, so a state without its style gives null and draw
// paints nothing; a missing BLINK_STATE leaves the marker blank during blink phase 1.
const ggraphPointStyle* gindMarker::chooseStyle() const
{
    if (!reg)
        return styles[offStyle].get();
    if (reg->isMasked())
        return styles[maskedStyle].get();
    if (reg->error)
        return styles[errorStyle].get();
    if (!reg->isActive())
        return styles[offStyle].get();
    if (reg->isUnacknowledgedAlarm() && blinkPhase.load() == 1)
        return styles[blinkStyle].get();
    return styles[onStyle].get();
}

void gindMarker::draw(gdrawContext& context)
{
    if (crossX == none || crossY == none)
        return;
    const ggraphPointStyle* style = chooseStyle();
    if (!style)
        return;
    gstr text;
    bool suppressed = false;
    // A LABEL register takes precedence over the name of REGISTER. While it is masked or in error
    // its text is still passed on, with the suppressed flag set for the style to act on.
    if (label) {
        text = label->getText();
        suppressed = label->owner.isMasked() || label->owner.error;
    } else if (reg) {
        text = reg->getDisplayName();
    }
    style->draw(context, plot, crossX, crossY, labelBounds, text, suppressed, points);
}

// A register serving in several roles appears several times, which does not matter to the callers:
// they only ask whether all entries pass.
std::vector<gregister*> gindMarker::registersUsed() const
{
    std::vector<gregister*> used;
    if (reg)
        used.push_back(reg);
    for (const axis* a : {&x, &y})
        if (a->supplement)
            used.push_back(&a->supplement->owner);
    if (label)
        used.push_back(&label->owner);
    return used;
}

// One hidden register hides the whole marker, even if it only supplies the label.
int gindMarker::isVisible()
{
    for (gregister* r : registersUsed())
        if (!registerShown(r))
            return 0;
    return 1;
}

int gindMarker::isTransmitted()
{
    for (gregister* r : registersUsed())
        if (!registerTransmitted(r))
            return 0;
    return 1;
}

gregister* gindMarker::getCapabilities(int32_t& bits) { return registerActionCapabilities(reg, bits); }

void gindMarker::refresh()
{
    // With a LABEL register the text does not come from REGISTER's name, so a new name changes
    // nothing on screen.
    if (!reg || label)
        return;
    for (const auto& style : styles)
        if (style && style->hasText()) {
            // One call covers the whole drawn area, so the search stops at the first style with a
            // text.
            queueRedraw(drawnNow);
            return;
        }
}

void gindMarker::setRange(gregister* changed, double newLow, double newHigh)
{
    if (x.supplement && changed == &x.supplement->owner)
        computeMapping(x, true, newLow, newHigh);
    // Not an else: the same register may feed both axes, and then both mappings must change.
    if (y.supplement && changed == &y.supplement->owner)
        computeMapping(y, false, newLow, newHigh);
    queueRedraw(pointsMoved);
}

// Restores the saved pair instead of computing it from low and high, because a received marker has
// only the mapping; its record carries no range ends.
void gindMarker::resetRange(gregister* changed)
{
    for (axis* a : {&x, &y})
        if (a->supplement && changed == &a->supplement->owner) {
            a->scale = a->savedScale;
            a->offset = a->savedOffset;
        }
    queueRedraw(pointsMoved);
}

void gindMarker::reloadImages()
{
    gbitmapHashtable& library = imageLibraryOf(owner);
    bool any = false;
    for (auto& style : styles)
        if (style) {
            style->resolve(library);
            any = true;
        }
    if (!any)
        return;
    // The bounds are queued on both sides of computeExtents because a new picture may differ in
    // size: the first call clears the old extent, the second paints the new one.
    owner.queueChangedArea(bounds);
    computeExtents();
    owner.queueChangedArea(bounds);
}

void gindMarker::transmitState(gbyteStream& stream)
{
    // Every reason to send nothing is tested before the tag is written, so a skipped marker leaves
    // no bytes in the stream.
    if (stream.version < recordVersion || !x.supplement || !y.supplement || !isTransmitted())
        return;
    if (!reg && !styles[offStyle])
        return;
    stream.writeByte(recordTag);
    gindRegisterObject::transmitState(stream);
    (reg ? reg->name : gstr()).writeTo(stream);
    x.supplement->owner.name.writeTo(stream);
    y.supplement->owner.name.writeTo(stream);
    (label ? label->owner.name : gstr()).writeTo(stream);
    plot.writeTo(stream);
    labelBounds.writeTo(stream);
    stream.writeByte(static_cast<uint8_t>(x.mode));
    stream.writeByte(static_cast<uint8_t>(y.mode));
    // The mapping as defined: a script's range reaches viewers as a change of its own.
    stream.writeDouble(x.savedScale);
    stream.writeDouble(x.savedOffset);
    stream.writeDouble(y.savedScale);
    stream.writeDouble(y.savedOffset);
    if (!reg) {
        styles[offStyle]->writeTo(stream);
        return;
    }
    // The presence bytes follow the order of styleSlot, and receiveState reads them back by
    // position; reordering that enum changes the record.
    for (const auto& style : styles) {
        stream.writeByte(style ? 1 : 0);
        if (style)
            style->writeTo(stream);
    }
}

// Reads the fields in exactly the order transmitState writes them. Names stay in locals and
// registers are bound near the end, once all fields have been read.
void gindMarker::receiveState(gbyteStream& stream)
{
    // An older peer knows no MARKER: its stream cannot hold one.
    if (stream.version < recordVersion)
        throw fsocketError::badData;
    gindRegisterObject::receiveState(stream);
    gstr registerName, xName, yName, labelName;
    registerName.readFrom(stream, gbadData::throws);
    xName.readFrom(stream, gbadData::throws);
    yName.readFrom(stream, gbadData::throws);
    labelName.readFrom(stream, gbadData::throws);
    if (xName.isEmpty() || yName.isEmpty())
        throw fsocketError::badData;
    plot.readFrom(stream);
    // The corners may arrive in either order, while place needs x1 and y1 to be the smaller edges.
    plot = plot.normalised();
    labelBounds.readFrom(stream);
    labelBounds = labelBounds.normalised();
    x.mode = valueChoice::read(stream);
    y.mode = valueChoice::read(stream);
    // The live and the saved mapping start out equal; a later setRange changes only the live one.
    x.scale = x.savedScale = readFinite(stream);
    x.offset = x.savedOffset = readFinite(stream);
    y.scale = y.savedScale = readFinite(stream);
    y.offset = y.savedOffset = readFinite(stream);
    gbitmapHashtable& library = imageLibraryOf(owner);
    // An empty REGISTER name also selects the shorter form of the record: one style without a
    // presence byte.
    if (registerName.isEmpty()) {
        styles[offStyle] = std::make_unique<ggraphPointStyle>();
        styles[offStyle]->readFrom(stream, library);
    } else {
        for (auto& style : styles) {
            if (stream.readFlag() == 0)
                continue;
            style = std::make_unique<ggraphPointStyle>();
            style->readFrom(stream, library);
        }
    }
    // Bound last: a record cut short leaves no register pointing at a half-read indicator.
    if (!bindAxis(xName, x, xLink) || !bindAxis(yName, y, yLink))
        throw fsocketError::badData;
    if (!labelName.isEmpty() && !bindLabel(labelName))
        throw fsocketError::badData;
    if (!registerName.isEmpty()) {
        reg = owner.crossReferenceRegister(registerName);
        reg->attachIndicator(this);
    }
    // Has to follow the reading of the styles, whose pictures and line widths enter the extents.
    computeExtents();
}
