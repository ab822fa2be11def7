/*
 * Finds block types by their word and uses them to reach the station tables, both to create the
 * object a block defines and to empty the whole model. Types enter the word table when constructed
 * and leave it when destroyed. A counter tells holders of kept pointers or values that the tables
 * were emptied.
 */
#include "definition/gdatabaseTableType.h"

#include <atomic>

#include "base/gexception.h"
#include "definition/gdefinitionObject.h"

int32_t undefinedReferenceCount = 0;

jhashWordTable& blockTypeTable()
{
    // Built on first use, so it exists before the first type enters itself and outlives them all.
    static jhashWordTable table(20);
    return table;
}

gdatabaseTableType* findBlockType(const gstr& word) { return static_cast<gdatabaseTableType*>(blockTypeTable().find(word)); }

gdatabaseTableType::gdatabaseTableType(const char* word, jhashDatabaseTable& table) : table(table)
{
    name = word;
    if (!blockTypeTable().enter(this))
        throw gtextException("block word entered twice in gdatabaseTableType::gdatabaseTableType()");
}

gdatabaseTableType::~gdatabaseTableType() { blockTypeTable().remove(this); }

gdefinitionObject* gdatabaseTableType::createObject(const gstr& objectName)
{
    gobject* element = table.defineObject(objectName, undefinedReferenceCount);
    if (!element)
        return nullptr;
    // The table hands back a plain gobject, so its real type is checked before it is tied to this
    // block type.
    auto* object = dynamic_cast<gdefinitionObject*>(element);
    if (!object)
        throw gtextException("not a definition object in gdatabaseTableType::createObject()");
    object->setClass(this);
    return object;
}

namespace {
std::atomic<int32_t> tablesEmptied{0};
}

void emptyStationTables()
{
    jhashIterator it(blockTypeTable());
    gdatabaseTableType* type = nullptr;
    // Types that share a table visit it again after it was emptied.
    while (it.get(type))
        type->table.deleteAllEntries();
    // Raised after the loop, so a moved count means every table has been gone through.
    ++tablesEmptied;
}

int32_t stationTablesEmptied() { return tablesEmptied.load(); }
