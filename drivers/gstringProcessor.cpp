/*
 * Passes the text that the pattern search extracts from a received field to the owner, or reports
 * the value lost when extraction fails.
 */
#include "drivers/gstringProcessor.h"

#include "stationobjects/g2serialObject.h"

void gstringProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                              const char* bytes, int32_t length)
{
    gstr text;
    if (!search.extract(bytes, length, text)) {
        lose(holder, parameters);
        return;
    }
    owner->setString(holder, parameters, text);
}
