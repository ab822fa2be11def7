#include "drivers/gserialDevice.h"

#include <algorithm>

#include "drivers/jserialPort.h"
#include "platform/clock.h"
#include "platform/textcodec.h"

gserialDevice::~gserialDevice()
{
    close();
}

int gserialDevice::open(const gstr& path, int32_t baudRate, int32_t dataBits, int32_t parity, int32_t stopBits,
                        int32_t flowControl)
{
    serialSettings s;
    s.baudRate = baudRate;
    s.dataBits = dataBits;
    s.parity = parity;
    s.stopBits = stopBits;
    s.flowControl = flowControl;
    lastOpen = port.open(cp1252ToUtf8(std::string_view(path.c_str(), static_cast<size_t>(path.length))), s);
    return lastOpen == serialOpenResult::opened ? 1 : 0;
}

void gserialDevice::close()
{
    port.close();
}

bool gserialDevice::write(const void* bytes, int32_t count)
{
    if (count <= 0)
        return isOpen();
    // Large enough for any count a gstr can hold without overflowing.
    int64_t limit = writeLimitConstant + int64_t(writeLimitPerByte) * count;
    int32_t ms = limit > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(limit);
    serialTransfer t = port.write(bytes, count, ms);
    return t.end == serialEnd::complete && t.count == count;
}

int gserialDevice::readByte(unsigned char& byte, uint32_t timeoutMs)
{
    int32_t wait = timeoutMs == 0 ? serialPort::noLimit
                                  : (timeoutMs > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(timeoutMs));
    serialTransfer t = port.readSome(&byte, 1, wait);
    lastRead = t.end;
    return t.count == 1 ? 1 : 0;
}

int32_t gserialDevice::read(void* buffer, int32_t count)
{
    serialTransfer t = port.readAll(buffer, count);
    lastRead = t.end;
    return t.count;
}

int32_t gserialDevice::readAvailable(void* buffer, int32_t maximum)
{
    serialTransfer t = port.readSome(buffer, maximum, 0);
    lastRead = t.end;
    return t.count;
}

void gframeList::add(const gstr& bytes, int32_t delay)
{
    strings.push_back(bytes);
    delays.push_back(delay);
}

void gframeList::clear()
{
    strings.clear();
    delays.clear();
}

void gframeList::append(const gframeList& other)
{
    if (strings.empty() || delays.back() != noPause)
        add(gstr(""), noPause);
    for (size_t i = 0; i < other.strings.size(); ++i) {
        if (!other.strings[i].isNull())
            strings.back().append(other.strings[i]);
        if (other.delays[i] != noPause) {
            delays.back() = other.delays[i];
            if (i + 1 < other.strings.size())
                add(gstr(""), noPause);
        }
    }
}

frameWrite gframeList::writeTo(jserialPort& port) const
{
    for (size_t i = 0; i < strings.size(); ++i) {
        if (strings[i].length != 0 && !port.device.write(strings[i]))
            return frameWrite::failed;
        if (delays[i] != noPause && !port.pauseUntil(getTickCount() + static_cast<uint32_t>(std::max(delays[i], 0))))
            return frameWrite::aborted;
    }
    return frameWrite::written;
}
