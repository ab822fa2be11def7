/*
 * Writes one register's state into an answer as one of two configured texts. Parsing fills the
 * register and both texts, and isComplete admits the item only with all three, which appendTo then
 * relies on when it picks a text.
 */
#include "registers/gregisterStatusDataItem.h"

#include <utility>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"

namespace {
// A null field means not given yet, so a refused value leaves it null and the keyword may still
// follow.
int parseStateTextOnce(const gstr& value, gstr& field)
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

int gregisterStatusDataItem::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: {
        if (reg)
            return setter::givenTwice;
        gstr name;
        if (!parseOneItem(value, name))
            return setter::badValue;
        reg = gregisterTable.crossReferenceElement(name, undefinedReferenceCount);
        return reg ? setter::accepted : setter::badValue;
    }
    case kwOFF_STRING: return parseStateTextOnce(value, offText);
    case kwON_STRING: return parseStateTextOnce(value, onText);
    default: return gregisterTextFormat::setAttribute(token, value);
    }
}

int gregisterStatusDataItem::isComplete()
{
    return reg && !offText.isNull() && !onText.isNull() && gregisterTextFormat::isComplete() ? 1 : 0;
}

void gregisterStatusDataItem::appendTo(gqlbusRequest&, gstr& answer)
{
    // appendRegisterState gets the first say; when it has written its own text, neither state text
    // may follow.
    if (!reg || appendRegisterState(*reg, answer))
        return;
    answer.append(reg->state || reg->latch == 2 ? onText : offText);
}
