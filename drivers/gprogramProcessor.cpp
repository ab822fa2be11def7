/*
 * Collects a script and a length while the source is parsed, then runs the script on each text
 * handed in for the object.
 */
#include "drivers/gprogramProcessor.h"

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"

void gprogramProcessor::setDriver(gdriver* d)
{
    driver = d;
    // A program opened earlier gets the driver here, a later one from the member.
    if (program)
        program->driver = d;
}

int gprogramProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwLENGTH: return parseIntegerOnce(value, length, 0, 1);
    case kwPROGRAM: return openProcessorProgram(value, program, driver, descriptor(), openChild);
    default: return setter::unknown;
    }
}

void gprogramProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                               const char* bytes, int32_t count)
{
    const g2serialObject* object = descriptor();
    // Needs the program that isOwnComplete asks for.
    if (object)
        program->computeFor(*owner, *object, holder, parameters, gstr(bytes, count));
}
