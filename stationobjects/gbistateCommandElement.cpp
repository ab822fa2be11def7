/*
 * Chooses one of two fixed texts by the current value of a parameter and adds it to the command.
 * The keyword lines fill the texts, setDefaults turns a missing one into an empty text, and encode
 * then relies on both being present.
 */
#include "stationobjects/gbistateCommandElement.h"

#include <utility>

#include "definition/gkeywordTokens.h"
#include "definition/gtypedValue.h"

namespace {

// A null target marks a keyword not yet given. The line is parsed into a local text first, so a
// refused line leaves the target null.
int setText(const gstr& value, gstr& target)
{
    if (!target.isNull())
        return setter::givenTwice;
    gstr text;
    if (!parseOneItem(value, text))
        return setter::badValue;
    target = std::move(text);
    return setter::accepted;
}

}

int gbistateCommandElement::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwON_STRING)
        return setText(value, onString);
    if (token == kwOFF_STRING)
        return setText(value, offString);
    return gparameterRef::setAttribute(token, value);
}

void gbistateCommandElement::setDefaults()
{
    if (onString.isNull())
        onString.setLength(0);
    if (offString.isNull())
        offString.setLength(0);
}

int gbistateCommandElement::isComplete()
{
    // One text may stay empty, so that this state sends no bytes, but not both.
    return gparameterRef::isComplete() && (onString.length > 0 || offString.length > 0) ? 1 : 0;
}

bool gbistateCommandElement::encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts)
{
    // The text doesn't depend on other fields, so the measure pass keeps what the value pass
    // wrote.
    if (mode != valuePass)
        return true;
    const gtypedValue* current = currentValue(context);
    bool on = current && (current->kind == valueKind::analog ? current->real != 0 : current->integer != 0);
    parts.add(on ? onString : offString);
    return true;
}
