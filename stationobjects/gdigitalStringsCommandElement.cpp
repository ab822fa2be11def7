/*
 * Sends the text chosen by a digital parameter's current value. Attributes go to the parameter
 * reference first and to the string table only when the reference does not know them.
 */
#include "stationobjects/gdigitalStringsCommandElement.h"

#include "definition/gtypedValue.h"

int gdigitalStringsCommandElement::setAttribute(int32_t token, const gstr& value)
{
    int result = gparameterRef::setAttribute(token, value);
    if (result != setter::unknown)
        return result;
    return strings.setAttribute(token, value);
}

void gdigitalStringsCommandElement::setDefaults()
{
    gparameterRef::setDefaults();
    strings.setDefaults();
}

int gdigitalStringsCommandElement::isComplete() { return gparameterRef::isComplete() && strings.isComplete() ? 1 : 0; }

bool gdigitalStringsCommandElement::encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts)
{
    if (mode != valuePass)
        return true;
    const gtypedValue* current = currentValue(context);
    gstr text;
    text.setLength(0);
    // With VALUE_STRING 0 defined as OFF, a parameter that has no value yet also sends OFF.
    strings.getString(text, current ? current->integer : 0);
    parts.add(text);
    return true;
}
