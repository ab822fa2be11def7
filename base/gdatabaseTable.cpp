#include "base/gdatabaseTable.h"

#include "base/gexception.h"

jhashDatabaseTable::~jhashDatabaseTable()
{
    deleteAllEntries();
}

gobject* jhashDatabaseTable::crossReference(const gstr& name, int32_t& undefinedCount)
{
    if (gobject* e = findObject(name))
        return e;
    gobject* e = createElement();
    e->name = name;
    if (!enter(e)) {
        delete e;
        throw gtextException("enter failed in jhashDatabaseTable::crossReference()");
    }
    ++undefinedCount;
    return e;
}

gobject* jhashDatabaseTable::defineObject(const gstr& name, int32_t& undefinedCount)
{
    --undefinedCount;
    gobject* e = crossReference(name, undefinedCount);
    return e->defined ? nullptr : e;
}
