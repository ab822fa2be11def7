#pragma once
// A serial port of the station (a PORT block): its line settings, its devices, its polling
// chain, and everything its worker thread (the port thread) needs at run time.
//
// The port thread owns the device: it opens it (retrying every 250 ms), runs the polling chain
// one chain of requests at a time, or on a WAIT_FOR_DATA port listens for unsolicited messages.
// It never changes the model itself: replies go to the request-queue thread as requests.
//
// Every wait of the thread ends early on abort(0) (station close, a port hold, a close on
// request): send spacing, frame pauses, the wait for a previous reply, a suspended port, a
// blocking read and the gaps within an unsolicited message. abort(1) only wakes the thread
// between turns, to look for new work. An abort(0) stays in force until the thread's next turn
// (on the device's reads, until the thread leaves its reading of unsolicited data, so that a
// holder reads freely), and a wait that starts after it ends at once: abort sets it once and
// never repeats it.
// Timed waits sleep their whole length on the clock facade (a clock moved by hand is looked at
// as often as it asks).
//
// Recovery: a device that fails under a read or a write is closed, and the thread tries to open
// it again every reopenInterval until it opens. Meanwhile the polling chain goes on, one chain
// per attempt, each exchange failing at once, so that devices count failures against their
// TOLERANCE as with a device that stopped answering. A device that stops answering is looked
// for where its path leads, once per turn in which a reply did not come in time: when the path
// (a link) now names another device, the port closes the one it holds, which may be another
// program's terminal by now, and the thread reopens it through the path at its next attempt.
// A pseudo-terminal opened through a link is never reopened through that link once the link,
// left as it was, names another terminal (its number taken by another program after the device
// went: serialPort::open): journaled once, the port stays in fault and polling fails as above,
// until the link is made again (the device back on a terminal of its own).
//
// Threads: what the station file set is fixed before the thread starts. The port thread owns
// `device` (other threads only call abort and isDeviceOpen), the requests of its chains and the
// receive buffer. The run-time state is private: the exchanges reach it through the operations
// below, other threads through abort, the request setters and snapshot().
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gdatabaseTable.h"
#include "base/glockOrder.h"
#include "base/gsync.h"
#include "base/gyesNo.h"
#include "base/plogKind.h"
#include "drivers/gexchangeOutcome.h"
#include "drivers/gportReceiver.h"
#include "drivers/gportTimeoutListener.h"
#include "drivers/gserialDevice.h"
#include "drivers/gtextDevice.h"
#include "drivers/jport.h"
#include "stationobjects/g2device.h"
#include "stationobjects/gargumentList.h"
#include "stationobjects/gcommandList.h"

class g2portRequest;

class jserialPort : public jport, public gholdablePort {
public:
    // Port status codes, shown by the port diagnostics.
    static constexpr int32_t statusClosed = 0;
    static constexpr int32_t statusReady = 1;
    static constexpr int32_t statusDisabledCommand = 2;
    static constexpr int32_t statusSendDelay = 3;
    static constexpr int32_t statusAwaitingReply = 4;
    static constexpr int32_t statusSuspended = 5;
    static constexpr int32_t statusHeld = 6;
    static constexpr int32_t statusAwaitingBuffer = 7;
    static constexpr int32_t statusReceiving = 8;
    static constexpr int32_t statusSendingCommand = 9;
    static constexpr int32_t statusSendingReply = 10;

    // Line terminators.
    static constexpr int32_t lineTermCR = 1;
    static constexpr int32_t lineTermLF = 2;
    static constexpr int32_t lineTermCRLF = 3;

    // Spacing and retry times of the thread, in milliseconds.
    static constexpr uint32_t reopenInterval = 250;
    static constexpr int32_t slowPollingSpacing = 10;
    // Receive buffer of a WAIT_FOR_DATA port whose devices announced no size.
    static constexpr int32_t defaultReceiveBufferSize = 256;

    jserialPort() = default;
    ~jserialPort() override;

    gdatabaseTableType* getClass() const override;
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;

    // After the station file is read: prepares the polling chain's requests and the receive
    // buffer. 1, or 0 when a device cannot be prepared.
    int prepare();
    // The device of that name on this port, made (not yet defined) when missing.
    gtextDevice* getDevice(const gstr& deviceName);
    g2device* getG2Device(const gstr& deviceName);
    // A device's messages announce the longest gap between their bytes and the buffer they need:
    // the port keeps the largest of each.
    void noteMessageNeeds(int32_t byteTimeoutMs, int32_t bufferSize);
    // Turns the CR that script sends end a text with into the port's line terminator.
    void applyLineTerm(gstr& text) const;

    // The thread's operations.
    void run();
    int open(int first, int announce);
    void waitForData();
    void abort(int moreWork) override;
    void setRunState(int state) override { status = state; }
    // The holder's thread now exchanges on the port: the abort of the check point is spent.
    void holdTaken() override;
    // The holder's task was told to end: its waits and its reads on the port end at once. The
    // thread clears both when it goes on.
    void holderStopped() override;
    // The earliest next transmission: now plus the larger of ms and DELAY (at least 10 ms with
    // slow polling). Returns it.
    uint32_t setNextSendTime(int32_t ms);
    // False when an abort ended the wait.
    bool waitForSendTime();
    // The reply readers set the deadline before they read.
    void setReplyDeadline(uint32_t tick) { replyDeadline = tick; }
    // One byte before replyDeadline: 0 at once when it has passed.
    int readUntilDeadline(unsigned char& byte);
    // The last readUntilDeadline that gave no byte was ended by an abort of the device's reads
    // (a holder told to end), not by the deadline or a failure: no reply, but no time-out either.
    bool replyReadAborted() const { return replyAborted; }
    // Until the tick deadline; false when an abort ended the pause first.
    bool pauseUntil(uint32_t deadline);
    // Waits for the event; false when an abort came first.
    bool waitUnlessAborted(gevent& event);
    // A command waits while the operator has suspended the port; false when an abort came first.
    // Each suspension holds polling (pollingHeld) once: as it begins while the thread runs,
    // else at the first wait that finds the way closed.
    bool waitUntilResumed();
    // Polling is held for a while (a terminal has the device, the operator suspended the port):
    // the values that the polled responses gave stop being current, and their registers show
    // it until the next replies. Runs on the request-queue thread after the replies queued so
    // far.
    void pollingHeld();
    // The status word that the diagnostics show (statusClosed...); informational.
    void setStatus(int32_t code) { status = code; }
    void reportRequestStart(const g2portRequest& request, int32_t sequence);
    void reportRequestEnd(const g2portRequest& request, int32_t sequence, exchangeOutcome outcome);
    // The device failed under a write or a read: the port is closed and its thread reopens it
    // every reopenInterval. A failure series runs from the fault until an exchange goes through
    // again: its fault is journaled once, and so is the first reopening within it.
    void reportDeviceFault();
    void reportDeviceWorks() { faultState = faultSeries::none; }
    // Any thread: whether the device is open now.
    bool isDeviceOpen() const { return device.isOpen(); }
    void notifyTimeoutListeners(int32_t flag);
    // On the request-queue thread: CPU time (100 ns units) that a reply of this port used.
    void addReplyCpuTime(int64_t time) { replyCpuTime += time; }

    // The waiting side of a turn, for the thread (and for tests that stand in for it).
    // Consumes a pending wake-up: true when there was one.
    bool takeWakeUp() { return wakeEvent.wait(gtimeout(0)); }
    // The turn has no work left: moreWork stays clear until abort(1) or an exchange sets it.
    void clearMoreWork();
    // Blocks for one byte of unsolicited data until it comes (1) or an abort or a failure ends
    // the read (0); -1 at once, without reading, when a wake-up is pending (it is consumed).
    int listenForByte(unsigned char& byte);

    // Requests of other threads, seen by the thread at its next turn (abort wakes it).
    // Station close: the thread ends.
    void setStopRequested(bool on) { stopRequested = on ? 1 : 0; }
    // The diagnostics' switch: the thread closes the device and keeps it closed.
    void setCloseRequested(bool on) { closeRequested = on ? 1 : 0; }
    // SUSPEND and RESUME: the thread neither runs chains nor listens on the device.
    void setSuspendedByScript(bool on) { suspendedByScript = on ? 1 : 0; }

    // The run-time state at one moment, for the diagnostics and tests; each field is read on
    // its own (the thread may move on between two of them).
    struct runTimeState {
        int32_t status = statusClosed;
        int32_t moreWork = 0;
        int32_t suspendedByScript = 0;
        int32_t closeRequested = 0;
        int32_t stopRequested = 0;
        uint32_t nextSendTime = 0;
        uint32_t replyDeadline = 0;
        // The tick at which the timed wait in progress ends; -1 while there is none.
        int64_t pausedUntil = -1;
        // No read for unsolicited data is blocked.
        bool idle = true;
        int32_t messageByteTimeout = 0;
        int32_t receiveBufferSize = 0;
        // Bytes the receive buffer holds at most (0 until it is made), and those it holds.
        int32_t receiveCapacity = 0;
        int32_t receiveLength = 0;
        int32_t currentPosition[3] = {-1, -1, -1};
        double threadCpuUsage = 0;
        int64_t replyCpuTime = 0;
    };
    runTimeState snapshot() const;
    // The one field an exchange reads back, without copying the rest.
    int32_t currentStatus() const { return status.load(); }

    // Line settings (SETTINGS, FLOW_CONTROL, LINE_TERM, DEVICE_PATH).
    gserialDevice device;
    gstr devicePath;
    uint32_t baudRate = 0;
    int32_t dataBits = 0;
    int32_t parity = 0;
    int32_t stopBits = 0;
    int32_t flowControl = 0;
    bool flowControlGiven = false;
    int32_t lineTerm = 0;
    int32_t delay = -1;                        // ms; -1 until DELAY, 0 after END without it
    gyesNo waitForDataMode = gyesNo::notGiven; // WAIT_FOR_DATA
    gargumentList messageControl;
    jserialPort* portReference = nullptr;

    // Devices in definition order, and those that recognise unsolicited messages.
    jhashTypedTable<gtextDevice> devices{10};
    jhashTypedTable<g2device> structuredDevices{10};
    std::vector<gdevice*> deviceList;
    std::vector<gportReceiver*> receivers;
    gtimeoutListenerList timeoutListeners;
    // The head of the polling chain (the first command of POLLING_SEQUENCE); null when empty.
    g2portRequest* pollingSequence = nullptr;
    // The POLLING_SEQUENCE block that owns the requests of pollingSequence.
    std::unique_ptr<gcommandList> pollingList;

protected:
    bool isShownInDialog() const override;
    void suspensionBegun(uint32_t suspension) override;

private:
    // Waits on wakeEvent up to the time-out.
    void waitForWake(gtimeout timeout);
    // Until the tick deadline or the event, whichever comes first: true for the event.
    bool waitForEventUntil(gevent& event, uint32_t deadline);
    void journal(int stringId, plogKind kind, const gstr& second = gstr::nullString) const;
    static int setKeywordCode(const gstr& value, int32_t& field, const int32_t (*table)[2], size_t count);

    // One byte of an unsolicited message within timeoutMs; ends on abort(0).
    int readMessageByte(unsigned char& byte, int32_t timeoutMs);
    void appendReceived(unsigned char byte);
    void makeReceiveBuffer();
    // Leaves the reading of unsolicited data: an abort held for it ends with it.
    void endListening();

    // Closed by a failure rather than on request: the thread tries to open it again.
    bool needsReopening() const;
    // After a turn in which a reply did not come in time: closes the device when its path now
    // names another device (journaled), for the thread to reopen it there.
    void reopenIfMoved();
    // pollingHeld, unless that suspension or a later one has held polling already.
    void holdPollingFor(uint32_t suspension);

    enum class faultSeries : int32_t {
        none,     // the device works (or has not failed since the thread started)
        reported, // failed, and journaled
        reopened, // failed, journaled, and its reopening journaled
    };
    std::atomic<faultSeries> faultState{faultSeries::none};

    // Run time.
    // The thread's: the refusal of another program's terminal was journaled since the last open.
    bool anotherTerminalJournaled = false;
    std::atomic<uint32_t> replyDeadline{0};
    // Whoever runs the exchange (the thread, or the holder) reads and writes it.
    bool replyAborted = false;
    // A reply's deadline passed since the thread last looked where the device's path leads;
    // set by whoever runs the exchange.
    std::atomic<bool> replyMissed{false};
    std::atomic<uint32_t> nextSendTime{0};
    int32_t messageByteTimeout = 0;
    std::vector<char> receiveBuffer;
    // receiveBuffer's size, for other threads: the thread makes the buffer at its first byte.
    std::atomic<int32_t> receiveCapacity{0};
    std::atomic<int32_t> receiveLength{0};
    int32_t receiveBufferSize = 0;
    std::atomic<int32_t> currentPosition[3] = {-1, -1, -1};
    std::atomic<int32_t> suspendedByScript{0};
    // The suspension (its number in suspensions) that held polling last.
    std::atomic<uint32_t> suspensionHeldPolling{0};
    // Set while run() runs: a suspension that begins meanwhile holds polling at once.
    std::atomic<bool> threadRuns{false};
    std::atomic<int32_t> closeRequested{0};
    std::atomic<int32_t> stopRequested{0};
    // Reset while the worker blocks in a read for unsolicited data, set again after it.
    mutable gevent idleEvent{false, false};
    // Wakes the worker out of its wait between turns.
    gevent wakeEvent{true, true};
    // Set by abort(0): ends every wait of the current turn; the worker resets it each turn.
    gevent abortEvent{true, false};
    // The worker takes in the later bytes of an unsolicited message (guarded by mutex).
    bool readingMessage = false;
    // Guards the device's open and close by the worker, closeRequested and moreWork as the loop
    // reads them, abort, the idle handshake and the aborts held on the device's reads.
    gmutex mutex{glockRank::serialPort};
    // Informational, read by the diagnostics' timer.
    std::atomic<int32_t> status{statusClosed};
    std::atomic<int32_t> moreWork{1};
    // The tick at which the timed wait in progress (a frame pause, the send spacing, the gap
    // within a message, the wait before reopening) ends; -1 while there is none.
    std::atomic<int64_t> pausedUntil{-1};
    std::atomic<double> threadCpuUsage{0};
    // CPU time (100 ns units) that this port's replies used on the request-queue thread.
    std::atomic<int64_t> replyCpuTime{0};
};

// The process-wide "SlowPolling" setting: every port keeps at least 10 ms between transmissions.
void setSlowPolling(bool on);
bool isSlowPolling();
// Loads "Settings\SlowPolling" (default off).
void loadSlowPollingSetting();
