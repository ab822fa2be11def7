/*
 * Turns the bytes of a field into a digital value for the owner: encoding decodes them, valueMap
 * then replaces the number, and a failed decode gives the value up through lose().
 */
#include "drivers/gdigitalNumberProcessor.h"

#include "stationobjects/g2serialObject.h"

int gdigitalNumberProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    // Only a token that the map does not know reaches the encoding; a refusal by the map is
    // returned as it is.
    int result = valueMap.setAttribute(token, value);
    if (result == setter::unknown)
        result = encoding.setAttribute(token, value, false);
    return result;
}

void gdigitalNumberProcessor::setOwnDefaults()
{
    if (encoding.width < 0)
        encoding.width = 0;
}

void gdigitalNumberProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                     const char* bytes, int32_t length)
{
    uint32_t number = 0;
    if (!encoding.decode(bytes, length, number)) {
        lose(holder, parameters);
        return;
    }
    owner->setDigital(holder, parameters, valueMap.map(number));
}
