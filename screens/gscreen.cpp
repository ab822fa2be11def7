#include "screens/gscreen.h"

#include "definition/gdatabaseTableType.h"

gdatabaseTableType* gscreen::getClass() const { return &screenType; }
