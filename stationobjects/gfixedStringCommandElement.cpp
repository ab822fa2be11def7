#include "stationobjects/gfixedStringCommandElement.h"

#include <utility>

#include "definition/gkeywordTokens.h"

int gfixedStringCommandElement::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwSTRING)
        return gcommandElement::setAttribute(token, value);
    if (!text.isNull())
        return setter::givenTwice;
    gstr item;
    // An empty text would send nothing: a line that means nothing is more likely a mistake.
    if (!parseOneItem(value, item))
        return setter::badValue;
    text = std::move(item);
    return setter::accepted;
}

int gfixedStringCommandElement::isComplete() { return !text.isNull() && gcommandElement::isComplete() ? 1 : 0; }

bool gfixedStringCommandElement::encode(const gcommandEncodeContext&, int32_t mode, gframeList& parts)
{
    if (mode == valuePass)
        parts.add(text);
    return true;
}
