#pragma once
// One exchange on a serial port: frames to send and, when the request expects one, a reply to
// read. The base class fixes the order of every exchange (previous reply processed, send
// spacing, suspended port, left-over input, send, reply, hand-over to the request-queue thread,
// time-out listeners, progress); subclasses say what to send and how to judge the reply.
//
// Chains and exchanges run on the port thread only; notifyResult runs on the request-queue
// thread. completionEvent orders the two: it is clear from the moment a reply is queued until
// the reply request is gone (run, cancelled or dropped), so a request is never sent again, nor
// skipped, while its last reply still waits: the reply reads the result.
#include <cstdint>
#include <memory>

#include "base/grequest.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "drivers/gexchangeOutcome.h"
#include "drivers/gportTimeoutListener.h"
#include "drivers/gserialDevice.h"

class gdevice;
class jserialPort;

// A request that a script runs at once (runTextCommandNow, runCommandNow) is shared: its queued
// reply keeps it alive, so that a caller told to end may leave before the reply is handed on.
class g2portRequest : public std::enable_shared_from_this<g2portRequest> {
public:
    // Sequences a request runs in.
    static constexpr int32_t noSequence = -1;
    static constexpr int32_t pollingSequence = 0;
    static constexpr int32_t firstInitialisation = 1;
    static constexpr int32_t reinitialisation = 2;

    // Kinds (getKind).
    static constexpr int32_t kindCommand = 2;

    g2portRequest(jserialPort& port, int32_t pollingPosition);
    // A copy of a command: chain length and positions from the source.
    g2portRequest(jserialPort& port, const g2portRequest& source);
    virtual ~g2portRequest();
    g2portRequest(const g2portRequest&) = delete;
    g2portRequest& operator=(const g2portRequest&) = delete;

    // Runs this request and up to keepWithNext followers; next is set to the request after the
    // chain (null at the end). owner: the device running its own initialisation, else null.
    // 1 when every request of the chain succeeded.
    int executeChain(int32_t sequence, g2portRequest*& next, const gdevice* owner);
    // One exchange; 1 when a valid reply came or nothing was expected (sent).
    int execute(int32_t sequence);
    // Clears completionEvent and queues the reply for the request-queue thread.
    void queueReply();
    // After execute, on the caller's thread: until the queued reply is gone (completionEvent),
    // or until stop is signalled first. False when stop won: the caller may leave, and the
    // reply, which shares the request, frees it once it is done.
    bool awaitCompletion(gevent* stop);

    // 1 when the request belongs to the given device (running its own initialisation).
    virtual int isForDevice(const gdevice* owner) = 0;
    virtual int isDeviceEnabled() = 0;
    virtual int isDeviceInitialising() = 0;
    // Builds the run-time state once after the station file is read.
    virtual void prepare() = 0;
    virtual gstr deviceName() = 0;
    virtual gstr commandName() = 0;
    // 0: not sent this time.
    virtual int isEnabled() = 0;
    // kindCommand for a command; anything else for a reply sent to a device.
    virtual int getKind() = 0;
    virtual int expectsReply() = 0;
    // The label of the request in the capture.
    virtual gstr& describe(gstr& text) = 0;
    // Not sent in this chain: once its last reply has been handed on, records skipped and tells
    // exchangeSkipped. deviceReady is 0 when a device of the chain is disabled. An abort of the
    // port that comes first changes nothing: the reply still reads the result.
    void skip(int deviceReady);
    virtual const gframeList& frames() = 0;
    // Reads and judges the reply on the port thread (readUntilDeadline); sets result to noReply,
    // tolerated, retry, validReply or errorReply.
    virtual void processReply() = 0;
    // Spacing in ms to keep after a request that expects no reply.
    virtual void noReplyDelay(int32_t& ms) = 0;
    // On the request-queue thread: hands the result on.
    virtual void notifyResult() = 0;
    // On the request-queue thread: polling is held, so what the last reply gave is no longer
    // current; whoever reads it learns that the reply is missing, as after a time-out.
    virtual void valuesNotCurrent() = 0;

    g2portRequest* next = nullptr;
    gevent completionEvent{false, false};
    jserialPort& port;
    int32_t keepWithNext = -1;
    exchangeOutcome result = exchangeOutcome::portClosed;
    int32_t position[3];

protected:
    // After skip has recorded skipped: the request's own bookkeeping, and whoever waits for it
    // released.
    virtual void exchangeSkipped(int deviceReady) = 0;

private:
    void drainLeftOverInput();
    void postExchange(const gstr& timeOfDay, const gstr& date, const gframeList& sent, bool replyExpected);
    int finish(exchangeOutcome code, int32_t sequence, int32_t newStatus);
    void markReady();
};

// The reply of a port request, run on the request-queue thread. However it ends (run,
// cancelled at the close, or dropped by a stopping queue) it releases the request.
class gportReplyRequest : public grequest {
public:
    explicit gportReplyRequest(g2portRequest& request) : request(request), kept(request.weak_from_this().lock()) {}
    ~gportReplyRequest() override;
    void execute() override;

private:
    g2portRequest& request;
    // A shared request lives at least as long as its reply; null for a chain's request.
    std::shared_ptr<g2portRequest> kept;
};

// Polling on a port is held: every request of its polling chain tells its readers that their
// values are no longer current.
class gpollingHeldRequest : public grequest {
public:
    explicit gpollingHeldRequest(jserialPort& port) : port(port) {}
    void execute() override;

private:
    jserialPort& port;
};

// Tells a port's or a device's time-out listeners, in list order, whether it timed out; the
// CPU time it takes counts as the port's reply processing.
class gtimeoutListenerRequest : public grequest {
public:
    gtimeoutListenerRequest(const gtimeoutListenerList& listeners, jserialPort* port, int32_t flag)
        : listeners(listeners), port(port), flag(flag)
    {}
    void execute() override;

private:
    const gtimeoutListenerList& listeners;
    jserialPort* port;
    int32_t flag;
};
