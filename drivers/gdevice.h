#pragma once
// A device that a PORT block declares: a named object on one serial port.
#include "base/gobject.h"

class jserialPort;

class gdevice : public gnamedObject {
public:
    // The port that declared the device; set by the port.
    jserialPort* port = nullptr;
};
