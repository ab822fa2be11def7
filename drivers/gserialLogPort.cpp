/*
 * Puts the journal's log port on a serial device. openJournalPrinterPort installs a gserialLogPort
 * and then has openLogPort open it with the settings of the registry key.
 */
#include "drivers/gserialLogPort.h"

#include <memory>

#include "base/gregistryKey.h"

bool gserialLogPort::open(const gstr& devicePath, int32_t baudRate, int32_t dataBits, int32_t parity, int32_t stopBits,
                          int32_t flowControl)
{
    return device.open(devicePath, baudRate, dataBits, parity, stopBits, flowControl) == 1;
}

int32_t gserialLogPort::write(const char* bytes, int32_t count, int32_t timeLimitMs)
{
    const serialTransfer t = device.writeWithin(bytes, count, timeLimitMs);
    // Any end but failed returns the bytes taken, which may be fewer than count; -1 is kept for a
    // failed write.
    return t.end == serialEnd::failed ? -1 : t.count;
}

void gserialLogPort::close() { device.close(); }

int32_t openJournalPrinterPort()
{
    gregistryKey key(gstr("Settings\\LogPort"));
    if (key.readInt(gstr("Enable"), 0) == 0)
        return -1;
    plog::setLogPortDevice(std::make_unique<gserialLogPort>());
    openLogPort(key.readString(gstr("DevicePath"), gstr("/dev/ttyS0")), key.readInt(gstr("BaudRate"), 9600),
                key.readInt(gstr("DataBits"), 8), key.readInt(gstr("Parity"), 0), key.readInt(gstr("StopBits"), 1),
                key.readInt(gstr("FlowControl"), 0), key.readInt(gstr("LineTerm"), 1), key.readInt(gstr("LoadDelay"), 60000));
    return key.readInt(gstr("DummyInterval"), -1);
}
