// The user-interface thread's side of the queue: one event per queued item, handled in order.
#include <QEvent>

#include <cstdio>

#include "ui/qt/layerqueue.h"
#include "ui/qt/window.h"

namespace qtlayer {
namespace {
// The event carries no item of its own: each one takes whatever stands at the front of the shared
// queue, so order comes from the queue.
class dispatcherObject : public QObject {
public:
    bool event(QEvent* e) override;
};

bool dispatcherObject::event(QEvent* e)
{
    if (e->type() != itemEvent)
        return QObject::event(e);
    layerState& s = state();
    queuedItem item;
    gwindow* target = nullptr;
    {
        // The lock covers the pop and the window lookup only. Work and handlers run after its
        // release, since std::mutex is not recursive and they may need the queue themselves.
        std::lock_guard<std::mutex> hold(s.lock);
        // Dropping a window's queued messages can leave more events than items.
        if (s.queue.empty())
            return true;
        item = std::move(s.queue.front());
        s.queue.pop_front();
        if (item.window != noWindow) {
            auto it = s.windows.find(item.window);
            target = it == s.windows.end() ? nullptr : it->second;
        }
    }
    if (item.work) {
        std::exception_ptr error;
        try {
            item.work();
        } catch (...) {
            // Kept here so that it does not unwind through Qt's event loop.
            error = std::current_exception();
        }
        if (item.done)
            item.done->complete(0, error);
        else if (error)
            std::fprintf(stderr, "morvik: work for the user interface failed\n");
        return true;
    }
    if (!target) {
        // With its window unregistered, a message still completes, with result 0.
        if (item.done)
            item.done->complete(0);
        return true;
    }
    int64_t result = 0;
    std::exception_ptr error;
    try {
        result = deliver(target, item.message);
    } catch (...) {
        error = std::current_exception();
    }
    if (item.done)
        item.done->complete(result, error);
    else if (error) {
        // Rethrown only to reach the text of what().
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "morvik: message %u failed: %s\n", item.message.message, ex.what());
        } catch (...) {
            std::fprintf(stderr, "morvik: message %u failed\n", item.message.message);
        }
    }
    return true;
}

}

QObject* makeDispatcher() { return new dispatcherObject; }
}
