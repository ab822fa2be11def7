#pragma once
// The owning name table of the station model. Objects refer to each other by name in any order:
// crossReference finds an object or makes an undefined one, and a station-wide count of such
// undefined references lets the reader refuse a station that names what it never defines.
#include <cstdint>

#include "base/gobject.h"
#include "base/jhash.h"

class jhashDatabaseTable : public jhashNameTable {
public:
    explicit jhashDatabaseTable(int32_t bucketCount) : jhashNameTable(bucketCount) {}
    // Deletes every element, defined or not.
    ~jhashDatabaseTable() override;

    // A new element of the table's class with its defaults, a null name and a null link; not
    // entered.
    virtual gobject* createElement() = 0;

    gobject* findObject(const gstr& name) const { return static_cast<gobject*>(find(name)); }

    // The element of that name; made, named, entered and counted (+1) when the table has none.
    gobject* crossReference(const gstr& name, int32_t& undefinedCount)
    {
        return crossReference(name, hash(name), undefinedCount);
    }
    // The same, the name's hash (hash(name)) given.
    gobject* crossReference(const gstr& name, uint32_t nameHash, int32_t& undefinedCount);

    // The definition protocol: a definition nets -1 on the count and cancels the +1 of the
    // reference (or of its own creation). Null when the name is already defined: the caller
    // reports it as given twice and leaves the first definition alone.
    gobject* defineObject(const gstr& name, int32_t& undefinedCount);
};

// A table bound to one element class: its factory makes an objectType.
template <typename objectType>
class jhashTypedTable : public jhashDatabaseTable {
public:
    explicit jhashTypedTable(int32_t bucketCount) : jhashDatabaseTable(bucketCount) {}

    gobject* createElement() override { return new objectType(); }

    static objectType* elementOf(jhashKeyedObject* e) { return e ? static_cast<objectType*>(static_cast<gobject*>(e)) : nullptr; }

    objectType* findElement(const gstr& name) const { return elementOf(find(name)); }
    objectType* crossReferenceElement(const gstr& name, int32_t& undefinedCount)
    {
        return elementOf(crossReference(name, undefinedCount));
    }
    objectType* crossReferenceElement(const gstr& name, uint32_t nameHash, int32_t& undefinedCount)
    {
        return elementOf(crossReference(name, nameHash, undefinedCount));
    }
    objectType* defineElement(const gstr& name, int32_t& undefinedCount) { return elementOf(defineObject(name, undefinedCount)); }
};
