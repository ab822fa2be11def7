/*
 * Reads the two texts that replace a register's value and appends the right one when the item is
 * shown. setAttribute takes each text once, setDefaults turns one that was not given into an empty
 * text, and appendRegisterState picks between them by the register's state.
 */
#include "registers/gregisterTextFormat.h"

#include <utility>

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"

namespace {
// An empty text is accepted: a device may expect nothing at all in the value's place.
int parsePrintableTextOnce(const gstr& value, gstr& field)
{
    if (!field.isNull())
        return setter::givenTwice;
    gstr text;
    const char* next = nullptr;
    if (text.interpretItem(value.c_str(), next) != 1 || !text.isPrintable())
        return setter::badValue;
    // Null marks a text as not yet given, so an empty item is stored as the empty string; left
    // null, a second one would pass the check above.
    if (text.isNull())
        text = gstr::emptyString;
    field = std::move(text);
    return setter::accepted;
}
}

int gregisterTextFormat::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwERROR_STRING: return parsePrintableTextOnce(value, errorText);
    case kwMASKED_STRING: return parsePrintableTextOnce(value, maskedText);
    default: return gdataItem::setAttribute(token, value);
    }
}

void gregisterTextFormat::setDefaults()
{
    gdataItem::setDefaults();
    if (errorText.isNull())
        errorText = gstr::emptyString;
    if (maskedText.isNull())
        maskedText = gstr::emptyString;
}

bool gregisterTextFormat::appendRegisterState(const gregister& reg, gstr& answer) const
{
    if (reg.isMasked()) {
        answer.append(maskedText);
        return true;
    }
    if (reg.error) {
        answer.append(errorText);
        return true;
    }
    return false;
}
