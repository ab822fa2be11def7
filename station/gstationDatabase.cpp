#include "station/gstationDatabase.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gqlbusRequest.h"
#include "drivers/jserialPort.h"
#include "registers/gregister.h"
#include "registers/gstationParameter.h"
#include "screens/gimageDefinition.h"
#include "screens/gscreen.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gprogramDefinition.h"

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
