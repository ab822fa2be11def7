/*
 * Walks the global register table and lists the registers for which the caller's function returns
 * a non-null supplement.
 */
#include "ui/windows/settableRegisters.h"

#include "base/jhash.h"
#include "ui/qt/fieldcontrols.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"

bool listSettableRegisters(QWidget* list, gregister* initial, const std::function<void*(gregister&)>& settable)
{
    jhashIterator it(gregisterTable);
    jhashKeyedObject* e = nullptr;
    while (it.get(e)) {
        gregister* reg = gregisterTable.elementOf(e);
        if (void* supplement = settable(*reg))
            listAdd(list, reg->getDisplayName(), supplement);
    }
    if (listCount(list) == 0)
        return false;
    // Entries are matched by datum, so settable must give the same pointer for a register on both
    // calls.
    listSetCurrentByData(list, initial ? settable(*initial) : nullptr);
    return true;
}
