/*
 * Shows a digital register's value as its name or as digits, with the value-text base class doing
 * the rest of the work. bindRegister stores the digital supplement, and formatText reads the value
 * through it each time the text is made. A base of 0 means "not given" until setDefaults or
 * receiveState puts a real base in its place.
 */
#include "screens/gindDigitalValue.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"
#include "screens/gindRegisterQueries.h"
#include "screens/gscreenKeywordValues.h"

namespace {
// Takes 64 bits so that an unsigned base from the link is compared as it stands, without turning
// negative.
bool isBase(int64_t b) { return b == 2 || b == 8 || b == 10 || b == 16; }
}

int gindDigitalValue::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwBASE: {
        if (base != 0)
            return setter::givenTwice;
        int32_t b = 0;
        if (parseInteger(value.c_str(), b) != 1 || !isBase(b))
            return setter::badValue;
        base = b;
        return setter::accepted;
    }
    case kwUSE_VALUE_NAMES: return parseYesNo(value, useValueNames);
    case kwWIDTH: return parseIntegerOnce(value, width, 0, 1);
    default: return gindValueText::setAttribute(token, value);
    }
}

void gindDigitalValue::setDefaults()
{
    gindValueText::setDefaults();
    if (base == 0)
        base = 10;
    settleYesNo(useValueNames, gyesNo::yes);
}

gregister* gindDigitalValue::getCapabilities(int32_t& bits) { return registerCapabilities(bound(), bits); }

void gindDigitalValue::bindRegister(gregister& reg) { supplement = reg.getDigitalSupplement(); }

gregisterSupplement* gindDigitalValue::getBinding() { return supplement; }

void gindDigitalValue::formatText(gstr& first, gstr&, gstr&)
{
    gregister* reg = bound();
    if (!reg)
        return;
    const bool usable = !reg->isMasked() && !reg->error;
    // Loaded once, so the name and the digits come from the same value. A masked or failed
    // register skips the name lookup too: it shows digits of 0, not the name that 0 may have.
    const uint32_t v = usable ? supplement->value.load() : 0;
    if (usable && isYes(useValueNames)) {
        const gstr name = supplement->getValueName(v);
        if (!name.isEmpty()) {
            first.append(name);
            return;
        }
    }
    // Also reached when the value has no name. A value of 5 in base 2 with width 8 gives
    // "00000101".
    gregisterDigitalSupplement::appendDigits(first, v, base, width);
}

void gindDigitalValue::transmitState(gbyteStream& stream)
{
    if (!isTransmitted())
        return;
    stream.writeByte(recordTag);
    gindValueText::transmitState(stream);
    bound()->name.writeTo(stream);
    stream.writeUInt32(static_cast<uint32_t>(base));
    stream.writeUInt32(static_cast<uint32_t>(width));
    if (stream.version >= namesVersion)
        stream.writeByte(isYes(useValueNames) ? 1 : 0);
}

void gindDigitalValue::receiveState(gbyteStream& stream)
{
    gindValueText::receiveState(stream);
    receiveRegister(stream);
    const uint32_t newBase = stream.readUInt32();
    const uint32_t newWidth = stream.readUInt32();
    // Digits are written in four bases only, and no wider than a count can say.
    if (!isBase(newBase) || newWidth > INT32_MAX)
        throw fsocketError::badData;
    base = static_cast<int32_t>(newBase);
    width = static_cast<int32_t>(newWidth);
    // An older peer sends no such byte, so nothing may be read for it and the default applies.
    useValueNames = stream.version >= namesVersion ? yesNoOf(stream.readByte() != 0) : gyesNo::yes;
}
