#pragma once
// Mutexes of the lock order (base/glockOrder.h) and the check that keeps it.
//
// In the Debug and sanitizer builds (MORVIK_LOCK_RANKS), each thread keeps the ranks it holds,
// and every lock that may wait is checked before it waits: a rank at or below one the thread
// already holds aborts with both ranks named, so that a wrong order fails the first test that
// takes it instead of deadlocking a console one day. The same recursive mutex taken again by
// its owner passes (it cannot wait); a try that does not wait is not checked but counts as
// held. In the Release build the check and the ranks are compiled out.
//
// grankedMutex is the plain one: usable with std::lock_guard, and with std::condition_variable
// through grankedLock, a std::unique_lock of the mutex within. gmutex (base/gsyncObjects.h)
// made with a rank is the recursive one.
#include <cstdint>
#include <mutex>

enum class glockRank : int32_t;

#if defined(MORVIK_LOCK_RANKS)

namespace glockRanks {
// Before a lock that may wait: aborts when the thread holds this rank or a higher one (the
// mutex itself excepted when it is recursive and held).
void checkTaking(glockRank rank, const void* mutex, bool recursive);
void noteTaken(glockRank rank, const void* mutex);
// Aborts when the thread does not hold it.
void noteReleased(const void* mutex);
// A wait on a condition gives the mutex back and takes it again: aborts when the thread holds
// a higher rank, which that taking would invert.
void checkWaiting(glockRank rank);
// The ranks the thread holds, recursive takings counted (for tests).
int32_t heldCount();
}

class grankedMutex {
public:
    explicit grankedMutex(glockRank rank) : rank(rank) {}
    grankedMutex(const grankedMutex&) = delete;
    grankedMutex& operator=(const grankedMutex&) = delete;

    void lock()
    {
        glockRanks::checkTaking(rank, this, false);
        handle.lock();
        glockRanks::noteTaken(rank, this);
    }
    bool try_lock()
    {
        if (!handle.try_lock())
            return false;
        glockRanks::noteTaken(rank, this);
        return true;
    }
    void unlock()
    {
        glockRanks::noteReleased(this);
        handle.unlock();
    }

private:
    friend class grankedLock;
    std::mutex handle;
    const glockRank rank;
};

// A std::unique_lock of a ranked mutex that std::condition_variable waits with: it converts
// to the std::unique_lock within, checking that the wait's taking again keeps the order.
class grankedLock {
public:
    explicit grankedLock(grankedMutex& mutex) : mutex(mutex) { lock(); }
    ~grankedLock()
    {
        if (hold.owns_lock())
            unlock();
    }
    grankedLock(const grankedLock&) = delete;
    grankedLock& operator=(const grankedLock&) = delete;

    void lock()
    {
        mutex.lock();
        hold = std::unique_lock<std::mutex>(mutex.handle, std::adopt_lock);
    }
    void unlock()
    {
        hold.release();
        mutex.unlock();
    }
    operator std::unique_lock<std::mutex>&()
    {
        glockRanks::checkWaiting(mutex.rank);
        return hold;
    }

private:
    grankedMutex& mutex;
    std::unique_lock<std::mutex> hold;
};

#else

class grankedMutex : public std::mutex {
public:
    explicit grankedMutex(glockRank) {}
};

using grankedLock = std::unique_lock<std::mutex>;

#endif
