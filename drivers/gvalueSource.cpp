/*
 * Spreads the work of a field-reading processor over the kind, the driver reference and the parse
 * object, and passes what the reference reports on to the owner.
 */
#include "drivers/gvalueSource.h"

#include "stationobjects/g2serialObject.h"

int gvalueSource::setAttribute(int32_t token, const gstr& value)
{
    int result = setOwnAttribute(token, value);
    // Only an unknown keyword moves on to the next layer. A bad or repeated value reported by the
    // kind is final, so the reference never sees that line.
    if (result == setter::unknown)
        result = reference.setAttribute(token, value);
    if (result == setter::unknown)
        result = gparseObject::setAttribute(token, value);
    return result;
}

void gvalueSource::setDefaults()
{
    reference.setDefaults();
    setOwnDefaults();
    gparseObject::setDefaults();
}

int gvalueSource::isComplete() { return reference.isComplete() && isOwnComplete() && gparseObject::isComplete() ? 1 : 0; }

g2serialObject* gvalueSource::ownerContext() { return owner ? owner->getDriverContext() : nullptr; }

void gvalueSource::autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    if (owner)
        owner->autoMaskChanged(holder, parameters);
}

void gvalueSource::reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    // Without an owner the report is dropped.
    if (owner)
        owner->reportNoValue(holder, parameters);
}
