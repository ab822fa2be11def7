#include "base/gdatabaseTable.h"

#include "base/gexception.h"

jhashDatabaseTable::~jhashDatabaseTable() { deleteAllEntries(); }

gobject* jhashDatabaseTable::crossReference(const gstr& name, uint32_t h, int32_t& undefinedCount)
{
    if (count <= 0)
        throw gtextException("enter failed in jhashDatabaseTable::crossReference()");
    // One hash and one look-up: a name not found is entered where the look-up ended.
    if (jhashKeyedObject* e = findHashed(name, h))
        return static_cast<gobject*>(e);
    gobject* e = createElement();
    e->setName(name);
    enterAbsent(e, h);
    ++undefinedCount;
    return e;
}

gobject* jhashDatabaseTable::defineObject(const gstr& name, int32_t& undefinedCount)
{
    --undefinedCount;
    gobject* e = crossReference(name, undefinedCount);
    return e->defined ? nullptr : e;
}
