#pragma once
// An operator mimic diagram of the station: a SCREEN block.
#include "definition/gdefinitionObject.h"

class gscreen : public gdefinitionObject {
public:
    gdatabaseTableType* getClass() const override;
};
