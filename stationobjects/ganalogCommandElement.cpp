/*
 * Encodes an analog parameter as value × FACTOR + OFFSET. Keywords go to the scaling, then the
 * parameter reference, then the number field, and setDefaults must have replaced the HUGE_VAL
 * marks before encode calculates with them.
 */
#include "stationobjects/ganalogCommandElement.h"

#include <cmath>

#include "definition/gkeywordTokens.h"
#include "definition/gtypedValue.h"

int ganalogCommandElement::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwFACTOR)
        return parseNumberOnce(value, factor, HUGE_VAL);
    if (token == kwOFFSET)
        return parseNumberOnce(value, offset, HUGE_VAL);
    int result = gparameterRef::setAttribute(token, value);
    if (result != setter::unknown)
        return result;
    // Reached only when the parameter reference does not know the keyword; its refusals are
    // returned as they are.
    return number.setAttribute(token, value);
}

void ganalogCommandElement::setDefaults()
{
    number.setDefaults();
    if (offset == HUGE_VAL)
        offset = 0.0;
    if (factor == HUGE_VAL)
        factor = 1.0;
}

int ganalogCommandElement::isComplete() { return gparameterRef::isComplete() && number.isComplete() ? 1 : 0; }

bool ganalogCommandElement::encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts)
{
    // Passes other than valuePass succeed without adding a part.
    if (mode != valuePass)
        return true;
    const gtypedValue* current = currentValue(context);
    // Without a current value x stays 0 and OFFSET alone is written: with FACTOR 2 and OFFSET 5,
    // 10 gives 25 and a missing value 5.
    double x = 0;
    if (current)
        x = current->kind == valueKind::analog ? current->real : static_cast<double>(current->integer);
    parts.add(number.encode(x * factor + offset));
    return true;
}
