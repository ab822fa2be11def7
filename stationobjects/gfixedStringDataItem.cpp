/*
 * Keeps one text from the definition and appends it unchanged to the answer, without reading the
 * request.
 */
#include "stationobjects/gfixedStringDataItem.h"

#include <utility>

#include "definition/gkeywordTokens.h"

int gfixedStringDataItem::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwSTRING)
        return gdataItem::setAttribute(token, value);
    if (!text.isNull())
        return setter::givenTwice;
    gstr given;
    // Parsed into a local, so that a refused line leaves the text null, which is the mark of not
    // given.
    if (!parseOneItem(value, given) || !given.isPrintable())
        return setter::badValue;
    text = std::move(given);
    return setter::accepted;
}

int gfixedStringDataItem::isComplete() { return text.length > 0 && gdataItem::isComplete() ? 1 : 0; }

void gfixedStringDataItem::appendTo(gqlbusRequest&, gstr& answer) { answer.append(text); }
