#pragma once
// A device that a PORT block declares (a DEVICE or a G2DEVICE line): a named object on one
// serial port, with its own keyword block.
#include <cstdint>

#include "base/gobject.h"
#include "definition/gdefinitionObject.h"

class jserialPort;

class gdevice : public gobject, public gtitledObject {
public:
    gdevice() : gtitledObject(defined) {}

    // The port that declared the device; set by the port.
    jserialPort* port = nullptr;
    int32_t enabled = 1;
};
