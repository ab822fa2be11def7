#pragma once
// A register of the station: one of four classes (bistate, digital, analog, string) that share
// one table, so a name is one register whatever its class. The class is fixed by the first
// block word or reference that ties it.
#include "definition/gdefinitionObject.h"

class gregister : public gdefinitionObject {
public:
    // The block type of the register's class; null until the first setClass.
    gdatabaseTableType* registerClass = nullptr;

    // The first call fixes the class; later calls leave it.
    void setClass(gdatabaseTableType* type) override;
    gdatabaseTableType* getClass() const override { return registerClass; }
};
