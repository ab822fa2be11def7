#include "definition/gqlbusRequest.h"

#include "definition/gdatabaseTableType.h"

gdatabaseTableType* gqlbusRequest::getClass() const { return &requestType; }
