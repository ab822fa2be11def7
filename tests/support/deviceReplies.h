#pragma once
// A device's reply handed to a station as its port would hand it, for tests of what listens to
// a response: the response found by its port, device and name, and bytes applied to it.
#include <cstdint>
#include <string>

#include "drivers/gportTable.h"
#include "drivers/gdriverResponse.h"
#include "drivers/jserialPort.h"

inline gdriverResponse& response(const char* port, const char* device, const char* name)
{
    return *gportTable.findElement(gstr(port))->devices.findElement(gstr(device))->responses.findElement(gstr(name));
}

inline void reply(gdriverResponse& r, const std::string& bytes)
{
    r.applyToCommands(gstr(bytes.data(), static_cast<int32_t>(bytes.size())));
}
