/*
 * Turns the text of a reply field into the numbers and status marks of an analog object. The
 * cursor moves through the text as the field decodes a number and skips a separator in turn, and
 * each number is scaled as it is read. The owner receives both arrays together once every element
 * is filled; a failure before that loses the value as a whole.
 */
#include "drivers/ganalogNumberProcessor.h"

#include <cmath>

#include "base/garray.h"
#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"

ganalogNumberProcessor::ganalogNumberProcessor() : factor(HUGE_VAL), offset(HUGE_VAL) {}

int ganalogNumberProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    double* target = token == kwVALUE_FACTOR ? &factor : token == kwVALUE_OFFSET ? &offset : nullptr;
    if (!target)
        return field.setAttribute(token, value, true);
    return parseNumberOnce(value, *target, HUGE_VAL);
}

void ganalogNumberProcessor::setOwnDefaults()
{
    // HUGE_VAL here means that the keyword was not given, since a given number is finite.
    if (factor == HUGE_VAL)
        factor = 1.0;
    if (offset == HUGE_VAL)
        offset = 0.0;
    field.setDefaults();
}

void ganalogNumberProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                    const char* bytes, int32_t length)
{
    const g2serialObject* object = descriptor();
    // An absent descriptor or an element count of 0 or less is read as a single number.
    int32_t count = object && object->elements > 0 ? object->elements : 1;
    garray<double> values;
    garray<int8_t> states;
    values.setSize(count);
    states.setSize(count);
    const char* cursor = bytes;
    const char* end = bytes + length;
    for (int32_t i = 0; i < count; ++i) {
        // Separators are required between numbers only, so three elements need two of them.
        if (i > 0 && !field.skipSeparator(cursor, end - cursor)) {
            lose(holder, parameters);
            return;
        }
        double number = 0;
        uint8_t mark = g2responseField::notMarked;
        if (!field.decode(cursor, end - cursor, number, mark)) {
            lose(holder, parameters);
            return;
        }
        // Scaled by a negative factor, a value above the range lies below it.
        if (factor < 0 && mark != g2responseField::notMarked)
            mark = mark == g2responseField::greater ? g2responseField::less : g2responseField::greater;
        // With factor -2 and offset 10 the number 3 becomes 4, and "greater than 3" becomes "less
        // than 4".
        values[i] = number * factor + offset;
        states[i] = static_cast<int8_t>(mark);
    }
    owner->setValueArrays(holder, parameters, values, states);
}
