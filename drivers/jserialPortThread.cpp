// The port thread and the timing operations of a serial port.
#include <algorithm>

#include "base/gexception.h"
#include "base/gsettings.h"
#include "base/plog.h"
#include "drivers/g2portRequest.h"
#include "drivers/jserialPort.h"
#include "drivers/jserialPortTable.h"
#include "platform/clock.h"

namespace {
constexpr int stringOpened = 59300;
constexpr int stringClosed = 59301;
constexpr int stringOpenFailed = 59302;
constexpr int stringUnknownMessage = 59303;
constexpr int stringDeviceFault = 59304;
constexpr int stringDeviceMoved = 59305;
constexpr int stringAnotherTerminal = 60350;

std::atomic<bool> slowPolling{false};

int32_t ticksUntil(uint32_t deadline) { return static_cast<int32_t>(deadline - getTickCount()); }

}

void setSlowPolling(bool on) { slowPolling = on; }
bool isSlowPolling() { return slowPolling; }

void loadSlowPollingSetting() { setSlowPolling(readSetting(setting(gsettingPlace::settings, "SlowPolling")) != 0); }

void jserialPort::journal(int stringId, plogKind kind, const gstr& second) const
{
    gstr text;
    text.appendFormat(gstr::loaded(stringId), displayName(), second);
    plog::write(text, kind, plogWindow::shown, plogReach::forwarded);
}

void jserialPort::run()
{
    int first = 1;
    int announce = 1;
    g2portRequest* chain = nullptr;
    struct running {
        std::atomic<bool>& flag;
        explicit running(std::atomic<bool>& flag) : flag(flag) { flag = true; }
        ~running() { flag = false; }
    } during(threadRuns);
    while (!stopRequested) {
        threadCpuUsage = getThreadCpuUsage();
        bool openFailed = false;
        bool deviceOpen;
        {
            gmutexLock lock(mutex);
            if (closeRequested) {
                // A port closed on request stays closed until the request is withdrawn.
                if (device.isOpen()) {
                    device.close();
                    status = statusClosed;
                    journal(stringClosed, plogKind::ordinary);
                    announce = 1;
                }
            } else if (!device.isOpen()) {
                if (open(first, announce))
                    status = statusReady;
                else
                    openFailed = true;
                first = announce = 0;
            }
            deviceOpen = device.isOpen();
            if (!deviceOpen || suspendedByScript || !chain)
                clearMoreWork();
        }
        const bool exchanging = deviceOpen && !suspendedByScript;
        // A port that cannot open goes on polling: each exchange fails at once, one chain per
        // attempt to reopen, so that its devices count the failures against their TOLERANCE and
        // their fields go into error as with a device that stopped answering.
        const bool polling = (deviceOpen || openFailed) && !suspendedByScript;
        if (polling && !chain && !isYes(waitForDataMode)) {
            // A new polling round: pending initialisations first.
            for (gdevice* d : deviceList)
                d->runInitialisation();
            chain = pollingSequence;
        }
        if (stopRequested)
            break;
        gportHold::checkPoint(*this);
        {
            // Aborts so far were for the check point or for the turn that is over, and a holder
            // told to end had the device's reads ended as well.
            gmutexLock lock(mutex);
            abortEvent.reset();
            device.clearAbort();
        }
        if (stopRequested)
            break;

        if (isYes(waitForDataMode)) {
            if (exchanging)
                waitForData();
            // A read that ended without a byte took the wake-up with it: a stop is seen here.
            if (stopRequested)
                break;
            if (needsReopening())
                waitForWake(gtimeout(reopenInterval));
            else if (!exchanging)
                waitForWake(gtimeout::forever);
            continue;
        }
        bool busy = moreWork;
        if (polling && chain) {
            g2portRequest* after = nullptr;
            chain->executeChain(g2portRequest::pollingSequence, after, nullptr);
            chain = after;
            busy = chain != nullptr || moreWork;
        }
        if (replyMissed.exchange(false))
            reopenIfMoved();
        // A device that failed during the turn, or could not be opened, is tried again after the
        // interval: neither a spin on a device that fails at once nor a wait without end.
        waitForWake(needsReopening() ? gtimeout(reopenInterval) : busy ? gtimeout(0) : gtimeout::forever);
    }
    windowLink.close();
    {
        gmutexLock lock(mutex);
        device.close();
    }
    status = statusClosed;
}

void jserialPort::clearMoreWork()
{
    gmutexLock lock(mutex);
    moreWork = 0;
}

jserialPort::runTimeState jserialPort::snapshot() const
{
    runTimeState s;
    s.status = status;
    s.moreWork = moreWork;
    s.suspendedByScript = suspendedByScript;
    s.closeRequested = closeRequested;
    s.stopRequested = stopRequested;
    s.nextSendTime = nextSendTime;
    s.replyDeadline = replyDeadline;
    s.pausedUntil = pausedUntil;
    s.idle = idleEvent.wait(gtimeout(0));
    s.messageByteTimeout = messageByteTimeout;
    s.receiveBufferSize = receiveBufferSize;
    s.receiveCapacity = receiveCapacity;
    s.receiveLength = receiveLength;
    for (size_t i = 0; i < 3; ++i)
        s.currentPosition[i] = currentPosition[i];
    s.threadCpuUsage = threadCpuUsage;
    s.replyCpuTime = replyCpuTime;
    return s;
}

bool jserialPort::needsReopening() const { return !closeRequested && !device.isOpen(); }

int jserialPort::open(int first, int announce)
{
    if (device.isOpen())
        throw gtextException("port already open in jserialPort::open()");
    if (device.open(devicePath, static_cast<int32_t>(baudRate), dataBits, parity, stopBits, flowControl)) {
        anotherTerminalJournaled = false;
        // The first open after the thread starts is the expected one; later opens are news, but
        // once per failure series: a device that opens and fails at once is not news each time.
        faultSeries expected = faultSeries::reported;
        if (faultState.compare_exchange_strong(expected, faultSeries::reopened))
            journal(stringOpened, plogKind::recovered);
        else if (expected != faultSeries::reopened && !(first && announce))
            journal(stringOpened, announce ? plogKind::ordinary : plogKind::recovered);
        nextSendTime = getTickCount();
        return 1;
    }
    if (device.openResult() == serialOpenResult::anotherTerminal) {
        // Said once until the port opens again: the refusal holds at every attempt meanwhile,
        // and the port stays in fault.
        if (!anotherTerminalJournaled)
            journal(stringAnotherTerminal, plogKind::fault, device.refusedTarget());
        anotherTerminalJournaled = true;
        return 0;
    }
    if (announce)
        journal(stringOpenFailed, plogKind::fault, devicePath);
    return 0;
}

void jserialPort::reopenIfMoved()
{
    gmutexLock lock(mutex);
    gstr target;
    if (!device.isOpen() || !device.pathLeadsElsewhere(target))
        return;
    device.close();
    status = statusClosed;
    journal(stringDeviceMoved, plogKind::fault, target);
    // Its reopening is news, as after a failure.
    faultState = faultSeries::reported;
}

void jserialPort::reportDeviceFault()
{
    gmutexLock lock(mutex);
    device.close();
    status = statusClosed;
    // A device that reopened and failed again before an exchange went through stays in its
    // series (reopened): neither line is journaled again.
    faultSeries expected = faultSeries::none;
    if (faultState.compare_exchange_strong(expected, faultSeries::reported))
        journal(stringDeviceFault, plogKind::fault);
}

void jserialPort::makeReceiveBuffer()
{
    receiveBuffer.assign(static_cast<size_t>(receiveBufferSize > 0 ? receiveBufferSize : defaultReceiveBufferSize), 0);
    receiveCapacity = static_cast<int32_t>(receiveBuffer.size());
}

void jserialPort::appendReceived(unsigned char byte)
{
    if (receiveBuffer.empty())
        makeReceiveBuffer();
    const int32_t size = static_cast<int32_t>(receiveBuffer.size());
    if (receiveLength == size) {
        std::copy(receiveBuffer.begin() + 1, receiveBuffer.end(), receiveBuffer.begin());
        --receiveLength;
    }
    receiveBuffer[static_cast<size_t>(receiveLength++)] = static_cast<char>(byte);
}

int jserialPort::readMessageByte(unsigned char& byte, int32_t timeoutMs)
{
    // abort(0) holds an abort on the device's reads while a message comes in (abort(1) leaves
    // the message alone), so each wait is one read.
    const uint32_t deadline = getTickCount() + static_cast<uint32_t>(std::max(timeoutMs, 0));
    if (timeoutMs > 0)
        pausedUntil = deadline;
    struct endPause {
        std::atomic<int64_t>& until;
        ~endPause() { until = -1; }
    } ended{pausedUntil};
    for (;;) {
        uint32_t wait = 0; // no limit
        if (timeoutMs > 0) {
            int32_t left = ticksUntil(deadline);
            if (left <= 0)
                return 0;
            wait = std::min(static_cast<uint32_t>(left), gclock::current().longestBlindWait());
        }
        if (device.readByte(byte, wait))
            return 1;
        if (device.lastReadEnd() != serialEnd::timedOut)
            return 0;
    }
}

int jserialPort::listenForByte(unsigned char& byte)
{
    {
        gmutexLock lock(mutex);
        if (takeWakeUp())
            return -1;
        idleEvent.reset();
    }
    const int32_t got = device.read(&byte, 1);
    idleEvent.set();
    gmutexLock lock(mutex);
    // An abort held for this read ends with it, unless an abort(0) also ends the message that
    // the byte begins.
    if (got != 1 || !abortEvent.wait(gtimeout(0)))
        device.clearAbort();
    if (got == 1)
        readingMessage = true;
    return got == 1 ? 1 : 0;
}

void jserialPort::endListening()
{
    gmutexLock lock(mutex);
    readingMessage = false;
    device.clearAbort();
}

void jserialPort::waitForData()
{
    unsigned char byte = 0;
    const int got = listenForByte(byte);
    if (got < 0)
        return;
    if (got == 0) {
        {
            gmutexLock lock(mutex);
            wakeEvent.reset();
        }
        // A device that failed (its far end gone) fails every read at once: close it, and let the
        // loop reopen it every 250 ms instead of spinning here.
        if (device.lastReadEnd() == serialEnd::failed)
            reportDeviceFault();
        return;
    }
    struct listening {
        jserialPort& port;
        ~listening() { port.endListening(); }
    } inMessage{*this};
    reportDeviceWorks();
    status = statusReceiving;
    receiveLength = 0;
    if (receivers.empty() || messageByteTimeout <= 0) {
        // No device of the port announced a message: nothing can be recognised, so what came is
        // shown as unknown at once, and neither kept nor waited for.
        char burst[64];
        burst[0] = static_cast<char>(byte);
        const int32_t count = 1 + device.readAvailable(burst + 1, static_cast<int32_t>(sizeof burst) - 1);
        status = statusReady;
        if (capturing.load())
            postTraceEntry(burst, count, gstr::loaded(stringUnknownMessage));
        return;
    }
    for (;;) {
        appendReceived(byte);
        for (gportReceiver* receiver : receivers)
            if (receiver->receive(receiveBuffer.data(), receiveLength)) {
                status = statusReady;
                return;
            }
        if (!readMessageByte(byte, messageByteTimeout)) {
            status = statusReady;
            if (capturing.load())
                postTraceEntry(receiveBuffer.data(), receiveLength, gstr::loaded(stringUnknownMessage));
            return;
        }
    }
}

void jserialPort::abort(int flag)
{
    gmutexLock lock(mutex);
    wakeEvent.set();
    if (!flag)
        abortEvent.set();
    // The abort is held on the device's reads, not repeated: a read for unsolicited data that is
    // about to start ends as soon as it does.
    const bool listening = !idleEvent.wait(gtimeout(0));
    if (listening || (!flag && readingMessage))
        device.abortReads();
    if (flag)
        moreWork = 1;
    // Returns once the worker is out of its read (the read cannot outlast the held abort).
    if (listening)
        idleEvent.wait();
}

void jserialPort::holdTaken()
{
    gmutexLock lock(mutex);
    abortEvent.reset();
    device.clearAbort();
}

void jserialPort::holderStopped()
{
    gmutexLock lock(mutex);
    abortEvent.set();
    device.abortReads();
}

uint32_t jserialPort::setNextSendTime(int32_t ms)
{
    if (isSlowPolling() && ms < slowPollingSpacing)
        ms = slowPollingSpacing;
    const int32_t spacing = std::max(ms, std::max(delay, 0));
    const uint32_t next = getTickCount() + static_cast<uint32_t>(spacing);
    nextSendTime = next;
    return next;
}

bool jserialPort::waitForSendTime() { return pauseUntil(nextSendTime); }

bool jserialPort::waitForEventUntil(gevent& event, uint32_t deadline)
{
    pausedUntil = deadline;
    bool got = false;
    for (;;) {
        int32_t left = ticksUntil(deadline);
        if (left <= 0)
            break;
        // One wait for the whole pause on the system's clock; a clock moved by hand is looked
        // at as often as it asks.
        if (event.wait(gtimeout(std::min(static_cast<uint32_t>(left), gclock::current().longestBlindWait())))) {
            got = true;
            break;
        }
    }
    pausedUntil = -1;
    return got;
}

bool jserialPort::pauseUntil(uint32_t deadline) { return !waitForEventUntil(abortEvent, deadline); }

bool jserialPort::waitUnlessAborted(gevent& event)
{
    // The abort wins when both are set.
    gevent* const events[] = {&abortEvent, &event};
    return gevent::waitAny(events, 2) == 1;
}

bool jserialPort::waitUntilResumed()
{
    // The suspension held polling as it began unless the thread was not running yet. Either way
    // once only: the commands released one at a time give current values again.
    if (!runEvent.wait(gtimeout(0)))
        holdPollingFor(suspensions.load());
    ++runWaiters;
    const bool running = waitUnlessAborted(runEvent);
    --runWaiters;
    return running;
}

void jserialPort::suspensionBegun(uint32_t suspension)
{
    // A command that looked at the way just before it closed waits without telling: the
    // suspension tells here. Outside the thread's run nothing polls, and the station may be
    // opening or closing: the thread's first command tells.
    if (threadRuns.load())
        holdPollingFor(suspension);
}

void jserialPort::holdPollingFor(uint32_t suspension)
{
    // The later suspension wins: a command that read an older number holds nothing again.
    uint32_t held = suspensionHeldPolling.load();
    while (static_cast<int32_t>(suspension - held) > 0) {
        if (suspensionHeldPolling.compare_exchange_weak(held, suspension)) {
            pollingHeld();
            return;
        }
    }
}

void jserialPort::pollingHeld()
{
    if (pollingSequence)
        (new gpollingHeldRequest(*this))->queue(grequestWait::senderGoesOn);
}

void jserialPort::waitForWake(gtimeout timeout)
{
    if (timeout.isForever() || timeout.milliseconds == 0)
        wakeEvent.wait(timeout);
    else
        waitForEventUntil(wakeEvent, getTickCount() + timeout.milliseconds);
}

int jserialPort::readUntilDeadline(unsigned char& byte)
{
    replyAborted = false;
    int32_t left = ticksUntil(replyDeadline);
    if (left <= 0) {
        replyMissed = true;
        return 0;
    }
    if (device.readByte(byte, static_cast<uint32_t>(left)))
        return 1;
    if (device.lastReadEnd() == serialEnd::aborted) {
        replyAborted = true;
        return 0;
    }
    if (device.lastReadEnd() == serialEnd::timedOut)
        replyMissed = true;
    // A device that hung up fails every read at once: the exchange ends as one without a reply,
    // and the device is closed for the thread to reopen.
    if (device.lastReadEnd() == serialEnd::failed && device.isOpen())
        reportDeviceFault();
    return 0;
}

void jserialPort::reportRequestStart(const g2portRequest& request, int32_t sequence)
{
    for (auto& p : currentPosition)
        p = -1;
    int32_t at = -1;
    if (sequence >= 0 && sequence <= 2) {
        at = request.position[sequence];
        currentPosition[sequence] = at;
    }
    if (getSelectedPort() == this) {
        gportProgress progress;
        progress.position = at;
        progress.sequence = sequence;
        postWindowMessage(getPortProgressWindow(), portRequestStarted, reinterpret_cast<uint64_t>(this), 0,
                          std::make_unique<gpayload<gportProgress>>(progress));
    }
}

void jserialPort::reportRequestEnd(const g2portRequest& request, int32_t sequence, exchangeOutcome outcome)
{
    for (auto& p : currentPosition)
        p = -1;
    switch (outcome) {
    case exchangeOutcome::sent:
    case exchangeOutcome::noReply:
    case exchangeOutcome::tolerated:
    case exchangeOutcome::validReply:
    case exchangeOutcome::errorReply: moreWork = 1; break;
    default: break;
    }
    if (sequence >= 0 && sequence <= 2 && getSelectedPort() == this) {
        gportProgress progress;
        progress.position = request.position[sequence];
        progress.sequence = sequence;
        progress.result = outcome;
        postWindowMessage(getPortProgressWindow(), portRequestEnded, reinterpret_cast<uint64_t>(this), 0,
                          std::make_unique<gpayload<gportProgress>>(progress));
    }
}

void jserialPort::notifyTimeoutListeners(int32_t flag)
{
    if (!timeoutListeners.empty())
        (new gtimeoutListenerRequest(timeoutListeners, this, flag))->queue(grequestWait::senderGoesOn);
}
