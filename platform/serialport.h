#pragma once
// A serial device opened by path (/dev/ttyS0, /dev/ttyUSB0, a pseudo-terminal) through termios.
// Raw bytes both ways; reads wait with poll() and another thread can end a read that is waiting.
//
// Threads: one thread, the owner, opens, closes, reads and writes. Any other thread may call
// isOpen (the descriptor is atomic: it sees the port open or closed, never a torn value),
// abortRead and abortReads (the abort pipe and the reading and abort flags are guarded by
// readState, which open and close also take to change the pipe). Nothing else is safe outside
// the owner.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The numbers are the codes that the settings store and the journal printer's interface carry;
// a code that names none of these keeps the device's own setting.
enum class serialParity : int32_t {
    none = 0,
    even = 1,
    odd = 2,
};
enum class serialFlowControl : int32_t {
    none = 0,
    rtsCts = 1,
    xonXoff = 2,
    dtrDsr = 3,
};

constexpr bool isFlowControlMode(serialFlowControl f)
{
    return f == serialFlowControl::none || f == serialFlowControl::rtsCts || f == serialFlowControl::xonXoff ||
           f == serialFlowControl::dtrDsr;
}

struct serialSettings {
    int32_t baudRate = 9600;
    int32_t dataBits = 8;
    serialParity parity = serialParity::none;
    int32_t stopBits = 1;    // 1 or 2; any other value keeps the device's stop bits
    serialFlowControl flowControl = serialFlowControl::none;
};

enum class serialOpenResult {
    opened,
    notFound,     // no such device
    accessDenied, // no permission
    busy,         // another program (or another port of ours) holds it
    notSerial,    // not a terminal device
    badSettings,  // the device refused the baud rate, data bits or other settings
    failed,       // any other failure
};

// How a read or write ended.
enum class serialEnd {
    complete, // everything asked for was read or written (a read that may return early: some bytes)
    timedOut, // the time limit passed first
    aborted,  // abortRead ended it
    failed,   // the device failed (unplugged, hung up) or the port is not open
};

// True when the rate is one the line can be set to (the one table of rates the device takes).
bool isSerialBaudRate(int32_t rate);

// The device paths of the computer's serial ports: the hardware serial lines the kernel lists
// under /sys/class/tty (a legacy UART slot that no chip answers is left out), each under /dev,
// sorted by name.
std::vector<std::string> listSerialDevices();

struct serialTransfer {
    int32_t count = 0; // bytes read or written
    serialEnd end = serialEnd::failed;
};

class serialPort {
public:
    // A read or write time limit that never passes.
    static constexpr int32_t noLimit = -1;

    serialPort() = default;
    ~serialPort();
    serialPort(const serialPort&) = delete;
    serialPort& operator=(const serialPort&) = delete;

    // Opens the device for reading and writing, not shared with other programs, in raw mode with
    // the given line settings. An open port is closed first.
    serialOpenResult open(const std::string& path, const serialSettings& settings);
    void close();
    // Any thread.
    bool isOpen() const { return fd.load(std::memory_order_acquire) >= 0; }

    // Writes every byte, waiting for the device to take them for at most timeLimitMs in all.
    serialTransfer write(const void* bytes, int32_t count, int32_t timeLimitMs);

    // Waits up to timeoutMs (noLimit: no limit, 0: no wait) for input, then returns what is
    // waiting, up to maximum bytes.
    serialTransfer readSome(void* buffer, int32_t maximum, int32_t timeoutMs);
    // Returns when count bytes have arrived, the read was aborted or the device failed; the
    // bytes read before an abort or failure are in the buffer and counted.
    serialTransfer readAll(void* buffer, int32_t count);

    // Ends a read that is waiting in another thread; true when a read was waiting. A read that
    // starts afterwards is not affected, so a caller that races the start of a read repeats.
    // Any thread.
    bool abortRead();
    // Ends the read that is waiting and every read that starts until the owner calls clearAbort:
    // an abort that comes just before a read starts is not lost, so the caller never repeats it.
    // Bytes already waiting are still read. Any thread.
    void abortReads();
    // Reads wait again after abortReads. The owner's.
    void clearAbort();
    // Drops every byte received and not yet read.
    void discardInput();

    // A readable description of an open failure, for messages and test output.
    static const char* describe(serialOpenResult result);

private:
    serialTransfer transfer(void* buffer, int32_t count, int32_t timeoutMs, bool whole);
    void drainAbort();

    // Written by the owner only; read by any thread.
    std::atomic<int> fd{-1};
    // Owner's; changed under readState, read by other threads under readState.
    int abortPipe[2] = {-1, -1};
    std::mutex readState;
    bool reading = false; // under readState
    bool abortHeld = false; // under readState: abortReads until clearAbort
};
