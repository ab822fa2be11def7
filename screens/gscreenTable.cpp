/*
 * Walks a table's elements until one has the given address, so the cost grows with the table.
 */
#include "screens/gscreenTable.h"

#include "screens/gscreen.h"

bool tableHoldsScreen(const jhashBuckets& table, const gscreen* screen)
{
    jhashIterator it(table);
    jhashKeyedObject* element = nullptr;
    while (it.get(element))
        if (jhashTypedTable<gscreen>::elementOf(element) == screen)
            return true;
    return false;
}
