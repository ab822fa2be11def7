#include "definition/gdatabaseTableType.h"

#include <atomic>

#include "base/gexception.h"
#include "definition/gdefinitionObject.h"
#include "definition/gqlbusRequest.h"
#include "definition/gstationDatabase.h"
#include "drivers/jserialPort.h"
#include "registers/gregister.h"
#include "registers/gstationParameter.h"
#include "screens/gimageDefinition.h"
#include "screens/gscreen.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gprogramDefinition.h"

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
    while (it.get(type))
        type->table.deleteAllEntries();
    ++tablesEmptied;
}

int32_t stationTablesEmptied() { return tablesEmptied.load(); }

// The station database. The tables come first so that they exist before the types that point
// at them; the types are built in the order of their block words' listing, each entered at the
// end of its bucket's chain.
jhashTypedTable<gimageDefinition> imageTable(20);
jhashTypedTable<gscreen> screenTable(20);
jhashTypedTable<gdriverDefinition> driverTable(100);
jhashTypedTable<gmaskDefinition> maskTable(100);
jhashTypedTable<gregister> gregisterTable(100);
jhashTypedTable<jserialPort> gportTable(32);
jhashTypedTable<gstationParameter> parameterTable(10);
jhashTypedTable<gprogramDefinition> programTable(100);
jhashTypedTable<gqlbusRequest> requestTable(10);
jhashTypedTable<gdriver> g2driverTable(20);

gdatabaseTableType imageType("IMAGE", imageTable);
gdatabaseTableType screenType("SCREEN", screenTable);
gdatabaseTableType driverType("DRIVER", driverTable);
gdatabaseTableType maskType("MASK", maskTable);
gdatabaseTableType bistateRegisterType("BISTATE_REG", gregisterTable);
gdatabaseTableType digitalRegisterType("DIGITAL_REG", gregisterTable);
gdatabaseTableType analogRegisterType("ANALOG_REG", gregisterTable);
gdatabaseTableType stringRegisterType("STRING_REG", gregisterTable);
gdatabaseTableType portType("PORT", gportTable);
gdatabaseTableType parameterType("PARAMETER", parameterTable);
gdatabaseTableType programType("PROGRAM", programTable);
gdatabaseTableType requestType("REQUEST", requestTable);
gdatabaseTableType g2driverType("G2DRIVER", g2driverTable);
