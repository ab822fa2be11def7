/*
 * Collects a section's keywords and, once its reference has found bytes, turns them into the value
 * its owner receives. Each keyword passes down a chain of parsers, and decode later uses what they
 * stored.
 */
#include "stationobjects/gvalueSection.h"

#include "stationobjects/g2serialObject.h"
#include "definition/g2serialObjectSourceData.h"
#include "definition/gkeywordTokens.h"

int gvalueSection::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwROTATE_PARAM)
        return appendRotateParamLine(ownerContext(), value, rotateParameters);
    int result = encoding.setAttribute(token, value, false);
    // Only unknown moves on to the next parser; a refused value ends the chain with its own code.
    if (result == setter::unknown)
        result = maskRotation.setAttribute(token, value);
    if (result == setter::unknown)
        result = reference.setAttribute(token, value);
    if (result == setter::unknown)
        result = gparseObject::setAttribute(token, value);
    return result;
}

void gvalueSection::setDefaults()
{
    maskRotation.setDefaults();
    reference.setDefaults();
    // A negative width means that none was given.
    if (encoding.width < 0)
        encoding.width = 0;
    gparseObject::setDefaults();
}

int gvalueSection::isComplete()
{
    return maskRotation.isComplete() && reference.isComplete() && encoding.isComplete() && gparseObject::isComplete() ? 1 : 0;
}

void gvalueSection::decode(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                           int32_t length)
{
    uint32_t number = 0;
    const char* cursor = bytes;
    if (!encoding.decode(cursor, length, number)) {
        reference.lost(holder, parameters);
        return;
    }
    uint32_t extra = 0;
    for (const grotateParam* p : rotateParameters)
        extra += static_cast<uint32_t>(p->value(parameters));
    // The parameters' sum counts by its low byte: 250 and 10 add up to 260 and pass on as 4.
    uint32_t value = maskRotation.apply(number, extra & 0xFF);
    holder.setFlag(g2serialObjectSourceData::noValue, false);
    holder.setFlag(g2serialObjectSourceData::updated, true);
    owner.sectionValue(holder, parameters, value, argument);
}
