#pragma once
// A serial device for tests: the far end of a pseudo-terminal. The console's side opens
// devicePath() like any serial port (gserialDevice, a station's PORT); the simulator plays the
// device on its own thread.
//
// Three ways to drive it, which can be mixed:
// - A script, played in order: expect(bytes) waits for exactly these bytes to arrive next,
//   expectAny(n) takes the next n bytes whatever they are, expectUntil(bytes) takes everything up
//   to and including the next occurrence of bytes, answer(bytes) sends, pause(ms) waits.
//   waitForScript() waits until every step has been played; a byte that differs from an
//   expectation is recorded in faults() and ends the script.
// - Standing answers: respond(request, reply) sends reply every time request arrives (outside a
//   running script), like a device that answers every poll.
// - Direct use from the test: send(bytes) at once; waitForReceived/waitForText block until the
//   console has sent enough; received() and arrivals() give everything that came, with times.
//
// lineSettings() reads back the line settings the console's side applied (baud rate, stop bits,
// flow control). hangUp() makes the device vanish: the console's reads and
// writes fail from then on.
//
//     deviceSimulator device;
//     device.expect("PING\r").answer("PONG\r");
//     gserialDevice port;
//     port.open(device.devicePath().c_str(), 9600, 8, 0, 1, 0);
//     port.write(gstr("PING\r"));
//     ASSERT_TRUE(device.waitForScript(2000));
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the console's side set on the line. A pseudo-terminal always carries 8 data bits without
// parity, so those two cannot be read back here.
struct simulatedLine {
    int baudRate = 0; // 0 when the speed is not one of the standard rates
    int stopBits = 1;
    bool rtsCts = false;
    bool xonXoff = false; // output stopped by XOFF and input paced with XON/XOFF
    bool raw = false;     // no line editing, echo or translation
};

class deviceSimulator {
public:
    using clock = std::chrono::steady_clock;

    struct arrival {
        clock::time_point time;
        uint32_t tick; // the clock facade's tick count (a manual clock in tests that install one)
        std::string bytes;
    };

    // linkPath: when given, a symbolic link of that name points to the device (removed at the end),
    // so that a station file can name a fixed path.
    explicit deviceSimulator(const std::string& linkPath = std::string());
    ~deviceSimulator();
    deviceSimulator(const deviceSimulator&) = delete;
    deviceSimulator& operator=(const deviceSimulator&) = delete;

    // The path the console opens (the link path when one was given).
    const std::string& devicePath() const { return linkPath.empty() ? slavePath : linkPath; }
    // The pseudo-terminal itself, whatever link names it.
    const std::string& terminalPath() const { return slavePath; }

    // Script steps, played in order.
    deviceSimulator& expect(const std::string& bytes);
    deviceSimulator& expectAny(size_t count);
    deviceSimulator& expectUntil(const std::string& bytes);
    deviceSimulator& answer(const std::string& bytes);
    deviceSimulator& pause(int milliseconds);
    // True when every step was played within timeoutMs and none failed.
    bool waitForScript(int timeoutMs);
    // Expectations that failed, as readable texts; empty when all went as scripted.
    std::vector<std::string> faults() const;

    // Standing answer, tried in the order given, outside a running script. A request given
    // again gets the new reply (a device whose state changed).
    void respond(const std::string& request, const std::string& reply);

    void send(const std::string& bytes);
    bool waitForReceived(size_t count, int timeoutMs);
    // True once the bytes received so far contain text.
    bool waitForText(const std::string& text, int timeoutMs);
    std::string received() const;
    std::vector<arrival> arrivals() const;
    // Forgets what was received (scripts and standing answers go on with what comes next).
    void clearReceived();
    // Forgets what the standing answers and scripts took, keeping a request still on its way
    // (one typed key by key); of bytes that nothing takes, only the latest keptUnread stay.
    void forgetAnswered();
    static constexpr size_t keptUnread = 256;

    // The CPU time the simulator's own thread has used (100 ns units), so that a measurement of
    // the console's process can leave the device out.
    int64_t workerCpuTime() const { return workerCpu; }

    simulatedLine lineSettings() const;
    void hangUp();

    // XOFF, as a printer out of paper sends it: returns true once the console's side of the line
    // (with XON/XOFF on) holds its output, false when it did not within timeoutMs. Tried with a
    // byte written on the device's side of the line, which is taken from what was received
    // while it still goes through: the console's side writes nothing meanwhile.
    bool stopOutput(int timeoutMs = 10000);
    // Ctrl+S on the console's side as on a terminal of a shell: XON/XOFF turned on there, then
    // its output stopped. False when the terminal could not be set or did not stop.
    bool stopShellTerminal(int timeoutMs = 10000);
    // XON: the held output goes on.
    void resumeOutput() { send("\x11"); }

private:
    enum class stepKind { expect, expectAny, expectUntil, answer, pause };
    struct step {
        stepKind kind;
        std::string bytes;
        size_t count = 0;
        int milliseconds = 0;
    };

    void run();
    void addStep(step s);
    void wake();
    void sendNow(const std::string& bytes);
    // Plays what can be played now; returns how long to wait before trying again (-1: until input).
    int play(std::unique_lock<std::mutex>& lock);
    void stop();

    int master = -1;
    int slave = -1;
    int wakePipe[2] = {-1, -1};
    std::string slavePath;
    std::string linkPath;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::string input;   // everything received since the last clearReceived
    size_t consumed = 0; // bytes of input taken by scripts and standing answers
    std::vector<arrival> log;
    std::deque<step> script;
    bool pauseStarted = false;
    clock::time_point pauseEnd;
    std::vector<std::pair<std::string, std::string>> answers;
    std::vector<std::string> failures;
    std::string outgoing; // bytes waiting to be sent (the console may not read at once)
    bool stopping = false;
    bool hungUp = false;
    std::atomic<int64_t> workerCpu{0};
    std::thread worker;
};

// Points the symbolic link at target in one step (a link made beside it and renamed over it), as
// a device that comes back on another terminal moves its link while a port may look at it.
void pointLinkAt(const std::string& link, const std::string& target);

// Keeps a line of a device's terminal open while the device goes (opened before a port holds the
// line alone: only the super-user may open it then), so that the kernel keeps its
// number (the lowest free one is handed out next) until take() lets it go and at once makes
// devices on new pseudo-terminals until one has that number again, as another program takes the
// terminal of a device that went: that one is the last. The test program's terminals are its own
// (support/privateNetwork.h), so no other process takes the number meanwhile; take() is empty
// only when the test program itself holds it.
class heldTerminalNumber {
public:
    explicit heldTerminalNumber(const std::string& terminalPath);
    ~heldTerminalNumber();
    heldTerminalNumber(const heldTerminalNumber&) = delete;
    heldTerminalNumber& operator=(const heldTerminalNumber&) = delete;

    std::vector<std::unique_ptr<deviceSimulator>> take();

private:
    std::string terminal;
    int line = -1;
};
