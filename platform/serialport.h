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
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct stat;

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
    int32_t stopBits = 1; // 1 or 2; any other value keeps the device's stop bits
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
    // The link the port last opened through, left as it was, now names a pseudo-terminal made
    // since: the device's terminal went, and another program took its number. Not opened.
    anotherTerminal,
};

// How a read or write ended.
enum class serialEnd {
    complete, // everything asked for was read or written (a read that may return early: some bytes)
    timedOut, // the time limit passed first
    aborted,  // abortRead ended it
    failed,   // the device failed (unplugged, hung up) or the port is not open
};

// The modem lines, as the kernel's modem-line interface numbers them (TIOCM_DTR...).
namespace serialLine {
constexpr uint32_t dtr = 0x002;
constexpr uint32_t rts = 0x004;
constexpr uint32_t cts = 0x020;
constexpr uint32_t dsr = 0x100;
}

enum class modemWait {
    changed,     // a line of those waited for changed
    woken,       // wake ended the wait
    unsupported, // the device cannot wait for its lines; answered at once
};

// A device's modem lines. The port holds the output lines for its flow control and, for
// DTR/DSR, watches DSR on a thread of its own while the owner reads and writes: read and set
// may be called from both at once.
class serialModemLines {
public:
    virtual ~serialModemLines() = default;
    // The states of the lines (serialLine bits); false when the device has no modem lines
    // (a pseudo-terminal, some adapters) or they cannot be read.
    virtual bool read(uint32_t& lines) = 0;
    virtual void set(uint32_t line, bool on) = 0;
    // Waits until a line of mask changes. A wake that comes before the wait ends the next one.
    virtual modemWait waitForChange(uint32_t mask) = 0;
    // Ends the wait; any thread.
    virtual void wake() = 0;
};
// The kernel's modem-line interface on an open descriptor (TIOCMGET, TIOCMBIS and TIOCMBIC,
// TIOCMIWAIT; a wake interrupts the wait with a signal of the port's own).
std::unique_ptr<serialModemLines> kernelModemLines(int fd);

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

// Flow control. XON/XOFF and RTS/CTS are the kernel's: for RTS/CTS the driver holds output
// while CTS is low, within a character, which a program looking at CTS between its writes could
// not do (what it already handed to the driver and the UART's FIFO would go out whatever CTS
// did); RTS is raised at the open and the kernel lowers it only while the console's input
// buffer is full, which a console that reads all the time never lets happen. DTR/DSR has no
// form in the kernel, so the port paces it itself: DTR is held on, a write waits for DSR within
// its time limit (and again whenever DSR drops between the pieces the device takes), and the
// bytes received while DSR is low are dropped. A device without modem lines has no DSR to wait
// for and carries its bytes unpaced.
class serialPort {
public:
    // A read or write time limit that never passes.
    static constexpr int32_t noLimit = -1;
    using modemLinesMaker = std::function<std::unique_ptr<serialModemLines>(int fd)>;

    serialPort() = default;
    ~serialPort();
    serialPort(const serialPort&) = delete;
    serialPort& operator=(const serialPort&) = delete;

    // Opens the device for reading and writing, not shared with other programs, in raw mode with
    // the given line settings. An open port is closed first.
    // A pseudo-terminal that the port opened through a symbolic link is remembered after the
    // close: a pseudo-terminal never comes back once its far end went, and its number goes to
    // the next program that asks for one. So while that link stays as it was (the same link, not
    // made again), a terminal it names that is not the one remembered (its node gone when the
    // port closed, another device number, or a node made since) is another program's:
    // anotherTerminal, and nothing touches it (a stat before the open, and one after it for a
    // terminal made in between). A link made again (a device that came back on a terminal of its
    // own) and every other device open as usual.
    serialOpenResult open(const std::string& path, const serialSettings& settings);
    // After anotherTerminal: where the path led (the terminal refused).
    const std::string& refusedTarget() const { return refused; }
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

    // Whether the path the open port was opened by now names another device than the one it
    // holds: a link moved while the port held the old device (a pseudo-terminal made anew, an
    // adapter plugged in again under /dev/serial/by-id), whose number another program may have
    // taken since. target: where the path leads now (set when true). A path that names no
    // device now names no other one: the open line stays. One stat, and a realpath when moved.
    // The owner's, while open.
    bool pathLeadsElsewhere(std::string& target) const;

    // A readable description of an open failure, for messages and test output.
    static const char* describe(serialOpenResult result);

    // How the next opens reach the device's modem lines (null: the kernel's); tests stand in
    // the lines a pseudo-terminal lacks. The owner's, while closed.
    void setModemLinesMaker(modemLinesMaker maker) { makeModemLines = std::move(maker); }
    // Whether the open port paces its bytes by DSR, and its lines as they are now. Any thread
    // while the port is open.
    bool pacedByDsr(uint32_t& lastSeen);

private:
    serialTransfer transfer(void* buffer, int32_t count, int32_t timeoutMs, bool whole);
    // Keeps what the open reached through path when that is a pseudo-terminal behind a link.
    void rememberTerminal(const std::string& path, const struct stat& opened);
    void drainAbort();
    void startDsrWatch();
    void stopDsrWatch();
    void watchDsr();
    // Waits until DSR is up (true) or the deadline passed; noLimit waits without end.
    bool waitForDsr(int32_t timeLimitMs, std::chrono::steady_clock::time_point deadline);
    bool dsrUp();
    // Reads the lines, publishes them and answers them.
    uint32_t lookAtLines();

    // Written by the owner only; read by any thread.
    std::atomic<int> fd{-1};
    // The owner's: the path given to the open and the device it led to then (st_rdev).
    std::string openedPath;
    uint64_t openedDevice = 0;
    // The owner's: the pseudo-terminal last opened through a link, kept after the close.
    struct linkedTerminal {
        bool known = false;
        std::string path;              // the link's own path, as given to the open
        uint64_t linkFile[2] = {0, 0}; // the link's file system and inode
        int64_t linkChanged = 0;       // the link's change time (ns): a link made again differs
        uint64_t device = 0;           // st_rdev of the terminal
        int64_t terminalChanged = 0;   // the terminal node's change time (ns): when it was made
        std::string terminal;          // the terminal's own path (/dev/pts/3)
        // Its node was gone when the port closed: its far end had closed, and whatever terminal
        // takes its number next is another.
        bool gone = false;
    };
    linkedTerminal lastTerminal;
    std::string refused;
    // Owner's; changed under readState, read by other threads under readState.
    int abortPipe[2] = {-1, -1};
    std::mutex readState;
    bool reading = false;   // under readState
    bool abortHeld = false; // under readState: abortReads until clearAbort

    // DTR/DSR: the lines, made at the open and gone at the close; the watch thread publishes
    // what it sees under dsrState, and the owner's writes wait on dsrChanged.
    modemLinesMaker makeModemLines;
    std::unique_ptr<serialModemLines> modem;
    std::thread dsrWatch;
    mutable std::mutex dsrState;
    std::condition_variable dsrChanged;
    bool dsrPaced = false;      // under dsrState
    uint32_t watchedLines = 0;  // under dsrState
    bool watchStopping = false; // under dsrState
    bool watchEnded = false;    // under dsrState
};
