/*
 * Sends a digital parameter's integer in the element's data-field format. The parameter reference
 * sees each attribute first, and the format gets only those it answers as unknown.
 */
#include "stationobjects/gdigitalNumberCommandElement.h"

#include "definition/gtypedValue.h"

int gdigitalNumberCommandElement::setAttribute(int32_t token, const gstr& value)
{
    int result = gparameterRef::setAttribute(token, value);
    if (result != setter::unknown)
        return result;
    return format.setAttribute(token, value, false);
}

int gdigitalNumberCommandElement::isComplete() { return gparameterRef::isComplete() && format.isComplete() ? 1 : 0; }

bool gdigitalNumberCommandElement::encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts)
{
    if (mode != valuePass)
        return true;
    const gtypedValue* current = currentValue(context);
    // A parameter without a value is sent as 0.
    parts.add(format.encode(current ? current->integer : 0));
    return true;
}
