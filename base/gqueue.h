#pragma once
// First-in first-out lists of objects shared between threads. An object that can stand in a
// queue embeds a gqueueObject, its link, and stands in at most one queue at a time. Queuing and
// removing do not lock: the caller holds the queue's mutex for them and for any walk.
#include <cstdint>

#include "base/gsyncObjects.h"

class gqueueObject;
class gnumberedQueueObject;

class gqueue {
public:
    gqueue() = default;
    // A queue whose mutex has its place in the lock order (base/glockOrder.h).
    explicit gqueue(glockRank rank) : mutex(rank) {}
    gqueue(const gqueue&) = delete;
    gqueue& operator=(const gqueue&) = delete;

    gmutex mutex;
    // Signalled exactly while the queue holds anything.
    gevent event{true, false};
    gqueueObject* newest = nullptr;
    gqueueObject* oldest = nullptr;

    // The oldest numbered link with that number, or null. Every link of the queue must be a
    // numbered one.
    gnumberedQueueObject* findNumbered(int32_t number) const;
};

class gqueueObject {
public:
    // The object that embeds the link; the queue holds links and gives the object back from them.
    explicit gqueueObject(void* object) : object(object) {}
    gqueueObject(const gqueueObject&) = delete;
    gqueueObject& operator=(const gqueueObject&) = delete;

    // Appends the object at the newest end. Throws "object already queued in
    // gqueueObject::queue()" when it already stands in a queue; nothing changes then.
    void queue(gqueue& queue);
    // Unlinks the object from the queue it stands in, wherever it stands; nothing for an object
    // that stands in none.
    void remove();

    template <class T>
    T* get() const
    {
        return static_cast<T*>(object);
    }

    gqueue* owner = nullptr;
    gqueueObject* newer = nullptr;
    gqueueObject* older = nullptr;

private:
    void* object;
};

// A queue link with a sequence number, so that another computer can name the object in a
// message. The number is one more than the newest link's when it is queued (0 in an empty
// queue): a number freed at the newest end is given again. Numbers wrap around.
class gnumberedQueueObject : public gqueueObject {
public:
    using gqueueObject::gqueueObject;

    // Numbers the link and appends it; throws as gqueueObject::queue does.
    void queue(gqueue& queue);

    int32_t number = 0;
};
