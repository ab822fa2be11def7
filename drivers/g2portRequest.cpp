#include "drivers/g2portRequest.h"

#include <vector>

#include "base/gdateTime.h"
#include "base/gthread.h"
#include "drivers/jserialPort.h"

namespace {
constexpr int stringNoReplyRequired = 59063;
constexpr int stringLeftOverInput = 59091;

// Left-over input is read in steps of this many bytes.
constexpr int32_t drainStep = 20;

}

g2portRequest::g2portRequest(jserialPort& port, int32_t pollingPosition) : port(port), position{pollingPosition, -1, -1} {}

g2portRequest::g2portRequest(jserialPort& port, const g2portRequest& source)
    : port(port), keepWithNext(source.keepWithNext), position{source.position[0], source.position[1], source.position[2]}
{}

g2portRequest::~g2portRequest() = default;

int g2portRequest::executeChain(int32_t sequence, g2portRequest*& after, const gdevice* owner)
{
    after = this;
    int allReady = 1;
    int runnable = 1;
    for (int32_t i = 0; after && i <= keepWithNext; ++i) {
        if (!after->isForDevice(owner)) {
            if (!after->isDeviceEnabled())
                runnable = 0;
            else if (after->isDeviceInitialising())
                allReady = 0;
        }
        after = after->next;
    }
    if (!allReady || !runnable) {
        for (g2portRequest* r = this; r != after; r = r->next)
            r->skip(runnable);
        return 0;
    }
    int ok = execute(sequence);
    markReady();
    if (!ok) {
        for (g2portRequest* r = next; r != after; r = r->next)
            r->skip(1);
        return 0;
    }
    // Once the first request went through, the rest of the chain is sent whatever each gives.
    for (g2portRequest* r = next; r != after; r = r->next) {
        if (!r->execute(sequence))
            ok = 0;
        markReady();
    }
    return ok;
}

void g2portRequest::skip(int deviceReady)
{
    // The result belongs to the last reply until the request-queue thread has handed it on, as
    // for an exchange. An abort may end the wait first: the reply then keeps its own result.
    if (!port.waitUnlessAborted(completionEvent) && !completionEvent.wait(gtimeout(0)))
        return;
    result = exchangeOutcome::skipped;
    exchangeSkipped(deviceReady);
}

void g2portRequest::markReady()
{
    // A request that found the device failing has closed it: the port is not ready then.
    if (port.device.isOpen())
        port.setStatus(jserialPort::statusReady);
}

int g2portRequest::finish(exchangeOutcome code, int32_t sequence, int32_t newStatus)
{
    result = code;
    port.setStatus(newStatus);
    port.reportRequestEnd(*this, sequence, code);
    return code == exchangeOutcome::sent ? 1 : 0;
}

int g2portRequest::execute(int32_t sequence)
{
    port.setStatus(jserialPort::statusAwaitingBuffer);
    port.reportRequestStart(*this, sequence);
    if (!port.waitUnlessAborted(completionEvent)) {
        // While the last reply is still queued, its result is its own: the abort is reported
        // without being recorded over it.
        if (!completionEvent.wait(gtimeout(0))) {
            port.setStatus(jserialPort::statusReady);
            port.reportRequestEnd(*this, sequence, exchangeOutcome::aborted);
            return 0;
        }
        return finish(exchangeOutcome::aborted, sequence, jserialPort::statusReady);
    }
    if (!isEnabled())
        return finish(exchangeOutcome::notEnabled, sequence, jserialPort::statusDisabledCommand);
    // A closed port (its device failed or cannot be opened yet) sends nothing. An exchange that
    // expects a reply still judges it, finds none at once, and so counts as a failed exchange
    // of its device, as when a device stops answering.
    const bool replyExpected = expectsReply() != 0;
    if (!port.device.isOpen() && !replyExpected)
        return finish(exchangeOutcome::portClosed, sequence, jserialPort::statusClosed);

    const bool isCommand = getKind() == kindCommand;
    const gframeList& toSend = frames();
    for (;;) {
        port.setStatus(jserialPort::statusSendDelay);
        if (!port.waitForSendTime())
            return finish(exchangeOutcome::aborted, sequence, jserialPort::statusReady);
        if (isCommand) {
            // Replies go out even while the operator has suspended the port; commands wait.
            port.setStatus(jserialPort::statusSuspended);
            if (!port.waitUntilResumed())
                return finish(exchangeOutcome::aborted, sequence, jserialPort::statusReady);
        }
        if (port.device.isOpen()) {
            port.setStatus(isCommand ? jserialPort::statusSendingCommand : jserialPort::statusSendingReply);
            drainLeftOverInput();

            const bool capture = port.capturing.load() != 0;
            gstr timeOfDay, date;
            if (capture)
                formatTimeOfDay(timeOfDay, &date);
            frameWrite written = toSend.writeTo(port);
            if (written == frameWrite::failed) {
                port.reportDeviceFault();
                if (!replyExpected)
                    return finish(exchangeOutcome::writeFailed, sequence, jserialPort::statusClosed);
            } else {
                port.reportDeviceWorks();
                if (capture)
                    postExchange(timeOfDay, date, toSend, replyExpected);
                if (written == frameWrite::aborted)
                    return finish(exchangeOutcome::aborted, sequence, jserialPort::statusReady);
                if (!replyExpected) {
                    int32_t spacing = 0;
                    noReplyDelay(spacing);
                    port.setNextSendTime(spacing);
                    return finish(exchangeOutcome::sent, sequence, port.currentStatus());
                }
            }
        }
        port.setStatus(port.device.isOpen() ? jserialPort::statusAwaitingReply : jserialPort::statusClosed);
        processReply();
        if (result == exchangeOutcome::retry)
            continue;
        // A read that an abort ended judged nothing: no reply is handed on.
        if (result == exchangeOutcome::aborted)
            return finish(exchangeOutcome::aborted, sequence, jserialPort::statusReady);
        if (result != exchangeOutcome::tolerated) {
            queueReply();
            port.notifyTimeoutListeners(result == exchangeOutcome::noReply ? 1 : 0);
        }
        port.reportRequestEnd(*this, sequence, result);
        return result == exchangeOutcome::validReply ? 1 : 0;
    }
}

void g2portRequest::queueReply()
{
    completionEvent.reset();
    (new gportReplyRequest(*this))->queue(grequestWait::senderGoesOn);
}

bool g2portRequest::awaitCompletion(gevent* stop)
{
    if (!stop)
        return completionEvent.wait();
    // The completion wins when both are set: the request is then done with.
    gevent* const events[] = {&completionEvent, stop};
    return gevent::waitAny(events, 2) == 0;
}

void g2portRequest::drainLeftOverInput()
{
    if (!port.capturing.load()) {
        port.device.discardInput();
        return;
    }
    std::vector<char> buffer(drainStep);
    int32_t held = 0;
    for (;;) {
        int32_t got = port.device.readAvailable(buffer.data() + held, drainStep);
        held += got;
        if (got < drainStep)
            break;
        buffer.resize(buffer.size() + drainStep);
    }
    if (held > 0)
        port.postTraceEntry(buffer.data(), held, gstr::loaded(stringLeftOverInput));
}

void g2portRequest::postExchange(const gstr& timeOfDay, const gstr& date, const gframeList& sent, bool replyExpected)
{
    auto entry = std::make_unique<gcaptureEntry>(3);
    entry->lines[0].date = date;
    gstr head = timeOfDay;
    head.append(" - ");
    gstr label;
    head.append(describe(label));
    entry->lines[0].addPart(std::move(head), captureKind::header);

    gstr bytes("");
    for (const gstr& s : sent.strings)
        bytes.append(s);
    port.addData(entry->lines[1], bytes.data, bytes.data + bytes.length, captureKind::sent);

    int32_t lines = 2;
    if (!replyExpected) {
        gstr note;
        blankTimeOfDay(note);
        note.append(" - ");
        note.append(gstr::loaded(stringNoReplyRequired));
        entry->lines[2].addPart(std::move(note), captureKind::header);
        lines = 3;
    }
    port.postEntry(std::move(entry), lines);
}

gportReplyRequest::~gportReplyRequest()
{
    // kept goes after this: whichever of the caller and this reply lets go last frees a shared
    // request.
    request.completionEvent.set();
}

void gportReplyRequest::execute()
{
    int64_t before = getThreadCpuTime();
    request.notifyResult();
    request.port.addReplyCpuTime(getThreadCpuTime() - before);
}

void gpollingHeldRequest::execute()
{
    for (g2portRequest* r = port.pollingSequence; r; r = r->next)
        r->valuesNotCurrent();
}

void gtimeoutListenerRequest::execute()
{
    int64_t before = getThreadCpuTime();
    for (gportTimeoutListener* listener : listeners)
        listener->setTimeoutState(flag);
    if (port)
        port->addReplyCpuTime(getThreadCpuTime() - before);
}
