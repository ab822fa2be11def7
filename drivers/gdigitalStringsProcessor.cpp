/*
 * Matches the bytes of a field against the patterns and hands the owner the number found, or gives
 * the value up through lose() when none fits.
 */
#include "drivers/gdigitalStringsProcessor.h"

#include "stationobjects/g2serialObject.h"

void gdigitalStringsProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                      const char* bytes, int32_t length)
{
    uint32_t number = 0;
    if (!patterns.match(bytes, length, number)) {
        lose(holder, parameters);
        return;
    }
    owner->setDigital(holder, parameters, number);
}
