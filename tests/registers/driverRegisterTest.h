#pragma once
// The register tests whose sources follow the data objects of a G2DRIVER DRV, run by device
// P1/D1: each test defines the objects it needs.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "stationobjects/g2serialObject.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "registerFixture.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"

class driverRegisterTest : public registerTest {
protected:
    using line = std::pair<int32_t, const char*>;

    driverRegisterTest()
    {
        driver = g2driverTable.defineElement(gstr("DRV"), undefinedReferenceCount);
        driver->defined = 1;
    }
    // Data object `name` of DRV, of the type given, fed the lines (each accepted).
    void object(const char* name, const char* type, std::initializer_list<line> lines = {})
    {
        g2serialObject* o = driver->dataObjects.defineElement(gstr(name), undefinedReferenceCount);
        o->parseType(type);
        o->setOwner(driver);
        for (const line& l : lines)
            EXPECT_EQ(setter::accepted, o->setAttribute(l.first, gstr(l.second)));
        o->setDefaults();
    }
    static g2device& device()
    {
        return *gportTable.crossReferenceElement(gstr("P1"), undefinedReferenceCount)->getG2Device(gstr("D1"));
    }

    gdriver* driver = nullptr;
};
