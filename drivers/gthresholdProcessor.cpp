/*
 * Decodes a number from a reply field, classifies it by the threshold list and hands the class to
 * the owner as a digital value.
 */
#include "drivers/gthresholdProcessor.h"

#include "stationobjects/g2serialObject.h"

int gthresholdProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    int result = thresholds.setAttribute(token, value);
    if (result == setter::unknown)
        result = field.setAttribute(token, value, false);
    return result;
}

void gthresholdProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                 const char* bytes, int32_t length)
{
    double number = 0;
    uint8_t mark = g2responseField::notMarked;
    if (!field.decode(bytes, length, number, mark)) {
        // A field that does not decode sets no digital value; the loss goes through the reference.
        lose(holder, parameters);
        return;
    }
    owner->setDigital(holder, parameters, thresholds.classify(number));
}
