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
