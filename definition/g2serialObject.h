#pragma once
// A data object of a structured driver: a typed value with one value per combination of its
// parameters, fed by its SOURCE.
#include <cstdint>

#include "base/garray.h"
#include "base/gobject.h"
#include "base/gstr.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gparseObject.h"

class gdriver;

class g2serialObject : public gobject, public gparseObject {
public:
    gdriver* owner = nullptr;  // the driver that last looked the object up
    gparameterDeclarationList parameters{5};
    int32_t valueType = 0;  // 0 until OBJECT, then 1 bistate, 2 digital, 3 analog, 4 string
    int32_t internal = -1;  // -1 not given, -2 refused, 0 NO, 1 YES
    gindexedPtrArray<gstr> valueNames;  // VALUE_NAME, by value number
    int32_t elements = 0;   // analog history length; 0 until given
};
