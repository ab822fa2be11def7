/*
 * Keeps the flag rules of a plain record: what a copy takes along, and what lifting a mask does to
 * validity.
 */
#include "definition/g2serialObjectSourceData.h"

#include "base/gexception.h"

g2serialObjectSourceData* g2serialObjectSourceData::clone() const
{
    auto* copy = new g2serialObjectSourceData;
    // The updated bit stays behind: flags 13 are copied as 5.
    copy->flags = static_cast<uint8_t>(flags & (noValue | autoMask | onState));
    return copy;
}

bool g2serialObjectSourceData::changeAutoMask(bool masked)
{
    if (hasFlag(autoMask) == masked)
        return false;
    // A record with flags 2 ends with flags 1, masked turned into no value.
    if (!masked)
        setFlag(noValue, true);
    setFlag(autoMask, masked);
    return true;
}

g2serialObjectSourceData* g2serialObjectSourceData::element(int32_t) { return nullptr; }

const gstr& g2serialObjectSourceData::getData() const { throw gtextException("g2serialObjectSourceData::getData() was called"); }
