/*
 * Links are threaded through the queued objects themselves, so queuing and removing allocate
 * nothing. The owner pointer says whether a link stands in a queue, and both operations test it
 * first.
 */
#include "base/gqueue.h"

#include "base/gexception.h"

void gqueueObject::queue(gqueue& queue)
{
    if (owner)
        throw gtextException("object already queued in gqueueObject::queue()");
    older = queue.newest;
    queue.newest = this;
    if (older) {
        older->newer = this;
    } else {
        queue.oldest = this;
        queue.event.set();
    }
    owner = &queue;
}

void gqueueObject::remove()
{
    if (!owner)
        return;
    gqueue& queue = *owner;
    if (older)
        older->newer = newer;
    else
        queue.oldest = newer;
    if (newer)
        newer->older = older;
    else
        queue.newest = older;
    older = nullptr;
    newer = nullptr;
    if (!queue.oldest)
        queue.event.reset();
    owner = nullptr;
}

void gnumberedQueueObject::queue(gqueue& queue)
{
    // Tested before numbering, so a refused link keeps the number it is known by in its present
    // queue.
    if (owner)
        throw gtextException("object already queued in gqueueObject::queue()");
    // Every link of a numbered queue is numbered.
    auto* newest = static_cast<gnumberedQueueObject*>(queue.newest);
    // Added as unsigned so that the wrap is defined: 2147483647 is followed by -2147483648.
    number = newest ? static_cast<int32_t>(static_cast<uint32_t>(newest->number) + 1) : 0;
    gqueueObject::queue(queue);
}

gnumberedQueueObject* gqueue::findNumbered(int32_t wanted) const
{
    for (gqueueObject* o = oldest; o; o = o->newer) {
        auto* link = static_cast<gnumberedQueueObject*>(o);
        if (link->number == wanted)
            return link;
    }
    return nullptr;
}
