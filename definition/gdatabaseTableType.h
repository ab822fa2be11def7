#pragma once
// Block types: the first word of a station-file block head leads, through the table of block
// types, to the station database table where objects of that type live.
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/jhash.h"

class gdefinitionObject;

// Objects referred to before (or without) their definition; set to 0 when a station file starts
// to be read and expected back at 0 after its last block.
extern int32_t undefinedReferenceCount;

class gdatabaseTableType : public gnamedObject {
public:
    // The type's table; not owned.
    jhashDatabaseTable& table;

    // Enters itself into the table of block types.
    gdatabaseTableType(const char* word, jhashDatabaseTable& table);
    ~gdatabaseTableType() override;

    // The object to define under that name (the existing undefined one, or a new one), tied to
    // this type; null when an object of that name is already defined.
    gdefinitionObject* createObject(const gstr& name);
};

// The block words are found whatever their letter case. Walking it gives the order in which the
// station model is emptied.
jhashWordTable& blockTypeTable();

// The type of a block word, or null.
gdatabaseTableType* findBlockType(const gstr& word);

// Deletes every object of the station database, table by table in the walking order of the
// block types (the shared register table at its first visit).
void emptyStationTables();
// Raised each time the tables are emptied: what was kept of them is stale once it moved.
int32_t stationTablesEmptied();

// The thirteen types; the four register types share one table.
extern gdatabaseTableType imageType;
extern gdatabaseTableType screenType;
extern gdatabaseTableType driverType;
extern gdatabaseTableType maskType;
extern gdatabaseTableType bistateRegisterType;
extern gdatabaseTableType digitalRegisterType;
extern gdatabaseTableType analogRegisterType;
extern gdatabaseTableType stringRegisterType;
extern gdatabaseTableType portType;
extern gdatabaseTableType parameterType;
extern gdatabaseTableType programType;
extern gdatabaseTableType requestType;
extern gdatabaseTableType g2driverType;
