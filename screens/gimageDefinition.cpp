#include "screens/gimageDefinition.h"

#include "definition/gdatabaseTableType.h"

gdatabaseTableType* gimageDefinition::getClass() const { return &imageType; }
