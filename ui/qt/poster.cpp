// Messages posted and sent to windows from any thread.
#include <optional>

#include "ui/qt/dispatch.h"
#include "ui/qt/layerqueue.h"
#include "ui/qt/window.h"

namespace qtlayer {
namespace {
// Everything that must run on the user-interface thread goes through one queue as a queuedItem: a
// bare message for a post, a message with a completion for a send, or a closure in work.
class qtPoster : public gwindowPoster {
public:
    bool post(gwindowHandle window, gwindowMessage message) override
    {
        if (window == noWindow)
            return false;
        queuedItem item;
        item.window = window;
        item.message = std::move(message);
        return enqueue(item);
    }

    int64_t send(gwindowHandle window, gwindowMessage message) override
    {
        if (window == noWindow)
            return 0;
        // On the user-interface thread the window is called at once, ahead of whatever is still
        // queued; a handle without a window answers 0.
        if (onUiThread()) {
            gwindow* w = windowFromHandle(window);
            return w ? deliver(w, message) : 0;
        }
        queuedItem item;
        item.window = window;
        item.message = std::move(message);
        // Shared by this call and the queued item, so the result outlives whichever of them lets
        // go first.
        auto done = std::make_shared<completion>();
        item.done = done;
        if (!enqueue(item))
            return 0;
        waitFor(*done);
        // An exception recorded in the completion surfaces here, on the sender's thread.
        if (done->error)
            std::rethrow_exception(done->error);
        return done->result;
    }

    int32_t removePosted(gwindowHandle window, uint32_t message) override
    {
        std::vector<queuedItem> taken;
        {
            layerState& s = state();
            std::lock_guard<std::mutex> hold(s.lock);
            for (auto it = s.queue.begin(); it != s.queue.end();) {
                // Plain posts alone are taken: an item with done has a sender waiting for it, and
                // one with work carries no message to match.
                if (it->window == window && !it->done && !it->work && it->message.message == message) {
                    taken.push_back(std::move(*it));
                    it = s.queue.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Counted before finish gets the list, and outside the lock, which ended with the block
        // above.
        int32_t count = static_cast<int32_t>(taken.size());
        finish(taken);
        return count;
    }

    bool isWindow(gwindowHandle window) override
    {
        layerState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        return s.windows.count(window) != 0;
    }

    void invalidate(gwindowHandle window, const grect* area) override
    {
        // The closure may run after the caller's rectangle is gone, so it carries a copy; an empty
        // optional stands for a null area.
        std::optional<grect> copy;
        if (area)
            copy = *area;
        // The handle is looked up when the work runs, as the window may have been destroyed in the
        // meantime.
        auto work = [window, copy] {
            if (gwindow* w = windowFromHandle(window))
                w->invalidate(copy ? &*copy : nullptr);
        };
        if (onUiThread()) {
            work();
            return;
        }
        queuedItem item;
        item.work = work;
        enqueue(item);
    }
};

qtPoster poster;
}

gwindowPoster* windowPoster() { return &poster; }
}
