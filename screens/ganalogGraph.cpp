/*
 * Turns an analog register's list of values into a graph inside a rectangle of a screen. The
 * definition path runs through setAttribute, setDefaults and isComplete; a linked peer fills the
 * same fields through receiveState instead. Both end with a register bound through supplement, a
 * scale and offset pair, and bounds that cover whatever the graph may paint. draw then copies the
 * values, maps them to points with that pair and paints by type. A script's range replaces the
 * pair in use, while the default pair stays aside for resetRange.
 */
#include "screens/ganalogGraph.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gdrawContext.h"
#include "screens/gindRegisterQueries.h"
#include "screens/gindShapeBitmap.h"
#include "screens/gscreen.h"
#include "screens/gscreenKeywordValues.h"
#include "screens/gscreenWindows.h"

namespace {
constexpr gkeywordChoice typeWords[] = {
    {kwLINE, ganalogGraph::line},
    {kwFILLED_LINE, ganalogGraph::filledLine},
    {kwLINE_MARKERS, ganalogGraph::lineMarkers},
    {kwFILLED_LINE_MARKERS, ganalogGraph::filledLineMarkers},
    {kwVLINE, ganalogGraph::verticalLines},
    {kwBARS, ganalogGraph::bars},
    {kwMARKERS, ganalogGraph::markers},
    {kwHLINE, ganalogGraph::steps},
};

// Runs of consecutive drawable points in [0, count): each handed to use as (first, end).
template <class useType>
void forEachRun(const std::vector<uint8_t>& drawable, size_t count, useType&& use)
{
    // Gaps at the start, in the middle or at the end produce no call: flags 1, 1, 0, 1 give (0, 2)
    // and (3, 4).
    size_t i = 0;
    while (i < count) {
        while (i < count && !drawable[i])
            ++i;
        const size_t first = i;
        while (i < count && drawable[i])
            ++i;
        if (i > first)
            use(first, i);
    }
}
}

ganalogGraph::ganalogGraph(gscreen& owner) : gindRegisterObject(owner), bottomValue(HUGE_VAL), topValue(HUGE_VAL) {}

ganalogGraph::~ganalogGraph() = default;

gregister* ganalogGraph::bound() const { return supplement ? &supplement->owner : nullptr; }

bool ganalogGraph::bindNamedRegister(const gstr& registerName)
{
    // The lambda refuses a register without an analog supplement, so supplement stays null and
    // bound() reports no register.
    return bindToRegister(*this, registerName, [this](gregister& reg) {
        supplement = reg.getAnalogSupplement();
        return supplement != nullptr;
    });
}

int ganalogGraph::parseRegister(const gstr& value)
{
    // A set supplement doubles as the mark that REGISTER was already taken. As nothing is stored
    // until binding succeeds, a refused line leaves the two values at HUGE_VAL.
    if (supplement)
        return setter::givenTwice;
    gstr registerName;
    const char* next = nullptr;
    if (registerName.interpretItem(value.c_str(), next) != 2 || registerName.isEmpty())
        return setter::badValue;
    double bottom = 0, top = 0;
    if (parseDoubleItem(next, next, bottom) != 2 || !std::isfinite(bottom))
        return setter::badValue;
    if (parseDoubleItem(next, next, top) != 1 || !std::isfinite(top))
        return setter::badValue;
    // Bound last: a refused line leaves the register without this indicator.
    if (!bindNamedRegister(registerName))
        return setter::badValue;
    bottomValue = bottom;
    topValue = top;
    return setter::accepted;
}

int ganalogGraph::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwBOUNDS: return parseBoundsOnce(value, frame, true);
    case kwREGISTER: return parseRegister(value);
    case kwTYPE: return parseKeywordChoiceOnce(value, typeWords, notGiven, type);
    case kwLINE_STYLE: return lineStyle.parseOnce(value);
    case kwFILL_STYLE: return fill.parseOnce(value);
    case kwIMAGE: return parseImageNameOnce(value, imageName);
    default: return gindRegisterObject::setAttribute(token, value);
    }
}

// Solves y = scale x value + offset for the two edges. With y1 = 100, y2 = 200, bottom 0 and top
// 50, the scale is 100 / (0 - 50) = -2 and the offset 200.5; value 0 gives 200, value 50 gives 100
// and value 25 gives 150. The added 0.5 makes the floor in draw round to the nearest pixel.
void ganalogGraph::computeScale(double bottom, double top)
{
    // In doubles: the edges may lie anywhere in the 32-bit range.
    const double height = static_cast<double>(frame.y2) - static_cast<double>(frame.y1);
    // Equal values would divide by zero; scale 0 leaves an offset of y2 + 0.5, which is the bottom
    // edge for any finite value.
    scale = bottom != top ? height / (bottom - top) : 0;
    offset = frame.y2 - scale * bottom + 0.5;
    // Values so close together that the mapping overflows: every value on the bottom edge.
    if (!std::isfinite(scale) || !std::isfinite(offset)) {
        scale = 0;
        offset = frame.y2 + 0.5;
    }
}

void ganalogGraph::setDefaults()
{
    // Normalised first, because computeScale takes y2 as the bottom edge and draw clamps between
    // y1 and y2, which needs them in order.
    frame = frame.normalised();
    if (!frame.isNull() && supplement)
        computeScale(bottomValue, topValue);
    // Saved before any script can call setRange, so that resetRange has the defined pair to go
    // back to.
    defaultScale = scale;
    defaultOffset = offset;
    bounds = extent();
    gindRegisterObject::setDefaults();
}

int ganalogGraph::isComplete()
{
    // The equalities work both ways: a keyword that the type needs but lacks, and one given
    // without need, both fail. MARKERS with a LINE_STYLE compares true with false and is
    // incomplete.
    return !frame.isNull() && supplement && type != notGiven && lineStyle.isGiven() == drawsLine() && fill.isGiven() == fills() &&
           !imageName.isNull() == showsPictures() && gindRegisterObject::isComplete();
}

// The area that a redraw must cover, which is more than the frame: a thick line reaches over the
// edges and a marker hangs around its point. Until the picture is looked up it adds nothing, so
// bounds must be computed again afterwards.
grectangle ganalogGraph::extent() const
{
    if (frame.isNull())
        return frame;
    const int32_t reach = drawsLine() ? lineStyle.reach() : 0;
    grectangle area = frame.inset(-reach, -reach);
    // Points stay inside the frame, so the picture placed at two opposite corners bounds it at any
    // point between them.
    if (showsPictures() && picture && !picture->bounds.isNull()) {
        area.setUnion(area, picture->bounds.offset(frame.x1, frame.y1));
        area.setUnion(area, picture->bounds.offset(frame.x2, frame.y2));
    }
    return area;
}

// Sets the x coordinates and starts each y on the bottom edge; draw fills in the real heights. For
// x from 0 to 100 and five values, LINE has 4 intervals of 25 (0, 25, 50, 75, 100), while BARS has
// 5 intervals of 20 and a sixth point at 100 to end the last bar.
void ganalogGraph::layoutPoints(size_t count)
{
    points.clear();
    laidOutCount = count;
    if (count == 0 || frame.isNull())
        return;
    const bool closed = type == filledLine || type == filledLineMarkers;
    size_t valuePoints = count, intervals = count;
    size_t total = count + 1;
    if (type != bars && type != steps) {
        // A single value gets two points, which also keeps intervals from being 0 in the division
        // below.
        valuePoints = std::max<size_t>(count, 2);
        intervals = valuePoints - 1;
        total = valuePoints + (closed ? 2 : 0);
    }
    points.assign(total, gpoint{frame.x1, frame.y2});
    const double left = frame.x1;
    const double step = (static_cast<double>(frame.x2) - left) / static_cast<double>(intervals);
    for (size_t i = 0; i < intervals; ++i)
        points[i].x = static_cast<int32_t>(std::floor(left + 0.5 + static_cast<double>(i) * step));
    // Set outright rather than computed, so that rounding cannot move the last point off the right
    // edge.
    points[intervals].x = frame.x2;
    if (closed) {
        points[valuePoints] = {frame.x2, frame.y2};
        points[valuePoints + 1] = {frame.x1, frame.y2};
    }
}

void ganalogGraph::draw(gdrawContext& context)
{
    if (!supplement || type == notGiven || frame.isNull())
        return;
    const gregister& reg = supplement->owner;
    if (reg.isMasked() || reg.error)
        return;
    std::vector<double> values;
    std::vector<int8_t> statuses;
    supplement->copyValues(values, statuses);
    const size_t n = values.size();
    if (n == 0)
        return;
    // Laid out again for another count, so that every value has its point.
    if (points.empty() || laidOutCount != n)
        layoutPoints(n);

    const int32_t top = frame.y1, bottom = frame.y2;
    // With the bottom value below the top value the scale is negative and small values lie at the
    // bottom; a positive scale is the graph turned upside down, where the edges change places.
    const int32_t smallerEdge = scale < 0 ? bottom : top;
    const int32_t largerEdge = scale < 0 ? top : bottom;
    const bool perInterval = type == bars || type == steps;
    const size_t valuePoints = perInterval ? n : std::max<size_t>(n, 2);
    std::vector<uint8_t> drawable(valuePoints, 1);
    for (size_t i = 0; i < n; ++i) {
        const int8_t status = i < statuses.size() ? statuses[i] : 0;
        // The status is looked at before the value, so a flagged value lands on its edge whatever
        // number it carries.
        if (status == -1) {
            points[i].y = smallerEdge;
        } else if (status == 1) {
            points[i].y = largerEdge;
        } else {
            // Clamped while still a double, since converting one outside the 32-bit range is
            // undefined. An infinite value therefore ends on an edge, but infinity times a scale
            // of 0 is not a number and is left out.
            const double y = std::floor(scale * values[i] + offset);
            if (std::isnan(y)) {
                drawable[i] = 0;
                continue;
            }
            points[i].y = static_cast<int32_t>(std::clamp(y, static_cast<double>(top), static_cast<double>(bottom)));
        }
    }
    // The second point of a lone value copies the first, drawability included, to give the flat
    // line.
    if (n == 1 && !perInterval) {
        points[1].y = points[0].y;
        drawable[1] = drawable[0];
    }

    if (drawsLine())
        lineStyle.select(context);
    if (fills())
        fill.select(context);
    gdeviceContext& dc = context.deviceContext();
    switch (type) {
    case bars:
        for (size_t i = 0; i < n; ++i)
            if (drawable[i])
                context.drawRectangle(grect{points[i].x, points[i].y, points[i + 1].x, bottom});
        break;
    case steps:
        for (size_t i = 0; i < n; ++i)
            if (drawable[i])
                context.drawLine(points[i].x, points[i].y, points[i + 1].x, points[i].y);
        break;
    case filledLine:
    case filledLineMarkers:
        // Each run is closed down to the bottom edge by itself, so a value left out makes a gap in
        // the filling too. Closing goes under the last point first, then under the first, to keep
        // the outline from crossing itself.
        forEachRun(drawable, valuePoints, [&](size_t first, size_t end) {
            std::vector<gpoint> shape(points.begin() + static_cast<ptrdiff_t>(first),
                                      points.begin() + static_cast<ptrdiff_t>(end));
            shape.push_back({points[end - 1].x, bottom});
            shape.push_back({points[first].x, bottom});
            dc.polygon(shape.data(), static_cast<int32_t>(shape.size()));
        });
        break;
    case verticalLines:
        for (size_t i = 0; i < valuePoints; ++i)
            if (drawable[i])
                context.drawLine(points[i].x, bottom, points[i].x, points[i].y);
        break;
    case line:
    case lineMarkers:
        // A lone value between two gaps has no line to draw; with LINE MARKERS its picture still
        // shows.
        forEachRun(drawable, valuePoints, [&](size_t first, size_t end) {
            if (end - first >= 2)
                dc.polyline(&points[first], static_cast<int32_t>(end - first));
        });
        break;
    default: break;
    }
    // Painted after the lines and fillings, so that the markers lie on top.
    if (showsPictures() && picture) {
        const grectangle& r = picture->bounds;
        for (size_t i = 0; i < valuePoints; ++i)
            if (drawable[i])
                context.drawBitmap(points[i].x, points[i].y, &picture->bitmaps.colour, picture->bitmaps.mask.get(),
                                   grect{r.x1, r.y1, r.x2, r.y2});
    }
}

gregister* ganalogGraph::getCapabilities(int32_t& bits)
{
    gregister* reg = registerCapabilities(bound(), bits);
    // bound() gives a register only through supplement, so it can be dereferenced here.
    if (reg)
        addAnalogCapabilities(*supplement, bits);
    return reg;
}

void ganalogGraph::setRange(gregister*, double newBottom, double newTop)
{
    // The default pair and the REGISTER values are left alone, which is what lets resetRange undo
    // this.
    computeScale(newBottom, newTop);
    queueRedraw(1);
}

void ganalogGraph::resetRange(gregister*)
{
    scale = defaultScale;
    offset = defaultOffset;
    queueRedraw(1);
}

void ganalogGraph::redrawArea() const
{
    if (bounds.isNull() || owner.bounds.isNull())
        return;
    // Bounds are in the same coordinates as the screen's own; subtracting its corner gives the
    // position within its window.
    owner.window.redrawRect(bounds.normalised().offset(-owner.bounds.x1, -owner.bounds.y1));
}

void ganalogGraph::reloadImages()
{
    if (!showsPictures())
        return;
    // The library owns the pictures and destroys them when it is read again, so the old pointer
    // must be replaced, not used. The old area is queued before bounds changes, or the remains of
    // a larger former picture would stay visible.
    picture = imageLibraryOf(owner).getBitmap(imageName);
    redrawArea();
    bounds = extent();
    redrawArea();
}

void ganalogGraph::transmitState(gbyteStream& stream)
{
    if (!supplement || !isTransmitted() || stream.version < recordVersion)
        return;
    // The order and the conditions of the fields must match receiveState, which starts after the
    // tag.
    stream.writeByte(recordTag);
    gindRegisterObject::transmitState(stream);
    supplement->owner.name.writeTo(stream);
    frame.writeTo(stream);
    stream.writeByte(static_cast<uint8_t>(type));
    stream.writeDouble(scale);
    stream.writeDouble(offset);
    if (drawsLine())
        lineStyle.writeTo(stream);
    if (fills())
        fill.writeTo(stream);
    if (showsPictures())
        imageName.writeTo(stream);
}

void ganalogGraph::receiveState(gbyteStream& stream)
{
    // An older peer knows no GRAPH: its stream cannot hold one.
    if (stream.version < recordVersion)
        throw fsocketError::badData;
    gindRegisterObject::receiveState(stream);
    gstr registerName;
    registerName.readFrom(stream, gbadData::throws);
    if (registerName.isEmpty())
        throw fsocketError::badData;
    frame.readFrom(stream);
    frame = frame.normalised();
    type = stream.readByte();
    // Checked before going on, because the type decides which of the fields below are present in
    // the stream.
    if (type < line || type > steps)
        throw fsocketError::badData;
    scale = stream.readDouble();
    offset = stream.readDouble();
    if (!std::isfinite(scale) || !std::isfinite(offset))
        throw fsocketError::badData;
    // The record carries a single pair, so resetRange on this side returns to the scale that
    // arrived.
    defaultScale = scale;
    defaultOffset = offset;
    if (drawsLine()) {
        lineStyle.readFrom(stream);
        if (!lineStyle.isGiven())
            throw fsocketError::badData;
    }
    if (fills())
        fill.readFrom(stream);
    if (showsPictures()) {
        imageName.readFrom(stream, gbadData::throws);
        picture = imageLibraryOf(owner).getBitmap(imageName);
    }
    // Bound last: a record cut short leaves no register pointing at a half-read indicator.
    if (!bindNamedRegister(registerName))
        throw fsocketError::badData;
    // Last, since the extent depends on the line style and the picture read above.
    bounds = extent();
}
