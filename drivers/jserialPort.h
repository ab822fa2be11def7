#pragma once
// A serial port of the station (a PORT block): its devices, its device and what its worker
// thread needs to be woken, held and told apart at run time.
#include <atomic>
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gsync.h"
#include "definition/gdefinitionObject.h"
#include "drivers/gserialDevice.h"
#include "drivers/gtextDevice.h"
#include "stationobjects/g2device.h"

class jserialPort : public gdefinitionObject, public gholdablePort {
public:
    // Port status codes shown by the port diagnostics.
    static constexpr int32_t statusClosed = 0;
    static constexpr int32_t statusReady = 1;
    static constexpr int32_t statusHeld = 6;

    jserialPort() = default;
    ~jserialPort() override = default;

    gdatabaseTableType* getClass() const override;

    // From any thread: wakes the worker out of its wait and out of a blocking read, and returns
    // once no read is blocked; with moreWork the worker loops again at once.
    void abort(int moreWork) override;
    void setRunState(int state) override { status = state; }

    // The DEVICE and G2DEVICE lines of the block.
    jhashTypedTable<gtextDevice> devices{10};
    jhashTypedTable<g2device> structuredDevices{10};

    gserialDevice device;
    // Reset while the worker blocks in a read for unsolicited data, set again after it.
    gevent idleEvent{false, false};
    // Wakes the worker out of its wait between turns.
    gevent wakeEvent{true, true};
    // Guards the device's open and close by the worker, moreWork, abort and the idle handshake.
    gmutex mutex;
    // Informational, read by the diagnostics' timer.
    std::atomic<int32_t> status{statusClosed};
    int32_t moreWork = 1;
};
