#pragma once
// The serial-bus device service: one gqlbusPort for every serial port of the computer, made at
// start-up, and what the station's open and close tell it.
//
// The bus mutex guards the station-active flag and the answer to a station's request: the
// station close takes it, so a request is answered wholly before the station goes, or finds it
// gone ("OPC"). The reply is written after it, by the port's own thread: a master that stops
// reading holds its own port alone.
#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "base/gthread.h"

class gqlbusPort;

// Start-up: a port per serial port (enumerateSerialPorts), in that order; then every port whose
// own key says "Open" 1 with usable settings is opened, without writing the settings back.
// A list made before is closed and replaced.
void setUpBusPorts();
// Exit: ends every port's thread, waits for them all, closes the devices and deletes the ports.
// Nothing is written to the settings.
void closeAllBusPorts();
// Station open: ports on a device of one of the station's PORTs (letter case aside) are marked
// used by the station; the station becomes active for the bus.
void markBusPortsUsedByStation();
// Station close: the station is no longer active for the bus, and no port is used by it.
void releaseBusPortsFromStation();

// The ports, in the order of the serial port list (user-interface thread).
const std::vector<gqlbusPort*>& busPorts();
gqlbusPort* findBusPort(const gstr& name);

gmutex& busMutex();
// Under the bus mutex.
bool busStationActive();
// Running bus port threads.
gthreadSynchCounter& busPortThreads();
