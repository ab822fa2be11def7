/*
 * Supplies the texts that stand in for a register's value while it is masked or in error. Each can
 * be given once, and END turns a missing one into an empty text. appendRegisterState returns false
 * when neither state holds, which leaves the answer untouched.
 */
#include "definition/gregisterTextFormat.h"

#include <utility>

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"

namespace {
int parsePrintableTextOnce(const gstr& value, gstr& field)
{
    if (!field.isNull())
        return setter::givenTwice;
    gstr text;
    if (!parseOneItem(value, text) || !text.isPrintable())
        return setter::badValue;
    field = std::move(text);
    return setter::accepted;
}
}

int gregisterTextFormat::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwERROR_STRING:
        return parsePrintableTextOnce(value, errorText);
    case kwMASKED_STRING:
        return parsePrintableTextOnce(value, maskedText);
    default:
        return gdataItem::setAttribute(token, value);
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
    // Masked is tested first, so a masked register in error shows maskedText.
    if (reg.isMasked()) {
        // True is returned even when the text is empty and nothing visible was added.
        answer.append(maskedText);
        return true;
    }
    if (reg.error) {
        answer.append(errorText);
        return true;
    }
    return false;
}
