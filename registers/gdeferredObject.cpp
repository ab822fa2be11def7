/*
 * Keeps objects that are neither run nor destroyed in a linked list threaded through the objects
 * themselves: construction pushes, destruction unlinks, and the run pops from the head.
 */
#include "registers/gdeferredObject.h"

#include <mutex>

namespace {
std::mutex& listMutex()
{
    static std::mutex m;
    return m;
}

gdeferredObject*& head()
{
    static gdeferredObject* first = nullptr;
    return first;
}
} // namespace

gdeferredObject::gdeferredObject()
{
    std::lock_guard<std::mutex> lock(listMutex());
    next = head();
    head() = this;
}

gdeferredObject::~gdeferredObject()
{
    std::lock_guard<std::mutex> lock(listMutex());
    if (!linked)
        return;
    // link addresses the pointer that leads to each object, so the head and a later object are
    // unlinked by the same assignment.
    for (gdeferredObject** link = &head(); *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

void runDeferredObjects()
{
    // The lock is taken afresh for each object, so a restore may construct or destroy other
    // deferred objects without deadlock; new ones are run too.
    for (;;) {
        gdeferredObject* object = nullptr;
        {
            std::lock_guard<std::mutex> lock(listMutex());
            object = head();
            if (!object)
                return;
            // Unlinked before it runs: a restore that fails cannot make it run twice.
            head() = object->next;
            object->next = nullptr;
            object->linked = false;
        }
        object->restore();
    }
}

bool hasDeferredObjects()
{
    std::lock_guard<std::mutex> lock(listMutex());
    return head() != nullptr;
}
