/*
 * Holds posted items in one locked queue and wakes the dispatcher with an event for each. An item
 * can name a window only between that window's registration and its unregistration, which purges
 * its items and releases their waiters as not run.
 */
#include "ui/qt/layerqueue.h"

#include <QCoreApplication>

#include "ui/qt/window.h"

namespace qtlayer {
layerState& state()
{
    // Never destroyed: a worker that sets an event the user-interface thread waited for wakes
    // it through here, and may still be doing so while that thread ends the program.
    static layerState& s = *new layerState;
    return s;
}

bool onUiThread()
{
    qtlayer::layerState& s = qtlayer::state();
    return s.running.load(std::memory_order_acquire) && std::this_thread::get_id() == s.uiThread.load(std::memory_order_relaxed);
}

int64_t deliver(gwindow* w, gwindowMessage& m) { return w->WindowProc(m); }

void finish(std::vector<queuedItem>& items)
{
    for (queuedItem& item : items)
        if (item.done)
            item.done->complete(0, nullptr, false);
    items.clear(); // frees the payloads, outside every lock
}

bool enqueue(queuedItem& item)
{
    qtlayer::layerState& s = qtlayer::state();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.running)
        return false;
    // Checked under the lock that unregisterWindowHandle purges under, so no item can slip in for
    // a window after its purge.
    if (item.window != noWindow && !s.windows.count(item.window))
        return false;
    s.queue.push_back(std::move(item));
    QCoreApplication::postEvent(s.dispatcher, new QEvent(itemEvent));
    return true;
}

void waitFor(completion& c)
{
    std::unique_lock<std::mutex> hold(c.lock);
    // The predicate covers spurious wakes and a completion that came before the wait began.
    c.finished.wait(hold, [&] { return c.done; });
}
}

// Internals shared with the window classes.
gwindowHandle registerWindowHandle(gwindow* w)
{
    qtlayer::layerState& s = qtlayer::state();
    std::lock_guard<std::mutex> hold(s.lock);
    // Counts up instead of reusing freed numbers, so a stale handle does not reach a newer window.
    gwindowHandle h = s.nextHandle++;
    s.windows.emplace(h, w);
    return h;
}

void unregisterWindowHandle(gwindowHandle h)
{
    std::vector<qtlayer::queuedItem> dropped;
    {
        qtlayer::layerState& s = qtlayer::state();
        std::lock_guard<std::mutex> hold(s.lock);
        s.windows.erase(h);
        for (auto it = s.queue.begin(); it != s.queue.end();) {
            if (it->window == h) {
                dropped.push_back(std::move(*it));
                it = s.queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Runs after the lock is released: a payload's destructor may call back into this queue, and
    // the mutex is not recursive.
    qtlayer::finish(dropped);
}

gwindow* windowFromHandle(gwindowHandle h)
{
    qtlayer::layerState& s = qtlayer::state();
    std::lock_guard<std::mutex> hold(s.lock);
    auto it = s.windows.find(h);
    return it == s.windows.end() ? nullptr : it->second;
}
