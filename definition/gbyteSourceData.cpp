/*
 * Copies a record with its value and bytes, leaving the updated bit behind.
 */
#include "definition/gbyteSourceData.h"

g2serialObjectSourceData* gbyteSourceData::clone() const
{
    auto* copy = new gbyteSourceData;
    copy->flags = static_cast<uint8_t>(flags & (noValue | autoMask | onState));
    copy->value = value;
    copy->bytes = bytes;
    return copy;
}
