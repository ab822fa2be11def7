/*
 * Shows one element of an analog register as text, scaled, signed and optionally split into
 * mantissa and power of ten. Keywords or a record bind the register and set the format; formatText
 * then copies the register's values on each call and builds up to three strings from them: the
 * number, the raised power and the units. Fields start at values that mean "not given", which
 * setDefaults replaces, so it must run after parsing and before a value is formatted.
 */
#include "screens/gindAnalogValue.h"

#include <cmath>
#include <utility>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gnumFormat.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "screens/gindRegisterQueries.h"
#include "screens/gscreen.h"
#include "screens/gscreenKeywordValues.h"
#include "registers/gvalueLogDefinition.h"

namespace {
int parseNumberOnce(const gstr& value, double& field)
{
    if (field != HUGE_VAL)
        return setter::givenTwice;
    double d = 0;
    // Infinity is refused because HUGE_VAL marks a field not yet given; once stored, it would be
    // replaced by the default and a second keyword would be accepted.
    if (parseDouble(value.c_str(), d) != 1 || !(d < HUGE_VAL) || std::isnan(d))
        return setter::badValue;
    field = d;
    return setter::accepted;
}
}

gindAnalogValue::gindAnalogValue(gscreen& owner) : gindValueText(owner), factor(HUGE_VAL), offset(HUGE_VAL) {}

gindAnalogValue::~gindAnalogValue() = default;

int gindAnalogValue::parseAnalogRegister(const gstr& value)
{
    // The bound supplement doubles as the mark that REGISTER was given.
    if (supplement)
        return setter::givenTwice;
    gstr registerName;
    const char* next = nullptr;
    const int read = registerName.interpretItem(value.c_str(), next);
    if (read == 0 || registerName.isEmpty())
        return setter::badValue;
    int32_t chosen = newest;
    // A result of 2 means that more text follows the name. For a name followed by MINIMUM, next
    // points at that word and the mode becomes smallest; a name alone keeps newest.
    if (read == 2) {
        int32_t word = -1;
        if (parseKeyword(next, word) != 1)
            return setter::badValue;
        chosen = valueChoice::ofWord(word);
        if (chosen == notGiven)
            return setter::badValue;
    }
    if (!bindNamedRegister(registerName))
        return setter::badValue;
    // Stored only after binding worked, so a refused REGISTER leaves the mode as it was.
    mode = chosen;
    return setter::accepted;
}

int gindAnalogValue::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: return parseAnalogRegister(value);
    case kwFACTOR: return parseNumberOnce(value, factor);
    case kwOFFSET: return parseNumberOnce(value, offset);
    case kwPRECISION: return parseIntegerOnce(value, decimals, -1, 0);
    case kwPLUS_SIGN: return parseYesNo(value, plusSign);
    case kwEXPONENT: {
        if (exponent)
            return setter::givenTwice;
        auto made = std::make_unique<gfontDefinition>();
        if (made->setText(value) != 1)
            return setter::badValue;
        // Kept only once its text was accepted, so a bad EXPONENT does not block a later one.
        // openChild merely borrows the pointer.
        exponent = std::move(made);
        openChild = exponent.get();
        return setter::accepted;
    }
    default: return gindValueText::setAttribute(token, value);
    }
}

void gindAnalogValue::setDefaults()
{
    gindValueText::setDefaults();
    if (factor == HUGE_VAL)
        factor = 1.0;
    if (offset == HUGE_VAL)
        offset = 0.0;
    if (decimals == -1)
        decimals = 0;
    settleYesNo(plusSign, gyesNo::no);
    // y grows downwards, so the top edge moves up to make room for the raised power: a y1 of 40
    // with a raise of 6 becomes 34. The base must have laid out bounds first.
    if (exponent && !bounds.isNull())
        bounds.y1 -= exponent->raise;
}

gregister* gindAnalogValue::getCapabilities(int32_t& bits)
{
    gregister* reg = registerCapabilities(bound(), bits);
    // The supplement is used only when a register came back, since it is null while nothing is
    // bound.
    if (reg)
        addAnalogCapabilities(*supplement, bits);
    return reg;
}

void gindAnalogValue::bindRegister(gregister& reg) { supplement = reg.getAnalogSupplement(); }

gregisterSupplement* gindAnalogValue::getBinding() { return supplement; }

void gindAnalogValue::adjustTextStyle(gfontStyle& style, int32_t& raise)
{
    if (exponent)
        exponent->adjustTextStyle(style, raise);
}

void gindAnalogValue::formatText(gstr& first, gstr& second, gstr& third)
{
    gregister* reg = bound();
    if (!reg)
        return;
    std::vector<double> values;
    std::vector<int8_t> statuses;
    // Works on copies, with the value and the status of an element at the same index in both.
    supplement->copyValues(values, statuses);
    if (values.empty())
        return;
    const bool usable = !reg->isMasked() && !reg->error;
    // The newest value is the last element: of 3, 7, 5 it is the 5 at index 2, while largest picks
    // the 7 at index 1.
    size_t index = values.size() - 1;
    if (mode == smallest || mode == largest)
        index = usable ? valueChoice::chosenIndex(values, mode) : 0;

    int32_t shownDecimals = decimals;
    // A register that keeps its settings overrides PRECISION, unless its own decimals are -1. The
    // inner block limits the lock to reading these settings.
    if (isYes(reg->keepSettings)) {
        gstr units;
        {
            gmutexLock lock(reg->dataMutex);
            if (supplement->decimals != -1)
                shownDecimals = supplement->decimals;
            units = supplement->units;
        }
        if (!units.isNull())
            third.append(units);
    }
    const int8_t status = usable ? statuses[index] : 0;
    if (status > 0)
        first.appendCharacter('>');
    else if (status < 0)
        first.appendCharacter('<');

    // An unusable register counts as a raw value of 0, leaving just the offset. With factor 0.1
    // and offset -20, a raw 500 shows 30 and a masked register shows -20.
    const double shown = usable ? values[index] * factor + offset : offset;
    const gnumFormat format(10, 0, nullptr);
    const int32_t signMode = isYes(plusSign) ? 1 : 0;
    if (!exponent) {
        format.appendToString(first, shown, shownDecimals, signMode, 1);
        return;
    }
    double mantissa = 0;
    const int32_t power = splitPowerOfTen(shown, mantissa);
    // The configured decimals apply to the mantissa; the power is a whole number and goes to the
    // second string, which is drawn raised.
    format.appendToString(first, mantissa, shownDecimals, signMode, 1);
    first.append(exponent->text);
    format.appendToString(second, static_cast<double>(power), 0, isYes(exponent->plusSign) ? -1 : 0, exponent->width);
}

void gindAnalogValue::transmitState(gbyteStream& stream)
{
    if (!isTransmitted())
        return;
    stream.writeByte(recordTag);
    gindValueText::transmitState(stream);
    bound()->name.writeTo(stream);
    stream.writeDouble(factor);
    stream.writeDouble(offset);
    stream.writeInt32(decimals);
    stream.writeByte(isYes(plusSign) ? 1 : 0);
    // Older peers stop reading here, so fields they do not know must come after this point.
    if (stream.version < modeVersion)
        return;
    stream.writeByte(static_cast<uint8_t>(mode));
    stream.writeByte(exponent ? 1 : 0);
    if (exponent)
        exponent->writeTo(stream);
}

void gindAnalogValue::receiveState(gbyteStream& stream)
{
    gindValueText::receiveState(stream);
    receiveRegister(stream);
    factor = stream.readDouble();
    offset = stream.readDouble();
    decimals = stream.readInt32();
    plusSign = yesNoOf(stream.readByte() != 0);
    // Streams below modeVersion carry no mode, and their indicators show the newest value.
    mode = newest;
    if (stream.version < modeVersion)
        return;
    mode = valueChoice::read(stream);
    if (stream.readByte()) {
        // Read into a local, so a record that breaks off leaves no half-filled exponent behind.
        auto made = std::make_unique<gfontDefinition>();
        made->readFrom(stream);
        exponent = std::move(made);
    }
}
