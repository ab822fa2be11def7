#include "base/gsocketOutbox.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/gthread.h"
#include "platform/clock.h"
#include "platform/memory.h"

namespace {
constexpr size_t kernelBufferBytes = size_t{256} << 10;
// A buffer keeps what a burst of changes needs; beyond, it goes once it is sent.
constexpr size_t keptBufferBytes = size_t{64} << 10;

// Buffers taken from an outbox under its lock and freed after it.
struct spentBuffers {
    gsocketBuffer sent, queued;
    void free()
    {
        const size_t bytes = sent.capacity() + queued.capacity();
        if (bytes == 0)
            return;
        gsocketBuffer().swap(sent);
        gsocketBuffer().swap(queued);
        if (bytes >= gsocketOutbox::heapReturnBytes)
            returnFreeHeapMemory();
    }
};

// The hold that keeps this thread's wake-ups, if any: set and cleared by the hold alone.
thread_local gsocketOutbox::wakeHold* threadHold = nullptr;
}

gsocketOutbox::wakeHold::wakeHold() : outer(threadHold) { threadHold = this; }

gsocketOutbox::wakeHold::~wakeHold()
{
    release();
    threadHold = outer;
}

void gsocketOutbox::wakeHold::release()
{
    for (auto& w : held) {
        w->held = false;
        w->cv.notify_one();
    }
    held.clear();
}

gsocketOutbox::gsocketOutbox(fsocket& socket, bounds limits, failureHandler onFailure)
    : socket(socket), limits(limits), onFailure(std::move(onFailure))
{}

gsocketOutbox::~gsocketOutbox()
{
    close();
    senderEnded.wait(gtimeout::forever);
    spentBuffers spent;
    spent.sent.swap(sending);
    spent.queued.swap(queued);
    spent.free();
}

bool gsocketOutbox::start()
{
    try {
        socket.setSendTimeout(limits.sendDeadlineMs);
        // The kernel's own buffer is bounded too: left to grow, it takes megabytes from a peer
        // that reads nothing before the send deadline can start to count.
        socket.setSendBuffer(static_cast<int32_t>(std::min(limits.bytes, kernelBufferBytes)));
    } catch (fsocketError) {
        return false;
    }
    {
        std::lock_guard hold(mutex);
        if (started)
            return true;
        started = true;
        senderEnded.reset();
    }
    if (gthread().start(runSender, this)) {
        threadStarted(threadUse::outboxSender);
        return true;
    }
    journalRefusedThread(threadUse::outboxSender);
    std::lock_guard hold(mutex);
    started = false;
    failed = true;
    senderEnded.set();
    return false;
}

void gsocketOutbox::makePatient(std::thread::id thread)
{
    std::lock_guard hold(mutex);
    patient = thread;
}

bool gsocketOutbox::awaitRoom()
{
    grankedLock hold(mutex);
    const size_t window = std::min(limits.bytes, limits.patientBytes);
    if (queued.size() < window)
        return !failed && !closing;
    if (senderWaiting)
        wake->cv.notify_one();
    waitForSender(hold, [&] { return queued.size() < window; });
    return !failed && !closing;
}

void gsocketOutbox::waitForSender(grankedLock& hold, const std::function<bool()>& done)
{
    // The deadline is the sender's own: a peer that takes nothing fails the connection there
    // first. This one only ends a wait for a sender that does not send.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.sendDeadlineMs);
    producerWaiting = true;
    while (!failed && !closing && !done())
        if (progress.wait_until(hold, deadline) == std::cv_status::timeout) {
            if (senderSending) {
                deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.sendDeadlineMs);
                continue;
            }
            failLocked(failure::stalled);
            break;
        }
    producerWaiting = false;
}

bool gsocketOutbox::isPatientThread() const
{
    std::lock_guard hold(mutex);
    return patient == std::this_thread::get_id();
}

void gsocketOutbox::setHeartbeat(std::vector<unsigned char> bytes, uint32_t periodMs)
{
    {
        std::lock_guard hold(mutex);
        heartbeat = std::move(bytes);
        heartbeatPeriodMs = heartbeat.empty() ? 0 : periodMs;
        heartbeatDue = gclock::current().tickCount() + heartbeatPeriodMs;
    }
    wake->cv.notify_one();
}

bool gsocketOutbox::post(const void* bytes, size_t count)
{
    grankedLock hold(mutex);
    if (failed || closing || !started)
        return false;
    if (count == 0)
        return true;
    const bool isPatient = std::this_thread::get_id() == patient;
    const size_t room = isPatient ? std::min(limits.bytes, limits.patientBytes) : limits.bytes;
    if (queued.size() + count > room && !queued.empty()) {
        if (!isPatient) {
            failLocked(failure::overrun);
            return false;
        }
        // The sender may be waiting for a wake-up that a thread holds.
        if (senderWaiting)
            wake->cv.notify_one();
        // The sender wakes it as it takes the queue.
        waitForSender(hold, [&] { return queued.empty() || queued.size() + count <= room; });
        if (failed || closing)
            return false;
    }
    const auto* from = static_cast<const unsigned char*>(bytes);
    queued.insert(queued.end(), from, from + count);
    postedTotal += count;
    // One wake-up per idle spell: the sender takes all that came meanwhile in one send, and
    // the producer's further posts cost no system call.
    bool notify = false;
    wakeHold* const holder = threadHold;
    bool holdIt = false;
    if (senderWaiting) {
        // A held wake-up never lets the queue come near its bound, nor keeps another
        // producer's message waiting for the holder.
        const bool large = queued.size() >= limits.bytes / 4;
        if (!wakePosted) {
            wakePosted = true;
            holdIt = holder && !large;
            notify = !holdIt;
            wake->held = holdIt;
        } else if (wake->held && (large || !holder)) {
            wake->held = false;
            notify = true;
        }
    }
    hold.unlock();
    if (holdIt)
        holder->held.push_back(wake);
    else if (notify)
        wake->cv.notify_one();
    return true;
}

void gsocketOutbox::failLocked(failure why)
{
    if (failed)
        return;
    failed = true;
    failedWith = why;
    queued.clear();
    // Wakes a send under way and the connection's reader; the sender reports.
    socket.shutdown();
    wake->cv.notify_one();
    progress.notify_all();
}

void gsocketOutbox::close()
{
    bool sendUnderWay = false;
    {
        std::lock_guard hold(mutex);
        if (closing)
            return;
        closing = true;
        queued.clear();
        sendUnderWay = !senderWaiting && started && !failed;
    }
    if (sendUnderWay)
        socket.shutdown();
    wake->cv.notify_one();
    progress.notify_all();
}

bool gsocketOutbox::waitUntilSent(gtimeout timeout)
{
    grankedLock hold(mutex);
    const uint64_t target = postedTotal;
    // Whoever holds the sender's wake-up (this thread, or the request queue's worker waiting
    // for this one), what was posted leaves now.
    if (senderWaiting && sentTotal < target)
        wake->cv.notify_one();
    auto done = [&] { return failed || closing || sentTotal >= target; };
    if (timeout.isForever())
        progress.wait(hold, done);
    else
        progress.wait_for(hold, std::chrono::milliseconds(timeout.milliseconds), done);
    return !failed && !closing && sentTotal >= target;
}

bool gsocketOutbox::hasHeldWake() const { return wake->held; }

bool gsocketOutbox::hasFailed() const
{
    std::lock_guard hold(mutex);
    return failed;
}

bool gsocketOutbox::tookNothing() const
{
    std::lock_guard hold(mutex);
    return failed && failedWith != failure::lost;
}

size_t gsocketOutbox::queuedBytes() const
{
    std::lock_guard hold(mutex);
    return queued.size();
}

bool gsocketOutbox::heartbeatIsDue()
{
    const uint32_t now = gclock::current().tickCount();
    if (static_cast<int32_t>(now - heartbeatDue) < 0)
        return false;
    heartbeatDue = now + heartbeatPeriodMs;
    return true;
}

void gsocketOutbox::waitForMessagesOrHeartbeat(grankedLock& hold)
{
    // On the one clock, in steps no longer than it allows, so that a manual clock brings the
    // heartbeat when moved.
    gclock& clock = gclock::current();
    while (!failed && !closing && queued.empty() && heartbeatPeriodMs != 0) {
        const auto left = static_cast<int32_t>(heartbeatDue - clock.tickCount());
        if (left <= 0) {
            // Nothing else to send: the heartbeat goes alone.
            heartbeatIsDue();
            queued.assign(heartbeat.begin(), heartbeat.end());
            return;
        }
        wake->cv.wait_for(hold, std::chrono::milliseconds(std::min(static_cast<uint32_t>(left), clock.longestBlindWait())));
    }
}

uint64_t gsocketOutbox::postedBytes() const
{
    std::lock_guard hold(mutex);
    return postedTotal;
}

size_t gsocketOutbox::heldBytes() const
{
    std::lock_guard hold(mutex);
    return queued.capacity() + sendingHeld;
}

void gsocketOutbox::shrinkLocked(gsocketBuffer& spentSent, gsocketBuffer& spentQueued)
{
    // While a patient producer writes, the two buffers take turns with its window.
    if (patient != std::thread::id())
        return;
    if (sending.capacity() > keptBufferBytes)
        spentSent.swap(sending);
    sendingHeld = sending.capacity();
    if (queued.empty() && queued.capacity() > keptBufferBytes)
        spentQueued.swap(queued);
}

void gsocketOutbox::runSender(void* self) { static_cast<gsocketOutbox*>(self)->senderLoop(); }

void gsocketOutbox::senderLoop()
{
    bool report = false;
    failure reported = failure::lost;
    {
        grankedLock hold(mutex);
        for (;;) {
            senderWaiting = true;
            if (heartbeatPeriodMs == 0)
                wake->cv.wait(hold, [&] { return failed || closing || !queued.empty() || heartbeatPeriodMs != 0; });
            else
                waitForMessagesOrHeartbeat(hold);
            senderWaiting = false;
            // A connection that is never idle hears the heartbeat too: the queue holds whole
            // messages only, so it goes after the last of them.
            if (heartbeatPeriodMs != 0 && !queued.empty() && !failed && !closing && heartbeatIsDue())
                queued.insert(queued.end(), heartbeat.begin(), heartbeat.end());
            wakePosted = false;
            wake->held = false;
            if (failed) {
                report = true;
                reported = failedWith;
                break;
            }
            if (closing)
                break;
            if (queued.empty())
                continue;
            sending.swap(queued);
            sendingHeld = sending.capacity();
            // A waiting producer fills the queue again while this is sent.
            if (producerWaiting)
                progress.notify_all();
            const size_t count = sending.size();
            senderSending = true;
            hold.unlock();
            fsocketError error = fsocketError::connectionLost;
            bool sent = true;
            try {
                socket.send(sending.data(), static_cast<int32_t>(count));
            } catch (fsocketError e) {
                sent = false;
                error = e;
            }
            sending.clear();
            hold.lock();
            senderSending = false;
            if (!sent) {
                // A send that a close cut is no failure; one that failed first is told even
                // when the close came meanwhile.
                if (!closing)
                    failLocked(error == fsocketError::timedOut ? failure::stalled : failure::lost);
                report = failed;
                reported = failedWith;
                break;
            }
            sentTotal += count;
            progress.notify_all();
            spentBuffers spent;
            shrinkLocked(spent.sent, spent.queued);
            if (spent.sent.capacity() + spent.queued.capacity() > 0) {
                hold.unlock();
                spent.free();
                hold.lock();
            }
        }
        queued.clear();
        senderWaiting = false;
        progress.notify_all();
    }
    if (report && onFailure)
        onFailure(reported);
    senderEnded.set();
}
