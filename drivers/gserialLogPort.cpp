#include "drivers/gserialLogPort.h"

bool gserialLogPort::open(const gstr& devicePath, int32_t baudRate, int32_t dataBits, int32_t parity,
                          int32_t stopBits, int32_t flowControl)
{
    return device.open(devicePath, baudRate, dataBits, parity, stopBits, flowControl) == 1;
}

bool gserialLogPort::write(const char* bytes, int32_t count)
{
    return device.write(bytes, count);
}

void gserialLogPort::close()
{
    device.close();
}
