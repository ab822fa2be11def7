/*
 * Stops at the first register that is in error and not masked; an empty table, or errors under
 * masks only, give false.
 */
#include "registers/gregisterErrors.h"

#include "base/jhash.h"
#include "registers/gregister.h"

bool hasRegisterInError(const jhashTypedTable<gregister>& registers)
{
    jhashIterator it(registers);
    jhashKeyedObject* element = nullptr;
    while (it.get(element)) {
        const gregister* reg = jhashTypedTable<gregister>::elementOf(element);
        if (reg->error && !reg->isMasked())
            return true;
    }
    return false;
}
