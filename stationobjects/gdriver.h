#pragma once
// A structured driver: a G2DRIVER block, shared by every structured device that names it.
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gtimeout.h"
#include "definition/g2command.h"
#include "definition/g2serialObject.h"
#include "definition/gdefinitionObject.h"
#include "definition/gparameterDeclaration.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gprogramDefinition.h"

// A named error code of the driver's replies.
class g2errorCode : public gobject {
public:
    int32_t kind = 0;  // 0 until bound, then 1 numerical, 2 text
};

class gdriver : public gdefinitionObject {
public:
    gparameterDeclarationList parameters{5};
    gtimeout delay;  // forever (-1) until DELAY
    int32_t retries = 0;
    jhashTypedTable<g2errorCode> errorCodes{5};
    jhashTypedTable<g2commandResponseTemplate> templates{10};
    jhashTypedTable<g2command> commands{20};
    jhashTypedTable<g2serialObject> dataObjects{50};
    jhashTypedTable<gdriverProgram> programs{10};

    gdatabaseTableType* getClass() const override;
};
