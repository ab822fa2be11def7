/*
 * Reduces the text of a reply field to the owner's on or off state; text that neither pattern
 * matches loses the value.
 */
#include "drivers/gbistateProcessor.h"

#include "stationobjects/g2serialObject.h"

void gbistateProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                               const char* bytes, int32_t length)
{
    uint32_t state = 0;
    if (!patterns.match(bytes, length, state)) {
        lose(holder, parameters);
        return;
    }
    owner->setBistate(holder, parameters, static_cast<int32_t>(state));
}
