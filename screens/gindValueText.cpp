/*
 * Draws a register's value as a line of text with prefix, suffix and margins, and parses, sends
 * and receives what that needs. The kind supplies the binding and the value's text; the base
 * reaches the register through the bound supplement. A definition goes through setAttribute and
 * setDefaults, a received record through receiveState and then receiveRegister, and both ways end
 * with rectangles laid out and shown texts rebuilt. Drawing picks the text and style from the
 * register's state and copies the shown texts under the register's data mutex before it uses them.
 */
#include "screens/gindValueText.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterSupplement.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gindRegisterQueries.h"
#include "screens/gscreen.h"
#include "screens/gscreenKeywordValues.h"

namespace {
// The style is parsed aside and stored when accepted, so a rejected value leaves the slot empty
// and does not count as given.
int parseStyleOnce(const gstr& value, std::unique_ptr<gfontStyle>& slot)
{
    if (slot)
        return setter::givenTwice;
    auto style = std::make_unique<gfontStyle>();
    const int result = style->parseOnce(value);
    if (result == setter::accepted)
        slot = std::move(style);
    return result;
}

template <typename objectType>
void writeOptional(gbyteStream& stream, const std::unique_ptr<objectType>& part)
{
    stream.writeByte(part ? 1 : 0);
    if (part)
        part->writeTo(stream);
}

// A zero byte leaves the slot as it was. The part is read aside, so a read that throws does not
// leave a half-filled one in the slot.
template <typename objectType>
void readOptional(gbyteStream& stream, std::unique_ptr<objectType>& part)
{
    if (stream.readByte() == 0)
        return;
    auto made = std::make_unique<objectType>();
    made->readFrom(stream);
    part = std::move(made);
}

bool startsWithMinus(const gstr& text) { return text.length > 0 && text.at(0) == '-'; }

// A coordinate moved by a width read from a file or a peer, kept within 32 bits.
int32_t moved(int32_t x, int64_t by) { return static_cast<int32_t>(std::clamp<int64_t>(x + by, INT32_MIN, INT32_MAX)); }
}

gindValueText::~gindValueText() = default;

// The register is not stored: it is the owner of the kind's supplement, so without a binding this
// is null.
gregister* gindValueText::bound()
{
    gregisterSupplement* supplement = getBinding();
    return supplement ? &supplement->owner : nullptr;
}

// ---- keyword block ----

bool gindValueText::bindNamedRegister(const gstr& registerName)
{
    // The callback reports whether the kind got its supplement; a register of another class gives
    // none, and the binding fails.
    return bindToRegister(*this, registerName, [this](gregister& reg) {
        bindRegister(reg);
        return getBinding() != nullptr;
    });
}

int gindValueText::parseRegister(const gstr& value)
{
    // Checked before the name is interpreted, so a second REGISTER cannot replace the first
    // binding.
    if (getBinding())
        return setter::givenTwice;
    gstr registerName;
    if (!registerName.interpret(value.c_str()) || !bindNamedRegister(registerName))
        return setter::badValue;
    return setter::accepted;
}

int gindValueText::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: return parseRegister(value);
    case kwPREFIX:
    case kwPREFIX2: return parseTextOnce(value, prefix, token == kwPREFIX);
    case kwSUFFIX:
    case kwSUFFIX2: return parseTextOnce(value, suffix, token == kwSUFFIX);
    // The margin fields start at -1, so a given 0 differs from no margin until layout turns -1
    // into 0.
    case kwLEFT_MARGIN: return parseIntegerOnce(value, leftMargin, -1, 0);
    case kwRIGHT_MARGIN: return parseIntegerOnce(value, rightMargin, -1, 0);
    case kwBOUNDS: return parseBoundsOnce(value, bounds, true);
    case kwMASKED_STATE:
    case kwERROR_STATE: {
        return openBlockOnce(value, token == kwMASKED_STATE ? maskedText : errorText, openChild);
    }
    case kwOFF_STYLE: return parseStyleOnce(value, offStyle);
    case kwON_STYLE: return parseStyleOnce(value, onStyle);
    case kwBLINK_STYLE: return parseStyleOnce(value, blinkStyle);
    default: return gindBlinkableObject::setAttribute(token, value);
    }
}

void gindValueText::layout()
{
    if (bounds.isNull())
        return;
    if (leftMargin == -1)
        leftMargin = 0;
    if (rightMargin == -1)
        rightMargin = 0;
    // Edges are inclusive. With x from 10 to 109, a left margin of 20 gives a left box of 10 to 29
    // and a text box from 30; a right margin of 15 gives a right box of 95 to 109 and a text box
    // up to 94. Margins wider than the box leave textRect.x1 above textRect.x2, which the drawing
    // methods test.
    const grectangle area = bounds.normalised();
    textRect = area;
    leftRect.setNull();
    rightRect.setNull();
    if (leftMargin > 0) {
        leftRect = {area.x1, area.y1, moved(area.x1, int64_t{leftMargin} - 1), area.y2};
        textRect.x1 = moved(area.x1, leftMargin);
    }
    if (rightMargin > 0) {
        rightRect = {moved(area.x2, 1 - int64_t{rightMargin}), area.y1, area.x2, area.y2};
        textRect.x2 = moved(area.x2, -int64_t{rightMargin});
    }
}

void gindValueText::setDefaults()
{
    // Null prefixes and suffixes become empty before the rebuild, which uses both as patterns.
    layout();
    if (prefix.isNull())
        prefix = gstr::emptyString;
    if (suffix.isNull())
        suffix = gstr::emptyString;
    rebuildShownTexts();
    gindBlinkableObject::setDefaults();
}

int gindValueText::isComplete()
{
    // One style is enough: draw shows no value in a state whose style is missing.
    return getBinding() && (offStyle || onStyle || blinkStyle) && gindBlinkableObject::isComplete();
}

// ---- the register ----

int gindValueText::isVisible() { return registerShown(bound()); }

int gindValueText::isTransmitted() { return registerTransmitted(bound()); }

void gindValueText::acknowledge() { acknowledgeRegister(bound()); }

int gindValueText::isInAlarm() { return registerInAlarm(bound()); }

int gindValueText::isAlarmPending() { return registerAlarmPending(bound()); }

// Returns how many percent signs took the title, the sum over prefix, suffix and state texts. The
// prefix and suffix are built before the lock and moved in under it, which keeps the lock short.
int gindValueText::rebuildShownTexts()
{
    gregister* reg = bound();
    const gstr title = reg ? reg->getDisplayName() : gstr::emptyString;
    gstr newPrefix, newSuffix;
    int replaced = newPrefix.substitutePercent(prefix, title);
    replaced += newSuffix.substitutePercent(suffix, title);
    // Without a register there is no mutex to take and no title for the state texts.
    if (!reg) {
        shownPrefix = std::move(newPrefix);
        shownSuffix = std::move(newSuffix);
        return replaced;
    }
    // The drawing thread reads the shown texts under the same mutex.
    gmutexLock lock(reg->dataMutex);
    shownPrefix = std::move(newPrefix);
    shownSuffix = std::move(newSuffix);
    // refreshText changes the shown text in place, so this has to happen while the lock is held.
    for (gindTextInfo* text : {maskedText.get(), errorText.get()})
        if (text)
            replaced += text->refreshText(*reg);
    return replaced;
}

void gindValueText::refresh()
{
    // Zero means that no pattern holds a place for the title, so a new title changes nothing on
    // the screen.
    if (rebuildShownTexts())
        queueRedraw(0);
}

// ---- drawing ----

void gindValueText::draw(gdrawContext& context)
{
    gregister* reg = bound();
    if (!reg || textRect.isNull())
        return;
    // Masked goes before error when both hold. A masked register without a text of its own draws
    // nothing, while one in error gets the unknown mark.
    if (reg->isMasked() || reg->error) {
        const gindTextInfo* state = reg->isMasked() ? maskedText.get() : errorText.get();
        if (!state) {
            if (!reg->isMasked())
                drawUnknownValue(context);
            return;
        }
        gstr text;
        {
            // The text is copied under the lock and drawn after it, so drawing does not hold up
            // the thread that rebuilds the texts.
            gmutexLock lock(reg->dataMutex);
            text = state->getText();
        }
        state->getTextInfo().select(context);
        context.drawText(text.c_str(), text.length, textRect.toRect());
        return;
    }
    // A latch of 2 counts as active even when the state is off. The blink style applies in phase 1
    // of an unacknowledged alarm; if it is missing, nothing is drawn in that phase, so the on
    // style's text appears and vanishes.
    const bool active = reg->state || reg->latch == 2;
    const gfontStyle* style = !active                                                  ? offStyle.get()
                              : reg->isUnacknowledgedAlarm() && blinkPhase.load() == 1 ? blinkStyle.get()
                                                                                       : onStyle.get();
    if (!style)
        return;
    // The margins change the alignment of this copy; the value itself is drawn with the style as
    // defined.
    gfontStyle working = *style;
    gstr shownBefore, shownAfter;
    {
        gmutexLock lock(reg->dataMutex);
        shownBefore = shownPrefix;
        shownAfter = shownSuffix;
    }
    gstr first, second, third;
    // With a left margin the prefix is drawn there, flush against the value, and the first text
    // starts empty. Without one it starts the first text, and formatText appends the value to it.
    if (leftMargin != 0) {
        working.setAlignment(gtextAlignment::right);
        working.select(context);
        context.drawText(shownBefore.c_str(), shownBefore.length, leftRect.toRect());
    } else {
        first = std::move(shownBefore);
    }
    third = std::move(shownAfter);
    formatText(first, second, third);
    if (rightMargin != 0) {
        working.setAlignment(gtextAlignment::left);
        working.select(context);
        context.drawText(third.c_str(), third.length, rightRect.toRect());
        // Emptied once it is drawn in the margin, so that drawParts does not draw it again.
        third = gstr();
    } else if (second.isEmpty()) {
        // With no raised part the suffix joins the first text: "T=", "21" and " C" become "T=21
        // C", drawn in one call.
        first.append(third);
        third = gstr();
    }
    // The margins left no room for the value; their own texts are already drawn by now.
    if (textRect.x1 > textRect.x2)
        return;
    if (second.isEmpty()) {
        style->select(context);
        context.drawText(first.c_str(), first.length, textRect.toRect());
        return;
    }
    drawParts(context, *style, first, second, third);
}

void gindValueText::drawUnknownValue(gdrawContext& context) const
{
    // The first style present is taken, in the order off, on, blink. A received record may carry
    // none, and then nothing is drawn.
    const gfontStyle* style = offStyle ? offStyle.get() : onStyle ? onStyle.get() : blinkStyle.get();
    if (!style || textRect.x1 > textRect.x2)
        return;
    style->select(context);
    // The size of the array counts the closing zero: 4 - 1 = 3 characters.
    context.drawText(unknownValueMark, static_cast<int32_t>(sizeof unknownValueMark - 1), textRect.toRect());
}

// Measures the parts, gives each a rectangle beside its neighbour within the text box, and draws
// those that have room. In the names below, A is the first text, B the raised second and C the
// third.
void gindValueText::drawParts(gdrawContext& context, const gfontStyle& style, const gstr& first, const gstr& second,
                              const gstr& third)
{
    gfontStyle main = style;
    main.format |= dtSingleLine;
    gfontStyle exponent = main;
    int32_t raise = 0;
    adjustTextStyle(exponent, raise);
    const gtextAlignment alignment = main.alignment;
    const bool hasThird = !third.isEmpty();
    // A plain value, flush to one side, is laid out once, where it is drawn: measured first it
    // would be laid out twice at every draw.
    if (second.isEmpty() && !hasThird && alignment != gtextAlignment::centre) {
        if (textRect.x2 >= textRect.x1 && !first.isEmpty()) {
            main.select(context);
            context.drawText(first.c_str(), first.length, textRect.toRect());
        }
        return;
    }

    int32_t wB = 0, wA = 0, wC = 0;
    // A left-aligned value without a third part needs no width for the second: its rectangle
    // simply runs to the right edge.
    if (alignment != gtextAlignment::left || hasThird) {
        exponent.select(context);
        // A minus sign may be narrower than a plus: right-aligned powers line up whatever their sign.
        gstr measured = second;
        if (alignment == gtextAlignment::right && startsWithMinus(second)) {
            measured.assign("+", 1);
            measured.append(second.c_str() + 1, second.length - 1);
        }
        wB = context.measureText(measured.c_str(), measured.length, exponent.format);
    }
    main.select(context);
    wA = context.measureText(first.c_str(), first.length, main.format);
    if (alignment != gtextAlignment::left && hasThird)
        wC = context.measureText(third.c_str(), third.length, main.format);

    // In 64 bits: a box near the edge of the coordinates must not wrap.
    const int64_t L = textRect.x1, R = textRect.x2;
    int64_t aRight = R, bLeft = L, bRight = R, cLeft = L;
    if (alignment == gtextAlignment::left) {
        // Placed from the left edge. With L = 10, R = 109, wA = 30 and wB = 12, A ends at 39, B
        // takes 40 to 51 and C starts at 52.
        aRight = std::min(L + wA - 1, R);
        bLeft = aRight + 1;
        if (hasThird) {
            bRight = std::min(bLeft + wB - 1, R);
            cLeft = bRight + 1;
        }
    } else if (alignment == gtextAlignment::right) {
        if (hasThird) {
            // Placed from the right edge. With L = 10, R = 109, wB = 12 and wC = 20, C starts at
            // 90, B takes 78 to 89 and A ends at 77.
            cLeft = std::max(R - wC + 1, L);
            bRight = cLeft - 1;
        }
        bLeft = std::max(bRight - wB + 1, L);
        aRight = bLeft - 1;
    } else {
        // Half the free width goes before the text. With L = 10, R = 109 and widths 30, 12 and 20,
        // the offset is (100 - 62) / 2 = 19, so A ends at 58, B takes 59 to 70 and C starts at 71.
        // Parts wider than the box make the offset negative, hence the limits below.
        const int64_t offset = (R - L + 1 - (int64_t{wA} + wB + wC)) / 2;
        aRight = L + wA + offset - 1;
        bLeft = aRight + 1;
        if (hasThird) {
            bRight = bLeft + wB - 1;
            cLeft = bRight + 1;
        }
        aRight = std::min(aRight, R);
        bRight = std::min(bRight, R);
        bLeft = std::max(bLeft, L);
        cLeft = std::max(cLeft, L);
        // A's rectangle still starts at the left edge of the box, so its text is set flush right
        // to meet B, which is set flush left.
        main.setAlignment(gtextAlignment::right);
        exponent.setAlignment(gtextAlignment::left);
    }
    grectangle rA = textRect, rB = textRect, rC = textRect;
    // Adding to 0 brings the 64-bit edge back to 32 bits through the clamp in moved.
    rA.x2 = moved(0, aRight);
    rB.x1 = moved(0, bLeft);
    rB.x2 = moved(0, bRight);
    rC.x1 = moved(0, cLeft);

    main.select(context);
    const int32_t mainAscent = context.textMetrics().ascent;
    exponent.select(context);
    const int32_t exponentAscent = context.textMetrics().ascent;
    // The difference of the ascents would put both texts on one baseline, and the raise lifts B
    // above it. Ascents of 20 and 12 with a raise of 5 move B's top down by 3.
    rB.y1 = moved(rB.y1, int64_t{mainAscent} - exponentAscent - raise);

    // A rectangle whose right edge lies left of its left edge has no room, as when B alone fills
    // the box, and its text is left out.
    if (rA.x2 >= rA.x1) {
        main.select(context);
        context.drawText(first.c_str(), first.length, rA.toRect());
    }
    if (rB.x2 >= rB.x1) {
        exponent.select(context);
        context.drawText(second.c_str(), second.length, rB.toRect());
    }
    if (hasThird && rC.x2 >= rC.x1) {
        // A centred value had this style set flush right for A; C must start right after B.
        if (alignment == gtextAlignment::centre)
            main.setAlignment(gtextAlignment::left);
        main.select(context);
        context.drawText(third.c_str(), third.length, rC.toRect());
    }
}

// ---- the link ----

void gindValueText::transmitState(gbyteStream& stream)
{
    gindBlinkableObject::transmitState(stream);
    // The two version limits differ: a peer of version 511 gets the patterns as defined but no
    // margins, so receiveState has to make the same two tests.
    const bool shown = stream.version <= lastLiteralVersion;
    (shown ? shownPrefix : prefix).writeTo(stream);
    (shown ? shownSuffix : suffix).writeTo(stream);
    if (stream.version >= marginsVersion) {
        stream.writeInt32(leftMargin);
        stream.writeInt32(rightMargin);
    }
    writeOptional(stream, maskedText);
    writeOptional(stream, errorText);
    writeOptional(stream, offStyle);
    writeOptional(stream, onStyle);
    writeOptional(stream, blinkStyle);
}

void gindValueText::receiveState(gbyteStream& stream)
{
    gindBlinkableObject::receiveState(stream);
    gstr newPrefix, newSuffix;
    newPrefix.readFrom(stream, gbadData::throws);
    newSuffix.readFrom(stream, gbadData::throws);
    if (stream.version <= lastLiteralVersion) {
        // "5%" from such a peer becomes "5%%", which the rebuild shows as "5%" again instead of
        // putting the title there.
        for (gstr* text : {&newPrefix, &newSuffix})
            if (!text->isNull())
                text->replaceCharacter('%', gstr("%%"));
    }
    // setDefaults is not called here, so a null text is made empty at this point, before
    // receiveRegister uses it as a pattern.
    prefix = newPrefix.isNull() ? gstr::emptyString : std::move(newPrefix);
    suffix = newSuffix.isNull() ? gstr::emptyString : std::move(newSuffix);
    if (stream.version >= marginsVersion) {
        // Both are read before the check, and the fields change after it. A value of -1 is allowed
        // because layout turns it into 0.
        const int32_t left = stream.readInt32();
        const int32_t right = stream.readInt32();
        // A margin is a width: a negative one would move the value outside its box.
        if (left < -1 || right < -1)
            throw fsocketError::badData;
        leftMargin = left;
        rightMargin = right;
    }
    readOptional(stream, maskedText);
    readOptional(stream, errorText);
    readOptional(stream, offStyle);
    readOptional(stream, onStyle);
    readOptional(stream, blinkStyle);
    // Comes after the margins, which it needs. The shown texts wait for receiveRegister, since the
    // title is not known before the register is bound.
    layout();
}

// To be called after receiveState: the rebuild at the end puts the title in the prefix, suffix and
// state texts read there.
void gindValueText::receiveRegister(gbyteStream& stream)
{
    char room[64];
    gstr registerName;
    registerName.readFrom(stream, gbadData::throws, room, sizeof room);
    if (!bindNamedRegister(registerName))
        throw fsocketError::badData;
    rebuildShownTexts();
}
