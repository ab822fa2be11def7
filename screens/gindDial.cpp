/*
 * Turns one value of an analog register into a share from 0 to 1, cuts the bar at that share and
 * draws the parts with the looks of the register's present state. The limits are held twice:
 * drawing uses low, range and reversed, which setRange replaces, while the saved copies serve
 * resetRange and the link. A definition comes in through setAttribute and then setDefaults, a link
 * record through receiveState, whose limits are already in order. The supplement pointer marks the
 * dial as bound, and fraction needs it set.
 */
#include "screens/gindDial.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gblinkThread.h"
#include "screens/gindRegisterQueries.h"
#include "screens/gindShapeBitmap.h"
#include "screens/gscreen.h"
#include "screens/gscreenKeywordValues.h"
#include "screens/gscreenWindows.h"

namespace {
// A position along the bar: between its two ends, so always within the 32-bit range.
int32_t along(double share, int32_t from, int32_t to)
{
    // Adding 0.5 before floor rounds to the nearest position: a share of 0.25 from 0 to 200 gives
    // floor(50.5) = 50.
    return static_cast<int32_t>(std::floor((1 - share) * from + share * to + 0.5));
}

// Clamps rather than wraps a marker edge that passes the end of the 32-bit range.
int32_t held(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool isLimit(double d) { return std::isfinite(d); }
}

gindDial::gindDial(gscreen& owner)
    : gindRegisterObject(owner), low(HUGE_VAL), range(HUGE_VAL), savedLow(HUGE_VAL), savedRange(HUGE_VAL)
{}

gindDial::~gindDial() = default;

bool gindDial::bindNamedRegister(const gstr& registerName)
{
    // A register without an analog supplement leaves supplement null and is refused: parseRegister
    // answers badValue, receiveState throws badData.
    return bindToRegister(*this, registerName, [this](gregister& reg) {
        supplement = reg.getAnalogSupplement();
        return supplement != nullptr;
    });
}

int gindDial::parseRegister(const gstr& value)
{
    // A refused line leaves supplement null, so only an accepted REGISTER counts as given.
    if (supplement)
        return setter::givenTwice;
    gstr registerName;
    int32_t chosen = notGiven;
    double first = 0, second = 0;
    if (valueChoice::parseRegisterLine(value, registerName, chosen, first, second) != setter::accepted)
        return setter::badValue;
    // Bound last: a refused line leaves the register without this indicator.
    if (!bindNamedRegister(registerName))
        return setter::badValue;
    mode = chosen;
    low = first;
    range = second;
    return setter::accepted;
}

int gindDial::openFill(fillSlot slot, const gstr& value) { return openBlockOnce(value, fills[slot], openChild); }

int gindDial::openMarker(markerSlot slot, const gstr& value) { return openBlockOnce(value, markers[slot], openChild); }

int gindDial::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: return parseRegister(value);
    case kwBOUNDS: return parseBoundsOnce(value, dial, true);
    case kwHORIZONTAL: return parseBooleanKeyword(value, horizontal, kwYES, kwNO);
    case kwMASKED_STATE: return openFill(maskedLook, value);
    case kwERROR_STATE: return openFill(errorLook, value);
    case kwTOP_OFF_STATE: return openFill(topOffLook, value);
    case kwOFF_STATE: return openFill(offLook, value);
    case kwTOP_ON_STATE: return openFill(topOnLook, value);
    case kwON_STATE: return openFill(onLook, value);
    case kwTOP_BLINK_STATE: return openFill(topBlinkLook, value);
    case kwBLINK_STATE: return openFill(blinkLook, value);
    case kwMARKER_OFF_STATE: return openMarker(markerOffLook, value);
    case kwMARKER_ON_STATE: return openMarker(markerOnLook, value);
    case kwMARKER_BLINK_STATE: return openMarker(markerBlinkLook, value);
    default: return gindRegisterObject::setAttribute(token, value);
    }
}

void gindDial::setDefaults()
{
    if (horizontal == -1)
        horizontal = 0;
    dial = dial.normalised();
    if (supplement) {
        // Here range still holds the second limit itself. Limits 100 and 20 give reversed 1, low
        // 20 and range 80. A second pass would take 80 for a limit and make the range 60, so this
        // must run only once per definition.
        const double first = low, second = range;
        reversed = first > second ? 1 : 0;
        low = std::min(first, second);
        range = std::max(first, second) - low;
    }
    savedReversed = reversed;
    savedLow = low;
    savedRange = range;
    // Needs the normalised dial and the looks, so it follows both.
    bounds = extent();
    gindRegisterObject::setDefaults();
}

int gindDial::isComplete()
{
    bool anyLook = false;
    for (const auto& look : fills)
        anyLook = anyLook || look;
    for (const auto& look : markers)
        anyLook = anyLook || look;
    return !dial.isNull() && supplement && anyLook && gindRegisterObject::isComplete();
}

grectangle gindDial::extent() const
{
    grectangle area;
    if (dial.isNull())
        return area;
    for (const auto& look : fills)
        if (look)
            area.setUnion(area, look->extent(dial));
    // The marker of a bar that fills from the left is a square of the bar's height around the
    // cut, so it may stand out by half that height at either end.
    const int32_t half = horizontal == 1 ? held((int64_t{dial.y2} - dial.y1) / 2) : 0;
    // For a bar 200 wide from x 0 and 20 high, half is 10 and the travel runs from -10 to 210. A
    // reversed bar is widened too, although its marker is only the cut line, because setRange can
    // turn the direction without working out the bounds again.
    const grectangle travel = dial.inset(-half, 0);
    for (const auto& look : markers)
        if (look)
            area.setUnion(area, look->reach(travel));
    return area;
}

// Having no values is settled first, then equal limits, which keeps the division below from a zero
// range. A status flag then outranks the number, and only an unflagged value is scaled: with low
// 20 and range 80, a value of 40 gives 0.25.
double gindDial::fraction() const
{
    std::vector<double> values;
    std::vector<int8_t> statuses;
    supplement->copyValues(values, statuses);
    if (values.empty())
        return 0;
    if (range == 0)
        return 1;
    const size_t index = valueChoice::chosenIndex(values, mode);
    const int8_t status = index < statuses.size() ? statuses[index] : 0;
    if (status > 0)
        return 1;
    if (status < 0)
        return 0;
    const double share = (values[index] - low) / range;
    // The negated test also catches NaN, which a plain "share < 0" would let through.
    if (!(share >= 0))
        return 0;
    return share > 1 ? 1 : share;
}

// The value part starts where the fill begins and the rest part takes what remains; both include
// the cut edge. At share 0 the value part has no extent along the bar, at share 1 the rest part
// has none.
gindDial::cut gindDial::cutAt(double share) const
{
    const int32_t l = dial.x1, t = dial.y1, r = dial.x2, b = dial.y2;
    if (horizontal == 1) {
        if (reversed) {
            const int32_t x = along(share, r, l);
            return {{x, t, r, b}, {l, t, x, b}, {x, t, x, b}};
        }
        const int32_t x = along(share, l, r);
        const int64_t half = (int64_t{b} - t) / 2;
        // With the cut at x 50 and a bar 20 high the marker runs from 40 to 60. half is 64-bit, so
        // neither sum overflows before held clamps it.
        return {{l, t, x, b}, {x, t, r, b}, {held(x - half), t, held(x + half), b}};
    }
    if (reversed) {
        const int32_t y = along(share, t, b);
        return {{l, t, r, y}, {l, y, r, b}, {l, y, r, y}};
    }
    // From bottom 100 to top 0, a share of 0.25 cuts at y 75 and the value part covers 75..100.
    const int32_t y = along(share, b, t);
    return {{l, y, r, b}, {l, t, r, y}, {l, y, r, y}};
}

void gindDial::drawLook(gdrawContext& context, const gindFillStyle* look, const grectangle& area)
{
    if (look)
        look->draw(context, area);
}

void gindDial::drawMarker(gdrawContext& context, const gindMarkerStyle* look, const grectangle& area)
{
    if (look)
        look->draw(context, area);
}

void gindDial::draw(gdrawContext& context)
{
    if (!supplement)
        return;
    gregister& reg = supplement->owner;
    // Masking outranks an error, and neither look depends on the value, so both return before the
    // fraction is worked out.
    if (reg.isMasked()) {
        drawLook(context, fills[maskedLook].get(), dial);
        return;
    }
    if (reg.error) {
        drawLook(context, fills[errorLook].get(), dial);
        return;
    }
    const cut parts = cutAt(fraction());
    if (!reg.isActive()) {
        drawLook(context, fills[topOffLook].get(), parts.rest);
        drawLook(context, fills[offLook].get(), parts.value);
        drawMarker(context, markers[markerOffLook].get(), parts.marker);
        return;
    }
    const bool blinking = reg.isUnacknowledgedAlarm() && blinkPhase.load() == 1;
    // Drawn back to front: the value part covers the rest part on their shared edge, and the
    // marker covers both.
    drawLook(context, fills[blinking ? topBlinkLook : topOnLook].get(), parts.rest);
    drawLook(context, fills[blinking ? blinkLook : onLook].get(), parts.value);
    drawMarker(context, markers[blinking ? markerBlinkLook : markerOnLook].get(), parts.marker);
}

gregister* gindDial::bound() const { return supplement ? &supplement->owner : nullptr; }

gregister* gindDial::getCapabilities(int32_t& bits)
{
    gregister* reg = registerCapabilities(bound(), bits);
    if (reg)
        addAnalogCapabilities(*supplement, bits);
    return reg;
}

// Sorts the limits as setDefaults does but leaves the saved ones alone. The bounds can stay, since
// extent does not depend on the limits.
void gindDial::setRange(gregister*, double newLow, double newHigh)
{
    reversed = newHigh < newLow ? 1 : 0;
    low = std::min(newLow, newHigh);
    range = std::max(newLow, newHigh) - low;
    queueRedraw(1);
}

void gindDial::resetRange(gregister*)
{
    reversed = savedReversed;
    low = savedLow;
    range = savedRange;
    queueRedraw(1);
}

void gindDial::redrawArea() const
{
    if (bounds.isNull() || owner.bounds.isNull())
        return;
    // The window counts from the screen's corner: x 130 on a screen that starts at 100 becomes 30.
    owner.window.redrawRect(bounds.normalised().offset(-owner.bounds.x1, -owner.bounds.y1));
}

void gindDial::reloadImages()
{
    gbitmapHashtable& library = imageLibraryOf(owner);
    int changed = 0;
    // Joining with |= keeps a changed picture from stopping the lookup for the markers after it.
    for (auto& look : markers)
        if (look)
            changed |= look->reloadImage(library);
    if (!changed)
        return;
    // Must come before bounds is replaced, or a marker that shrank would leave its old edges in
    // the window.
    redrawArea();
    bounds = extent();
    redrawArea();
}

void gindDial::transmitState(gbyteStream& stream)
{
    if (!supplement || !isTransmitted() || stream.version < recordVersion)
        return;
    stream.writeByte(recordTag);
    gindRegisterObject::transmitState(stream);
    supplement->owner.name.writeTo(stream);
    dial.writeTo(stream);
    stream.writeByte(static_cast<uint8_t>(mode));
    stream.writeByte(horizontal == 1 ? 1 : 0);
    // The defined limits are sent, so a script's limits stay out of the record. The range goes
    // before the low limit, and receiveState relies on that order.
    stream.writeByte(savedReversed ? 1 : 0);
    stream.writeDouble(savedRange);
    stream.writeDouble(savedLow);
    auto writeFill = [&stream](const std::unique_ptr<gindFillStyle>& look) {
        stream.writeByte(look ? 1 : 0);
        if (look)
            look->writeTo(stream);
    };
    auto writeMarker = [&stream](const std::unique_ptr<gindMarkerStyle>& look) {
        stream.writeByte(look ? 1 : 0);
        if (look)
            look->writeTo(stream);
    };
    writeFill(fills[maskedLook]);
    writeFill(fills[errorLook]);
    writeFill(fills[topOffLook]);
    writeFill(fills[offLook]);
    writeMarker(markers[markerOffLook]);
    writeFill(fills[topOnLook]);
    writeFill(fills[onLook]);
    writeMarker(markers[markerOnLook]);
    writeFill(fills[topBlinkLook]);
    writeFill(fills[blinkLook]);
    writeMarker(markers[markerBlinkLook]);
}

void gindDial::receiveState(gbyteStream& stream)
{
    // An older peer knows no DIAL: its stream cannot hold one.
    if (stream.version < recordVersion)
        throw fsocketError::badData;
    gindRegisterObject::receiveState(stream);
    gstr registerName;
    registerName.readFrom(stream, gbadData::throws);
    if (registerName.isEmpty())
        throw fsocketError::badData;
    dial.readFrom(stream);
    dial = dial.normalised();
    mode = valueChoice::read(stream);
    horizontal = stream.readFlag();
    savedReversed = stream.readFlag();
    savedRange = stream.readDouble();
    savedLow = stream.readDouble();
    // A range of 0 is accepted, because fraction answers it before dividing.
    if (!isLimit(savedLow) || !isLimit(savedRange) || savedRange < 0)
        throw fsocketError::badData;
    reversed = savedReversed;
    low = savedLow;
    range = savedRange;
    gbitmapHashtable& library = imageLibraryOf(owner);
    auto readFill = [&stream](std::unique_ptr<gindFillStyle>& look) {
        if (stream.readFlag() == 0)
            return;
        look = std::make_unique<gindFillStyle>();
        look->readFrom(stream);
        if (!look->isComplete())
            throw fsocketError::badData;
    };
    auto readMarker = [&stream, &library](std::unique_ptr<gindMarkerStyle>& look) {
        if (stream.readFlag() == 0)
            return;
        look = std::make_unique<gindMarkerStyle>();
        look->readFrom(stream, library);
    };
    readFill(fills[maskedLook]);
    readFill(fills[errorLook]);
    readFill(fills[topOffLook]);
    readFill(fills[offLook]);
    readMarker(markers[markerOffLook]);
    readFill(fills[topOnLook]);
    readFill(fills[onLook]);
    readMarker(markers[markerOnLook]);
    readFill(fills[topBlinkLook]);
    readFill(fills[blinkLook]);
    readMarker(markers[markerBlinkLook]);
    // Bound last: a record cut short leaves no register pointing at a half-read indicator.
    if (!bindNamedRegister(registerName))
        throw fsocketError::badData;
    bounds = extent();
}
