/*
 * Turns script values into text for a device, with one encoder class for each kind of value. The
 * factory picks the class from a keyword, attribute lines then configure its part, defaults fill
 * the gaps, and encoding checks the value's kind before it writes. A value of the wrong kind gives
 * 0 and leaves the output untouched. The two counting kinds share one rounding helper, so they
 * accept the same range of numbers.
 */
#include "stationobjects/gvalueEncoders.h"

#include <cmath>
#include <utility>

#include "definition/gfillCharacter.h"
#include "definition/gkeywordTokens.h"
#include "platform/charclass.h"
#include "definition/sclValue.h"

namespace {

// A part's answer first; "END" and unknown words go to the parse object.
int orBase(gparseObject& self, int result, int32_t token, const gstr& value)
{
    // The call names the base class to avoid virtual dispatch, which would lead back into the
    // calling override.
    return result == setter::unknown ? self.gparseObject::setAttribute(token, value) : result;
}

// The counting kinds take any number that rounds (half up) to an unsigned 32-bit integer:
// 2.5 is written as 3, -0.4 as 0.
bool roundedUnsigned(const sclValue& value, uint32_t& out)
{
    if (value.kindOf() != sclValue::numberKind)
        return false;
    double r = std::floor(value.number + 0.5);
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused too. The limits apply after rounding: -0.5 becomes 0 and passes, -0.6 becomes -1 and
    // fails, and 4294967295.5 rounds up to 4294967296 and fails. The test must precede the cast,
    // which is undefined for a value out of range.
    if (!(r >= 0 && r <= 4294967295.0))
        return false;
    out = static_cast<uint32_t>(r);
    return true;
}

}

gvalueEncoder* createValueEncoder(int32_t kindToken)
{
    switch (kindToken) {
    // The caller receives a plain pointer from new and has to see to its deletion.
    case kwANALOG_NUMBER: return new ganalogNumberEncoder;
    case kwBISTATE: return new gbistateEncoder;
    case kwDIGITAL_NUMBER: return new gdigitalNumberEncoder;
    case kwDIGITAL_STRINGS: return new gdigitalStringsEncoder;
    case kwSTRING: return new gstringEncoder;
    default: return nullptr;
    }
}

int gonOffTexts::setAttribute(int32_t token, const gstr& value)
{
    gstr* target = token == kwON_STRING ? &onText : token == kwOFF_STRING ? &offText : nullptr;
    if (!target)
        return setter::unknown;
    // A null text means not given. Empty items are refused below, so an accepted line always
    // leaves a text that is not null.
    if (!target->isNull())
        return setter::givenTwice;
    gstr text;
    if (!parseOneItem(value, text) || text.length == 0)
        return setter::badValue;
    *target = std::move(text);
    return setter::accepted;
}

void gonOffTexts::setDefaults()
{
    // This ends the null state that marks a missing line, so it belongs after the last attribute
    // line; a later one would be answered as given twice.
    if (onText.isNull())
        onText = "";
    if (offText.isNull())
        offText = "";
}

int ganalogNumberEncoder::setAttribute(int32_t token, const gstr& value)
{
    return orBase(*this, field.setAttribute(token, value), token, value);
}

void ganalogNumberEncoder::setDefaults() { field.setDefaults(); }

int ganalogNumberEncoder::isComplete() { return gparseObject::isComplete() && field.isComplete() ? 1 : 0; }

int ganalogNumberEncoder::encode(const sclValue& value, gstr& out)
{
    // No field writes a NaN or an infinity as digits a device would take for a value.
    if (value.kindOf() != sclValue::numberKind || !std::isfinite(value.number))
        return 0;
    out = field.encode(value.number);
    return 1;
}

int gbistateEncoder::setAttribute(int32_t token, const gstr& value)
{
    return orBase(*this, texts.setAttribute(token, value), token, value);
}

void gbistateEncoder::setDefaults() { texts.setDefaults(); }

int gbistateEncoder::isComplete() { return gparseObject::isComplete() && texts.isComplete() ? 1 : 0; }

int gbistateEncoder::encode(const sclValue& value, gstr& out)
{
    // Only a boolean is taken; the numbers 0 and 1 are refused and not read as off and on.
    if (value.kindOf() != sclValue::booleanKind)
        return 0;
    out = value.truth != 0 ? texts.onText : texts.offText;
    return 1;
}

int gdigitalNumberEncoder::setAttribute(int32_t token, const gstr& value)
{
    return orBase(*this, format.setAttribute(token, value, false), token, value);
}

void gdigitalNumberEncoder::setDefaults() { format.setDefaultWidth(); }

int gdigitalNumberEncoder::isComplete() { return gparseObject::isComplete() && format.isComplete() ? 1 : 0; }

int gdigitalNumberEncoder::encode(const sclValue& value, gstr& out)
{
    uint32_t n = 0;
    // The format is handed a whole number: 2.5 reaches it as 3.
    if (!roundedUnsigned(value, n))
        return 0;
    out = format.encode(n);
    return 1;
}

int gdigitalStringsEncoder::setAttribute(int32_t token, const gstr& value)
{
    return orBase(*this, strings.setAttribute(token, value), token, value);
}

void gdigitalStringsEncoder::setDefaults() { strings.setDefaults(); }

int gdigitalStringsEncoder::isComplete() { return gparseObject::isComplete() && strings.isComplete() ? 1 : 0; }

int gdigitalStringsEncoder::encode(const sclValue& value, gstr& out)
{
    uint32_t n = 0;
    if (!roundedUnsigned(value, n))
        return 0;
    strings.getString(out, n);
    return 1;
}

int gstringEncoder::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwREPLACEMENT) {
        // The flag serves only to refuse a second line; encoding uses the replacement character
        // whether or not a line set it.
        if (replacementGiven)
            return setter::givenTwice;
        gfillCharacter c;
        const char* next = nullptr;
        // The parse has to succeed and use up the whole line before the character is looked at.
        if (c.parse(value.c_str(), next, false) != 1 || !asciiIsPrint(c.character))
            return setter::badValue;
        replacement = c.character;
        replacementGiven = true;
        return setter::accepted;
    }
    return orBase(*this, field.setAttribute(token, value, false, false), token, value);
}

void gstringEncoder::setDefaults()
{
    // -1 marks a width not given, as in the field's other users.
    if (field.width == -1)
        field.width = 0;
}

int gstringEncoder::encode(const sclValue& value, gstr& out)
{
    // Numbers and booleans are not converted to text here; a script has to pass a string.
    if (value.kindOf() != sclValue::stringKind)
        return 0;
    out = field.fit(value.text, replacement);
    return 1;
}
