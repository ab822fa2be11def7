#pragma once
// The parameter values given to a driver object or command.
#include "scriptlib/gtypedValue.h"

class g2driverParameterValueHashtable : public gtypedValueTable {
public:
    explicit g2driverParameterValueHashtable(int32_t bucketCount = 5) : gtypedValueTable(bucketCount) {}
};
