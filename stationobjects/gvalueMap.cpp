/*
 * Parses each VALUE_MAP line into a node of a list keyed by the received number, which map then
 * searches.
 */
#include "stationobjects/gvalueMap.h"

#include <memory>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"

int gvalueMap::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwVALUE_MAP)
        return setter::unknown;
    auto entry = std::make_unique<gvalueMapEntry>();
    const char* next = nullptr;
    // Result 2 means that another item follows, 1 that this was the last.
    if (parseUnsignedItem(value.c_str(), next, entry->key) != 2 || parseUnsignedItem(next, next, entry->to) != 1)
        return setter::badValue;
    // On a refused duplicate, entry still owns the node and frees it.
    if (!entries.insert(entry.get()))
        return setter::badValue;
    entry.release();
    return setter::accepted;
}

uint32_t gvalueMap::map(uint32_t received) const
{
    const gvalueMapEntry* entry = entries.find(received);
    return entry ? entry->to : received;
}
