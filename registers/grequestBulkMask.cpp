/*
 * Carries a list of mask changes as two parallel arrays: set fills the same slot in both, and
 * execute passes each filled slot to its register.
 */
#include "registers/grequestBulkMask.h"

#include "base/gexception.h"
#include "registers/gactionAuthor.h"
#include "registers/gregister.h"

// The trailing () clears both arrays, so a slot never set holds a null register, which execute
// skips; a negative count gives no slots.
grequestBulkMask::grequestBulkMask(int32_t slotCount, gstr who)
    : registers(new gregister*[slotCount > 0 ? slotCount : 0]()), maskStates(new maskState[slotCount > 0 ? slotCount : 0]()),
      slotCount(slotCount > 0 ? slotCount : 0), who(std::move(who))
{}

void grequestBulkMask::set(int32_t index, gregister* reg, maskState state)
{
    if (index < 0 || index >= slotCount)
        throw gtextException("index out of range in grequestBulkMask::set()");
    registers[index] = reg;
    maskStates[index] = state;
}

void grequestBulkMask::execute()
{
    gactionAuthor author(who);
    for (int32_t i = 0; i < slotCount; ++i)
        if (registers[i])
            registers[i]->setOperatorMask(maskStates[i], registerNews::told);
}
