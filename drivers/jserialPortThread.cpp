// The port thread and the timing operations of a serial port.
#include <algorithm>

#include "base/gexception.h"
#include "base/gregistryKey.h"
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

// Timed waits re-read the clock facade at least this often (ms), so that they follow a clock
// that tests move by hand as well as the system's.
constexpr uint32_t clockSlice = 10;

std::atomic<bool> slowPolling{false};

int32_t ticksUntil(uint32_t deadline)
{
    return static_cast<int32_t>(deadline - getTickCount());
}

}

void setSlowPolling(bool on) { slowPolling = on; }
bool isSlowPolling() { return slowPolling; }

void loadSlowPollingSetting()
{
    setSlowPolling(gregistryKey(gstr("Settings")).readInt(gstr("SlowPolling"), 0) != 0);
}

void jserialPort::journal(int stringId, int32_t kind, const gstr& second) const
{
    gstr text;
    text.appendFormat(gstr::loaded(stringId), displayName(), second);
    plog::write(text, kind, false, true);
}

void jserialPort::run()
{
    int first = 1;
    int announce = 1;
    g2portRequest* chain = nullptr;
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
                    journal(stringClosed, 0);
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
                moreWork = 0;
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
        // Aborts so far were for the check point or for the turn that is over.
        abortEvent.reset();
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

bool jserialPort::needsReopening() const
{
    return !closeRequested && !device.isOpen();
}

int jserialPort::open(int first, int announce)
{
    if (device.isOpen())
        throw gtextException("port already open in jserialPort::open()");
    if (device.open(devicePath, static_cast<int32_t>(baudRate), dataBits, parity, stopBits, flowControl)) {
        // The first open after the thread starts is the expected one; later opens are news, but
        // once per failure series: a device that opens and fails at once is not news each time.
        faultSeries expected = faultSeries::reported;
        if (faultState.compare_exchange_strong(expected, faultSeries::reopened))
            journal(stringOpened, 6);
        else if (expected != faultSeries::reopened && !(first && announce))
            journal(stringOpened, announce ? 0 : 6);
        nextSendTime = getTickCount();
        return 1;
    }
    if (announce)
        journal(stringOpenFailed, 5, devicePath);
    return 0;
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
        journal(stringDeviceFault, 5);
}

void jserialPort::appendReceived(unsigned char byte)
{
    if (receiveBuffer.empty())
        receiveBuffer.assign(static_cast<size_t>(receiveBufferSize > 0 ? receiveBufferSize : defaultReceiveBufferSize), 0);
    const int32_t size = static_cast<int32_t>(receiveBuffer.size());
    if (receiveLength == size) {
        std::copy(receiveBuffer.begin() + 1, receiveBuffer.end(), receiveBuffer.begin());
        --receiveLength;
    }
    receiveBuffer[static_cast<size_t>(receiveLength++)] = static_cast<char>(byte);
}

int jserialPort::readMessageByte(unsigned char& byte, int32_t timeoutMs)
{
    // In slices, so that abort(0) ends the wait while abort(1) leaves the message alone.
    const uint32_t deadline = getTickCount() + static_cast<uint32_t>(std::max(timeoutMs, 0));
    if (timeoutMs > 0)
        pausedUntil = deadline;
    struct endPause {
        std::atomic<int64_t>& until;
        ~endPause() { until = -1; }
    } ended{pausedUntil};
    for (;;) {
        uint32_t slice = clockSlice;
        if (timeoutMs > 0) {
            int32_t left = ticksUntil(deadline);
            if (left <= 0)
                return 0;
            slice = std::min<uint32_t>(static_cast<uint32_t>(left), clockSlice);
        }
        if (device.readByte(byte, slice))
            return 1;
        if (device.lastReadEnd() == serialEnd::failed || abortEvent.wait(gtimeout(0)))
            return 0;
    }
}

void jserialPort::waitForData()
{
    {
        gmutexLock lock(mutex);
        if (wakeEvent.wait(gtimeout(0)))
            return;
        idleEvent.reset();
    }
    unsigned char byte = 0;
    int32_t got = device.read(&byte, 1);
    idleEvent.set();
    if (got != 1) {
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
    // A read that starts just after abortRead is not ended by it: repeat until the worker says
    // that no read is blocked.
    while (!idleEvent.wait(gtimeout(0))) {
        device.abortRead();
        idleEvent.wait(gtimeout(10));
    }
    if (flag)
        moreWork = 1;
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

bool jserialPort::waitForSendTime()
{
    return pauseUntil(nextSendTime);
}

bool jserialPort::pauseUntil(uint32_t deadline)
{
    pausedUntil = deadline;
    bool ended = true;
    for (;;) {
        int32_t left = ticksUntil(deadline);
        if (left <= 0)
            break;
        if (abortEvent.wait(gtimeout(std::min<uint32_t>(static_cast<uint32_t>(left), clockSlice)))) {
            ended = false;
            break;
        }
    }
    pausedUntil = -1;
    return ended;
}

bool jserialPort::waitUnlessAborted(gevent& event)
{
    // Two events cannot be waited for at once: the abort is looked at between short waits, and
    // wins when both are set.
    for (;;) {
        if (event.wait(gtimeout(clockSlice)))
            return !abortEvent.wait(gtimeout(0));
        if (abortEvent.wait(gtimeout(0)))
            return false;
    }
}

void jserialPort::waitForWake(gtimeout timeout)
{
    if (timeout.isForever() || timeout.milliseconds == 0) {
        wakeEvent.wait(timeout);
        return;
    }
    const uint32_t deadline = getTickCount() + timeout.milliseconds;
    pausedUntil = deadline;
    for (;;) {
        int32_t left = ticksUntil(deadline);
        if (left <= 0)
            break;
        if (wakeEvent.wait(gtimeout(std::min<uint32_t>(static_cast<uint32_t>(left), clockSlice))))
            break;
    }
    pausedUntil = -1;
}

int jserialPort::readUntilDeadline(unsigned char& byte)
{
    int32_t left = ticksUntil(replyDeadline);
    if (left <= 0)
        return 0;
    if (device.readByte(byte, static_cast<uint32_t>(left)))
        return 1;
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

void jserialPort::reportRequestEnd(const g2portRequest& request, int32_t sequence)
{
    for (auto& p : currentPosition)
        p = -1;
    switch (request.result) {
    case g2portRequest::resultSent:
    case g2portRequest::resultNoReply:
    case g2portRequest::resultTolerated:
    case g2portRequest::resultReplied:
    case g2portRequest::resultErrorReply: moreWork = 1; break;
    default: break;
    }
    if (sequence >= 0 && sequence <= 2 && getSelectedPort() == this) {
        gportProgress progress;
        progress.position = request.position[sequence];
        progress.sequence = sequence;
        progress.result = request.result;
        postWindowMessage(getPortProgressWindow(), portRequestEnded, reinterpret_cast<uint64_t>(this), 0,
                          std::make_unique<gpayload<gportProgress>>(progress));
    }
}

void jserialPort::notifyTimeoutListeners(int32_t flag)
{
    if (!timeoutListeners.empty())
        (new gtimeoutListenerRequest(timeoutListeners, this, flag))->queue(false);
}
