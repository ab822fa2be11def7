/*
 * Reads the block that says which analog values are journaled and turns a selected value into its
 * line. setAttribute fills members that start at marks for not given, setDefaults replaces those
 * marks only for a mode that journals, and isComplete checks that range, mode and remaining
 * members agree. formatValue relies on the defaults being settled, since it multiplies by factor
 * and adds offset as they stand. The power-of-ten split serves lines with an EXPONENT block.
 */
#include "registers/gvalueLogDefinition.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "base/gnumFormat.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"

namespace {
gstr withDisplayName(const gstr& pattern, gregister& reg)
{
    gstr out;
    out.substitutePercent(pattern, reg.getDisplayName());
    return out;
}
}

// A minChange of 0 means not given, so the number must be above 0. Decibels are kept as a negative
// ratio, which lets one member carry both kinds: 20 dB becomes -10^(20/10) = -100.
int parseMinChangeOnce(int32_t token, const gstr& value, double& minChange)
{
    if (minChange != 0)
        return setter::givenTwice;
    double d = 0;
    if (parseDouble(value.c_str(), d) != 1 || !std::isfinite(d) || d <= 0)
        return setter::badValue;
    const double change = token == kwMIN_CHANGE ? d : -std::pow(10.0, d / 10);
    // A huge decibel figure overflows: 4000 would give 10^400, which a double cannot hold, so it
    // is refused.
    if (!std::isfinite(change))
        return setter::badValue;
    minChange = change;
    return setter::accepted;
}

int32_t splitPowerOfTen(double value, double& mantissa)
{
    mantissa = value;
    if (value == 0 || !std::isfinite(value))
        return 0;
    // Rounding down rather than towards 0 keeps values below 1 right: 0.02 has a log10 of about
    // -1.7, so e is -2 and the mantissa 2; 1250 gives 3 and 1.25.
    const int32_t e = static_cast<int32_t>(std::floor(std::log10(std::fabs(value))));
    mantissa = value / std::pow(10.0, e);
    return e;
}

int gexponentFormat::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwWIDTH: {
        if (width != 0)
            return setter::givenTwice;
        int32_t w = 0;
        if (parseInteger(value.c_str(), w) != 1 || w < 0)
            return setter::badValue;
        width = w;
        return setter::accepted;
    }
    case kwPLUS_SIGN: return parseYesNo(value, plusSign);
    default: return gparseObject::setAttribute(token, value);
    }
}

void gexponentFormat::setDefaults()
{
    gparseObject::setDefaults();
    if (width == 0)
        width = 1;
    settleYesNo(plusSign, gyesNo::yes);
}

// These start values are compared exactly later on, so the marks in setAttribute, setDefaults and
// isComplete must change together with them.
gvalueLogDefinition::gvalueLogDefinition() : minimum(-DBL_MAX), maximum(DBL_MAX), factor(HUGE_VAL), offset(HUGE_VAL) {}

gvalueLogDefinition::~gvalueLogDefinition() = default;

int gvalueLogDefinition::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwVALUES: {
        int32_t word = -1;
        int read = 0;
        const char* next = nullptr;
        // An unknown answer leaves the word to the range modes below, which this block adds to the
        // shared ones.
        const int answer = parseLogValues(value, values, word, read, next);
        if (answer != setter::unknown)
            return answer;
        if (read != 1)
            return setter::badValue;
        switch (word) {
        case kwINSIDE: values = inside; break;
        case kwOUTSIDE: values = outside; break;
        case kwSTRICTLY_INSIDE: values = strictlyInside; break;
        case kwSTRICTLY_OUTSIDE: values = strictlyOutside; break;
        default: return setter::badValue;
        }
        return setter::accepted;
    }
    case kwMINIMUM: return parseNumberOnce(value, minimum, -DBL_MAX);
    case kwMAXIMUM: return parseNumberOnce(value, maximum, DBL_MAX);
    case kwMIN_CHANGE:
    case kwMIN_CHANGE_DB: return parseMinChangeOnce(token, value, minChange);
    case kwFACTOR: return parseNumberOnce(value, factor, HUGE_VAL);
    case kwOFFSET: return parseNumberOnce(value, offset, HUGE_VAL);
    case kwPRECISION: {
        // The mark for not given is -1 because 0 decimals is a valid request.
        if (precision != -1)
            return setter::givenTwice;
        int32_t p = 0;
        if (parseInteger(value.c_str(), p) != 1 || p < 0)
            return setter::badValue;
        precision = p;
        return setter::accepted;
    }
    case kwPLUS_SIGN: return parseYesNo(value, plusSign);
    case kwPREFIX: return parseTextOnce(value, prefix);
    case kwSUFFIX: return parseTextOnce(value, suffix);
    case kwSUFFIX2: return parseTextOnce(value, suffix2);
    case kwEXPONENT: {
        if (exponent)
            return setter::givenTwice;
        gstr text;
        if (!parseOneItem(value, text))
            return setter::badValue;
        exponent = std::make_unique<gexponentFormat>();
        exponent->text = std::move(text);
        // openChild sends the following lines to the new block; exponent keeps the ownership.
        openChild = exponent.get();
        return setter::accepted;
    }
    default: return gparseObject::setAttribute(token, value);
    }
}

void gvalueLogDefinition::setDefaults()
{
    if (values == notGiven)
        values = none;
    // Under none the marks must stay, because isComplete refuses that mode once a member has left
    // its mark.
    if (values > none) {
        for (gstr* text : {&prefix, &suffix, &suffix2})
            if (text->isNull())
                *text = gstr::emptyString;
        if (precision == -1)
            precision = 0;
        settleYesNo(plusSign, gyesNo::no);
        if (factor == HUGE_VAL)
            factor = 1.0;
        if (offset == HUGE_VAL)
            offset = 0.0;
    }
    gparseObject::setDefaults();
}

int gvalueLogDefinition::isComplete()
{
    if (!gparseObject::isComplete())
        return 0;
    // One bound is enough for a range, as the other stays at the far end of double; a range
    // without a range mode, or the reverse, is refused.
    const bool range = minimum != -DBL_MAX || maximum != DBL_MAX;
    const bool rangeMode = values == inside || values == outside || values == strictlyInside || values == strictlyOutside;
    if (range != rangeMode)
        return 0;
    if (values > none)
        return 1;
    return minChange == 0 && prefix.isNull() && suffix.isNull() && suffix2.isNull() && precision == -1 &&
           plusSign == gyesNo::notGiven && !exponent && factor == HUGE_VAL && offset == HUGE_VAL;
}

void gvalueLogDefinition::formatValue(gregisterAnalogSupplement& supplement, double v, int32_t status, bool alarm,
                                      gstr& out) const
{
    out = gstr();
    bool selected = false;
    // The unscaled value is tested. With a range of 0 to 10, exactly 10 passes both inside and
    // outside but neither strict form.
    switch (values) {
    case all: selected = true; break;
    case onState: selected = alarm; break;
    case offState: selected = !alarm; break;
    case inside: selected = minimum <= v && v <= maximum; break;
    case outside: selected = v <= minimum || v >= maximum; break;
    case strictlyInside: selected = minimum < v && v < maximum; break;
    case strictlyOutside: selected = v < minimum || v > maximum; break;
    default: break;
    }
    if (!selected)
        return;
    gregister& reg = supplement.owner;
    out = withDisplayName(prefix, reg);
    gstr trailing = withDisplayName(suffix2, reg);
    int32_t decimals = precision;
    if (isYes(reg.keepSettings)) {
        gstr units;
        {
            // Units and decimals are copied together under the lock, and formatting runs after it
            // is released. A supplement's decimals of -1 leaves PRECISION in force.
            gmutexLock lock(reg.dataMutex);
            if (supplement.decimals != -1)
                decimals = supplement.decimals;
            units = supplement.units;
        }
        // SUFFIX is written only ahead of units: without them the line ends in SUFFIX2 alone.
        if (!units.isEmpty()) {
            gstr before = withDisplayName(suffix, reg);
            before.append(units);
            before.append(trailing);
            trailing = std::move(before);
        }
    }
    if (status > 0)
        out.appendCharacter('>');
    else if (status < 0)
        out.appendCharacter('<');
    double scaled = v * factor + offset;
    const gnumFormat format(10, 0, nullptr);
    if (!exponent) {
        format.appendToString(out, scaled, decimals, isYes(plusSign) ? 1 : 0, 1);
    } else {
        double mantissa = 0;
        // With a scaled value of 1250, the text "E" and 2 decimals, the parts are 1.25, "E" and 3.
        const int32_t e = splitPowerOfTen(scaled, mantissa);
        format.appendToString(out, mantissa, decimals, isYes(plusSign) ? 1 : 0, 1);
        out.append(exponent->text);
        format.appendToString(out, static_cast<double>(e), 0, isYes(exponent->plusSign) ? -1 : 0, exponent->width);
    }
    out.append(trailing);
}
