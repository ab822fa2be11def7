/*
 * Adds a read-ahead buffer and a write time limit to a serial port. readByte refills the buffer
 * from the device; all three read methods empty it first, so bytes come out in the order received.
 * aheadStart and aheadEnd have no lock, so only the owning thread may read, open or close.
 * gframeList joins strings with pauses and sends them over such a device.
 */
#include "drivers/gserialDevice.h"

#include <algorithm>

#include "base/gstrBytes.h"
#include "drivers/jserialPort.h"
#include "platform/clock.h"
#include "platform/textcodec.h"

gserialDevice::~gserialDevice() { close(); }

int gserialDevice::open(const gstr& path, int32_t baudRate, int32_t dataBits, int32_t parity, int32_t stopBits,
                        int32_t flowControl)
{
    serialSettings s;
    s.baudRate = baudRate;
    s.dataBits = dataBits;
    s.parity = static_cast<serialParity>(parity);
    s.stopBits = stopBits;
    s.flowControl = static_cast<serialFlowControl>(flowControl);
    // Bytes left from an earlier device must not be read as the new one's.
    aheadStart = aheadEnd = 0;
    lastOpen = port.open(utf8Of(path), s);
    return lastOpen == serialOpenResult::opened ? 1 : 0;
}

bool gserialDevice::pathLeadsElsewhere(gstr& target) const
{
    std::string now;
    if (!port.pathLeadsElsewhere(now))
        return false;
    target = gstr(utf8ToCp1252(now).c_str());
    return true;
}

gstr gserialDevice::refusedTarget() const { return gstr(utf8ToCp1252(port.refusedTarget()).c_str()); }

void gserialDevice::close()
{
    port.close();
    aheadStart = aheadEnd = 0;
}

int32_t gserialDevice::takeAhead(void* buffer, int32_t maximum)
{
    const int32_t n = std::min(maximum, aheadEnd - aheadStart);
    if (n <= 0)
        return 0;
    std::copy(ahead + aheadStart, ahead + aheadStart + n, static_cast<unsigned char*>(buffer));
    aheadStart += n;
    return n;
}

void gserialDevice::discardInput()
{
    aheadStart = aheadEnd = 0;
    port.discardInput();
}

bool gserialDevice::write(const void* bytes, int32_t count)
{
    if (count <= 0)
        return isOpen();
    // Large enough for any count a gstr can hold without overflowing.
    int64_t limit = writeLimitConstant + int64_t(writeLimitPerByte) * count;
    // 10 bytes get 2100 ms. From 10,737,418 bytes on, the sum passes the int32_t maximum and is
    // held there.
    int32_t ms = limit > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(limit);
    serialTransfer t = port.write(bytes, count, ms);
    return t.end == serialEnd::complete && t.count == count;
}

int gserialDevice::readByte(unsigned char& byte, uint32_t timeoutMs)
{
    // To callers 0 means no limit, but readSome takes 0 as no wait (see readAvailable), so it is
    // translated here.
    int32_t wait =
        timeoutMs == 0 ? serialPort::noLimit : (timeoutMs > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(timeoutMs));
    if (takeAhead(&byte, 1) == 1) {
        lastRead = serialEnd::complete;
        return 1;
    }
    // Reached only with the buffer empty, so the refill may start at its first byte. A count of 0
    // or less leaves it empty, and the call returns 0.
    serialTransfer t = port.readSome(ahead, readAheadSize, wait);
    lastRead = t.end;
    aheadStart = 0;
    aheadEnd = std::max(t.count, 0);
    return takeAhead(&byte, 1);
}

int32_t gserialDevice::read(void* buffer, int32_t count)
{
    // Waits only for what the buffer could not supply: asked for 10 bytes with 4 ahead, it reads 6
    // more behind them.
    const int32_t taken = takeAhead(buffer, count);
    if (taken == count) {
        lastRead = serialEnd::complete;
        return taken;
    }
    serialTransfer t = port.readAll(static_cast<unsigned char*>(buffer) + taken, count - taken);
    lastRead = t.end;
    return taken + t.count;
}

int32_t gserialDevice::readAvailable(void* buffer, int32_t maximum)
{
    const int32_t taken = takeAhead(buffer, maximum);
    if (taken == maximum) {
        lastRead = serialEnd::complete;
        return taken;
    }
    serialTransfer t = port.readSome(static_cast<unsigned char*>(buffer) + taken, maximum - taken, 0);
    lastRead = t.end;
    return taken + t.count;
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
    // An entry that already has a pause is closed, so more text needs a new one. Joining (B, 50
    // ms), (C, none) to (A, none) gives (AB, 50 ms), (C, none).
    if (strings.empty() || delays.back() != noPause)
        add(gstr(""), noPause);
    for (size_t i = 0; i < other.strings.size(); ++i) {
        if (!other.strings[i].isNull())
            strings.back().append(other.strings[i]);
        if (other.delays[i] != noPause) {
            delays.back() = other.delays[i];
            // No empty entry is left behind a final pause.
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
