#pragma once
// A driver command of a structured driver: it runs one command-response template of its driver
// with the values of that template's parameters, and may define named DATA blocks of command
// elements.
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gtimeout.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gparseObject.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

class gdriver;
class g2commandResponseTemplate;

// One DATA block of a command.
class g2commandData : public gobject, public gparseObject {
};

class g2command : public gobject, public gparseObject {
public:
    gdriver* owner = nullptr;
    gparameterDeclarationList parameters{5};
    g2commandResponseTemplate* commandTemplate = nullptr;  // not owned; null until CR_TEMPLATE
    gtimeout timeout;               // forever while not given
    int32_t bufferSize = 0;         // 0 while not given
    int32_t retries = 0;            // 0 while not given
    g2driverParameterValueHashtable templateValues{5};
    jhashTypedTable<g2commandData> dataBlocks{5};
};
