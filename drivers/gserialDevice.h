#pragma once
// The program's handle on one open serial device, and the frame lists that port requests send.
// Writes are limited to 100 ms plus 200 ms per byte and report whether every byte went out.
// Reads take what the device holds, up to 64 bytes, in one system call and hand it out byte by
// byte: a reply costs one call per burst rather than one per byte.
// The port thread owns it; other threads only call isOpen, abortRead and abortReads.
#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "platform/serialport.h"

class jserialPort;

class gserialDevice {
public:
    // Write time limit: a constant part and a part per byte, in milliseconds.
    static constexpr int32_t writeLimitConstant = 100;
    static constexpr int32_t writeLimitPerByte = 200;

    gserialDevice() = default;
    virtual ~gserialDevice();
    gserialDevice(const gserialDevice&) = delete;
    gserialDevice& operator=(const gserialDevice&) = delete;

    // path: a device path (Windows-1252 bytes, like every text of the system). Parity and flow
    // control are the codes of serialParity and serialFlowControl; stop bits 1 or 2; other
    // parity, stop-bit and flow-control values keep the device's own. 1 opened, 0 not.
    int open(const gstr& path, int32_t baudRate, int32_t dataBits, int32_t parity, int32_t stopBits, int32_t flowControl);
    void close();
    // Any thread.
    bool isOpen() const { return port.isOpen(); }
    // Why the last open failed (opened after a successful one).
    serialOpenResult openResult() const { return lastOpen; }
    // After serialOpenResult::anotherTerminal: the terminal that the port's link names now.
    gstr refusedTarget() const;
    // The path it was opened by now names another device (a link moved while it held the old
    // one): target is where the path leads now. serialPort::pathLeadsElsewhere; the owner's.
    bool pathLeadsElsewhere(gstr& target) const;

    // True when every byte was taken by the device within the write time limit.
    bool write(const void* bytes, int32_t count);
    bool write(const gstr& bytes) { return write(bytes.data, bytes.length); }
    // What the device takes within timeLimitMs, whatever the count: the bytes taken and how the
    // write ended.
    serialTransfer writeWithin(const void* bytes, int32_t count, int32_t timeLimitMs)
    {
        return port.write(bytes, count, timeLimitMs);
    }

    // One byte within timeoutMs; 0 waits until a byte arrives or the read is aborted.
    // 1 when a byte was read, else 0.
    int readByte(unsigned char& byte, uint32_t timeoutMs);
    // Waits without limit for count bytes; returns the bytes read, fewer when the read was aborted
    // or the device failed.
    int32_t read(void* buffer, int32_t count);
    // How the last read ended: an abort, or a device that failed (hung up, unplugged).
    serialEnd lastReadEnd() const { return lastRead; }
    // The bytes already received, up to maximum, at once (0 when none).
    int32_t readAvailable(void* buffer, int32_t maximum);
    // Ends a read that blocks in the owner's thread; any thread may call it. True when a read was
    // waiting; a caller racing the start of a read repeats until the read has returned.
    bool abortRead() { return port.abortRead(); }
    // Ends the waiting read and every later one until clearAbort (the owner's); any thread.
    void abortReads() { port.abortReads(); }
    void clearAbort() { port.clearAbort(); }
    void discardInput();

private:
    static constexpr int32_t readAheadSize = 64;
    // Bytes read from the device and not yet handed out.
    int32_t takeAhead(void* buffer, int32_t maximum);

    serialPort port;
    unsigned char ahead[readAheadSize] = {};
    int32_t aheadStart = 0;
    int32_t aheadEnd = 0;
    serialOpenResult lastOpen = serialOpenResult::failed;
    serialEnd lastRead = serialEnd::complete;
};

enum class frameWrite {
    written,
    failed,  // a write was short or failed: the rest was not sent
    aborted, // an abort of the port ended a pause: the rest was not sent
};

// Byte strings, each followed by a pause in milliseconds (noPause: none).
class gframeList {
public:
    static constexpr int32_t noPause = -1;

    std::vector<gstr> strings;
    std::vector<int32_t> delays;

    int32_t count() const { return static_cast<int32_t>(strings.size()); }
    void add(const gstr& bytes, int32_t delay = noPause);
    void clear();
    // Joins another list; strings with no pause between them become one string.
    void append(const gframeList& other);
    // Writes the non-empty strings to the port's device in order and pauses after each entry
    // that has a pause. The pauses run on the clock facade and end early on an abort of the port.
    frameWrite writeTo(jserialPort& port) const;
};
