#pragma once
// The sending half of one connection. Producers post whole messages and go on at once; the
// outbox's own sender thread alone writes the socket, whatever was queued in one call, with a
// deadline. So no thread that polls, journals or serves the operator ever waits for a peer
// that does not read: a peer whose queue passes the bound in bytes, or whose socket takes
// nothing for the deadline, loses its connection (the socket is shut, which ends its reader)
// and its owner hears of it once, on the sender thread.
//
// A thread may be made patient while it is the connection's only producer and holds no lock
// that others wait for (a server's reader during the opening, which sends the station image):
// it waits for room, within the deadline, instead of failing the connection, and it waits as
// soon as a small window is queued, so that an opening of many megabytes goes out through that
// window and never lies whole in memory.
//
// Memory: the queue and the buffer being sent keep what a burst needs while a patient producer
// writes; otherwise, once sent, a buffer larger than a few bursts goes, and after a large one
// the heap's free pages go back to the system. An idle connection holds a few kilobytes.
//
// The outbox's lock is a leaf: nothing else is taken under it, and posting under any other
// lock is allowed.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/glockOrder.h"
#include "base/grankedMutex.h"
#include "base/gsyncObjects.h"
#include "platform/memory.h"
#include "platform/socket.h"

// A connection's buffer: one that grew large for an opening goes back to the system when
// freed, not to the arena of the thread that grew it.
using gsocketBuffer = std::vector<unsigned char, systemBufferAllocator<unsigned char>>;

class gsocketOutbox {
    // The sender waits on it. Held is set when a post's wake-up is held back, and cleared by
    // the hold's release or the sender's waking.
    struct senderWake {
        std::condition_variable cv;
        std::atomic<bool> held{false};
    };

public:
    struct bounds {
        // Bytes queued and not yet taken by the socket.
        size_t bytes = size_t{4} << 20;
        // The longest a send may go without the peer taking a byte.
        int32_t sendDeadlineMs = 5000;
        // What a patient producer may have queued before it waits for the sender.
        size_t patientBytes = size_t{256} << 10;
    };
    enum class failure { overrun, stalled, lost };
    // Freeing this much at once hands the heap's free pages back to the system: the allocator
    // would keep them for the thread's arena, and the console's resident size would not fall.
    static constexpr size_t heapReturnBytes = size_t{1} << 20;
    using failureHandler = std::function<void(failure)>;

    // Over a connected socket that outlives the outbox; the sender starts with start().
    gsocketOutbox(fsocket& socket, bounds limits, failureHandler onFailure);
    // Closes, then waits for the sender to end.
    ~gsocketOutbox();
    gsocketOutbox(const gsocketOutbox&) = delete;
    gsocketOutbox& operator=(const gsocketOutbox&) = delete;

    // Starts the sender thread; false when it could not start (nothing will be sent).
    bool start();
    // Queues one whole message. False, and nothing queued, once the outbox failed or closed, or
    // when the message would pass the bound (which fails the connection).
    bool post(const void* bytes, size_t count);
    // That thread may wait for room (see above); an id of no thread ends the patience.
    void makePatient(std::thread::id thread);
    // True on the patient producer's thread: it may post a long message in pieces, since no
    // other producer's message can come between them.
    bool isPatientThread() const;
    // A thread that posts a long series of messages, holding no lock that others wait for,
    // waits before the next while a patient producer's window is queued: the others' messages
    // keep the rest of the bound. False when the connection failed or closed, or took nothing
    // for the send deadline (which fails it).
    bool awaitRoom();
    // Stops taking messages and drops what is queued; a send under way is ended by shutting
    // the socket. The sender then ends; the handler is not called for a close.
    void close();
    // Waits until everything posted so far was taken by the socket; false when the connection
    // failed or closed first, or the time-out passed.
    bool waitUntilSent(gtimeout timeout);

    // The peer hears these bytes at least once a period on the one clock, between whole
    // messages, whatever else it is sent: alone on an idle connection, after the messages of a
    // busy one. So it can tell a hung sender from a silent one however much traffic there is.
    // Empty bytes: never.
    void setHeartbeat(std::vector<unsigned char> bytes, uint32_t periodMs);

    // A thread that runs a series of short jobs (the request queue's worker) may hold back the
    // wake-ups its posts give to idle senders while more jobs wait, and hand them at once
    // after a few: a burst of changes then leaves each connection in a few sends, and the
    // posting thread does not pay a wake-up a message to every connection. It keeps a hold on
    // its stack for as long as it runs them: while the hold lives, the posts of its thread are
    // held by it, and only its owner releases them. Released wake-ups and anything posted by a
    // thread without a hold wake their senders at once, as before. A wait on an outbox
    // (waitUntilSent, a patient post) wakes its sender itself, whoever holds it.
    class wakeHold {
    public:
        // Holds the posts of the calling thread from now on (a hold made inside another takes
        // them until it ends). Made, released and ended on that thread only.
        wakeHold();
        // Releases what it holds; the thread's posts wake at once again.
        ~wakeHold();
        wakeHold(const wakeHold&) = delete;
        wakeHold& operator=(const wakeHold&) = delete;
        // Wakes the senders whose wake-ups it holds, and goes on holding the next posts.
        void release();

    private:
        friend class gsocketOutbox;
        // Each keeps its condition alive, so an outbox may end before the hold releases it.
        std::vector<std::shared_ptr<senderWake>> held;
        wakeHold* outer;
    };
    // True while a post's wake-up of the idle sender is held back by a thread's hold.
    bool hasHeldWake() const;

    bool hasFailed() const;
    // It failed for a peer that took nothing (an overrun or a stall), not for a connection lost.
    bool tookNothing() const;
    size_t queuedBytes() const;
    // Every byte posted so far.
    uint64_t postedBytes() const;
    // The memory its two buffers hold (their capacity), whatever they hold now.
    size_t heldBytes() const;

private:
    static void runSender(void* self);
    void senderLoop();
    // The lock is held.
    void failLocked(failure why);
    // True, and the next one set a period on, when the heartbeat is due. The lock is held.
    bool heartbeatIsDue();
    // Returns once there is something to send (the heartbeat, when its time came first), or the
    // outbox failed, closed or lost its heartbeat. The lock is held.
    void waitForMessagesOrHeartbeat(grankedLock& hold);
    // A producer's wait until done (the queue was taken), the outbox failed or closed. The lock
    // is held.
    void waitForSender(grankedLock& hold, const std::function<bool()>& done);
    // Once sent, and while no patient producer writes: the buffers larger than a few bursts
    // are moved to the spent ones, for the caller to free once the lock is released. The lock
    // is held.
    void shrinkLocked(gsocketBuffer& spentSent, gsocketBuffer& spentQueued);

    fsocket& socket;
    const bounds limits;
    failureHandler onFailure;

    mutable grankedMutex mutex{glockRank::outbox};
    // Shared with the holds that keep a wake-up of this sender (see wakeHold).
    std::shared_ptr<senderWake> wake = std::make_shared<senderWake>();
    std::condition_variable progress;
    gsocketBuffer queued;
    gsocketBuffer sending;
    // The capacity of sending, which the sender alone touches while it sends.
    size_t sendingHeld = 0;
    // A producer waits for the queue to be taken (a patient post, awaitRoom).
    bool producerWaiting = false;
    uint64_t postedTotal = 0;
    uint64_t sentTotal = 0;
    bool senderWaiting = false;
    // The sender is in a send: the socket's own bound fails it when the peer takes nothing,
    // so a producer waiting behind it waits as long as the peer takes bytes.
    bool senderSending = false;
    // A post has woken the waiting sender, which has not run yet.
    bool wakePosted = false;
    bool closing = false;
    bool failed = false;
    failure failedWith = failure::lost;
    std::thread::id patient;
    std::vector<unsigned char> heartbeat;
    uint32_t heartbeatPeriodMs = 0;
    // When the next heartbeat is due, on the one clock's tick count.
    uint32_t heartbeatDue = 0;
    bool started = false;
    gevent senderEnded{false, false};
};
