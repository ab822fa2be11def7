#pragma once
// A CR_TEMPLATE of a structured driver: one exchange with a device, described once; the
// driver's commands name it and supply its parameter values.
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gtimeout.h"
#include "definition/gmessageElementList.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gparseObject.h"

class gdriver;

class g2commandResponseTemplate : public gobject, public gparseObject {
public:
    gdriver* owner = nullptr;
    gparameterDeclarationList parameters{5};
    gtimeout delay;          // forever (-1) until DELAY
    int32_t bufferSize = 0;  // 0 until BUFFER_SIZE
    jhashTypedTable<g2sendDataEntry> sendDataEntries{5};
    gmessageElementList responseElements{this, 0};
    gmessageElementList errorElements{this, 1};
    jhashTypedTable<g2dataEntry> dataEntries{5};
};
