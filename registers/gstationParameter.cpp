#include "registers/gstationParameter.h"

#include "definition/gdatabaseTableType.h"

gdatabaseTableType* gstationParameter::getClass() const { return &parameterType; }
