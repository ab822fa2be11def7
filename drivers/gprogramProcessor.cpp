#include "drivers/gprogramProcessor.h"

#include "definition/g2serialObject.h"
#include "definition/gkeywordTokens.h"

void gprogramProcessor::setDriver(gdriver* d)
{
    driver = d;
    if (program)
        program->driver = d;
}

int gprogramProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwLENGTH: {
        if (length != 0)
            return setter::givenTwice;
        int32_t n = 0;
        if (parseInteger(value.c_str(), n) != 1 || n < 1)
            return setter::badValue;
        length = n;
        return setter::accepted;
    }
    case kwPROGRAM: {
        if (value.length != 0)
            return setter::badValue;
        if (program)
            return setter::givenTwice;
        program = std::make_unique<gprocessorProgram>();
        program->driver = driver;
        if (const g2serialObject* object = descriptor())
            program->name = object->name;
        openChild = program.get();
        return setter::accepted;
    }
    default:
        return setter::unknown;
    }
}

void gprogramProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                               const char* bytes, int32_t count)
{
    const g2serialObject* object = descriptor();
    if (object)
        program->computeFor(*owner, *object, holder, parameters, gstr(bytes, count));
}
