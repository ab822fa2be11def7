/*
 * Runs the program's window messages on Qt's event loop. Other threads put messages and work into
 * one locked queue, and a Qt event posted with each item makes the user-interface thread take the
 * front item and run it; a caller that needs the outcome waits on a completion the item carries.
 * Accelerator keys and idle tasks hang on the same loop. start must run on the user-interface
 * thread once the application object exists; stop takes everything down again and releases the
 * callers still waiting.
 */
#include "platform/qt/qtlayer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/messagebox.h"
#include "platform/qt/dispatch.h"
#include "platform/qt/window.h"
#include "platform/uithread.h"
#include "platform/windowpost.h"

namespace {
// Carries no item: it only tells the dispatcher to take the next one from the queue.
const QEvent::Type itemEvent = static_cast<QEvent::Type>(QEvent::User + 401);

// The outcome of one item, shared by the waiting thread and the queue. Shared ownership lets a
// cancelled caller leave while the item can still complete into it.
struct completion {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool ran = false; // false when the item was dropped unhandled
    int64_t result = 0;
    std::exception_ptr error;

    void complete(int64_t value, std::exception_ptr e = nullptr, bool handled = true)
    {
        // The fields change together under the lock, so a waiter that sees done also sees the
        // matching result and error.
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        ran = handled;
        result = value;
        error = e;
        finished.notify_all();
    }
};

// One message or one piece of work for the user-interface thread, in the order posted.
struct queuedItem {
    gwindowHandle window = noWindow;
    gwindowMessage message;
    // When set, the item is work and the message is ignored; its window stays noWindow.
    std::function<void()> work;
    // Null when nobody waits; an exception is then reported on stderr instead of being passed on.
    std::shared_ptr<completion> done;
};

// Completes dropped items as not run, so that their callers wake: call then returns false and send
// returns 0. Call it without the layer's lock, because destroying a payload may run code that
// comes back to the layer.
void finish(std::vector<queuedItem>& items)
{
    for (queuedItem& item : items)
        if (item.done)
            item.done->complete(0, nullptr, false);
    items.clear(); // frees the payloads, outside every lock
}

class dispatcherObject : public QObject {
public:
    bool event(QEvent* e) override;
};

class acceleratorFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

struct layerState {
    std::mutex lock; // guards queue, windows and nextHandle; start and stop change running under it
    std::deque<queuedItem> queue;
    std::unordered_map<gwindowHandle, gwindow*> windows;
    gwindowHandle nextHandle = 1;
    // Read by worker threads without the lock: uiThread is published before running is set
    // (release), so a thread that sees running (acquire) sees the user-interface thread too.
    std::atomic<bool> running{false};
    dispatcherObject* dispatcher = nullptr;
    acceleratorFilter* filter = nullptr;
    QMetaObject::Connection idleConnection;
    std::atomic<std::thread::id> uiThread{};

    // Waits of the other threads.
    gpolledWait waits;

    std::optional<QFont> guiFont;
    // Not guarded by the lock: add, remove and run tasks on the user-interface thread only. The
    // map's order runs them in the order added.
    std::map<int, std::function<void()>> idleTasks;
    int nextIdleTask = 1;
};

layerState& state()
{
    static layerState s;
    return s;
}

// False on every thread while the layer is stopped, so send and call then fail in enqueue instead
// of running directly.
bool onUiThread()
{
    layerState& s = state();
    return s.running.load(std::memory_order_acquire) &&
           std::this_thread::get_id() == s.uiThread.load(std::memory_order_relaxed);
}

int64_t deliver(gwindow* w, gwindowMessage& m)
{
    return w->WindowProc(m);
}

bool dispatcherObject::event(QEvent* e)
{
    if (e->type() != itemEvent)
        return QObject::event(e);
    layerState& s = state();
    queuedItem item;
    gwindow* target = nullptr;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // Items can be withdrawn while their events stay posted. With three items posted and one
        // removed, three events meet two items, and the last finds nothing.
        if (s.queue.empty())
            return true;
        item = std::move(s.queue.front());
        s.queue.pop_front();
        // The window is looked up under the lock, but the item runs after its release, so a
        // handler may post, send or destroy windows.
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
            // Exceptions are caught here because they must not pass through Qt's event loop; a
            // waiting caller gets them rethrown on its own thread.
            error = std::current_exception();
        }
        if (item.done)
            item.done->complete(0, error);
        else if (error)
            std::fprintf(stderr, "morvik: work for the user interface failed\n");
        return true;
    }
    if (!target) {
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
        // Rethrown only to reach the exception's text.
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

// Queues the item and wakes the user-interface thread; false when the layer is not running
// or the window does not exist (the item is then handed back untouched).
bool enqueue(queuedItem& item)
{
    layerState& s = state();
    // Held until the event is posted: stop clears running under the same lock before it deletes
    // the dispatcher, so the dispatcher still exists here.
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.running)
        return false;
    if (item.window != noWindow && !s.windows.count(item.window))
        return false;
    s.queue.push_back(std::move(item));
    QCoreApplication::postEvent(s.dispatcher, new QEvent(itemEvent));
    return true;
}

// Has no time limit: it relies on every queued item being completed, by delivery, by its window's
// unregistering or by stop.
void waitFor(completion& c)
{
    std::unique_lock<std::mutex> hold(c.lock);
    c.finished.wait(hold, [&] { return c.done; });
}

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
        // Queueing would make this thread wait for itself. The direct call also overtakes messages
        // already posted.
        if (onUiThread()) {
            gwindow* w = windowFromHandle(window);
            return w ? deliver(w, message) : 0;
        }
        queuedItem item;
        item.window = window;
        item.message = std::move(message);
        auto done = std::make_shared<completion>();
        item.done = done;
        // The 0 for a missing window or a stopped layer looks the same as a handler's result of 0.
        if (!enqueue(item))
            return 0;
        waitFor(*done);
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
                // Takes posted messages only: one with a completion belongs to a send still
                // waiting for its result.
                if (it->window == window && !it->done && !it->work && it->message.message == message) {
                    taken.push_back(std::move(*it));
                    it = s.queue.erase(it);
                } else {
                    ++it;
                }
            }
        }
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
        // The caller's rectangle may be gone by the time queued work runs, so its value is
        // captured.
        std::optional<grect> copy;
        if (area)
            copy = *area;
        auto work = [window, copy] {
            // Looked up when the work runs, since the window may have been destroyed since it was
            // queued.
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

class qtUiThread : public guiThread {
public:
    bool isUiThread() override { return onUiThread(); }

    bool call(std::function<void()> work, gcallCancel* cancel) override
    {
        if (cancel && cancel->isCancelled())
            return false;
        if (onUiThread()) {
            work();
            return true;
        }
        auto done = std::make_shared<completion>();
        queuedItem item;
        item.work = std::move(work);
        item.done = done;
        if (!enqueue(item))
            return false;
        int32_t ticket = 0;
        if (cancel)
            ticket = cancel->onCancel([done] {
                // Taking the lock keeps the wake from falling between the waiter's look at the
                // cancel state and its sleep, where it would be lost.
                std::lock_guard<std::mutex> hold(done->lock);
                done->finished.notify_all();
            });
        {
            std::unique_lock<std::mutex> hold(done->lock);
            done->finished.wait(hold, [&] { return done->done || (cancel && cancel->isCancelled()); });
        }
        if (cancel)
            cancel->forget(ticket);
        std::lock_guard<std::mutex> hold(done->lock);
        // After a cancel the item stays queued and the work may still run, so it must not refer to
        // locals of a caller that has already left. Work that finished despite a cancel counts as
        // done.
        if (!done->done || !done->ran)
            return false;
        if (done->error)
            std::rethrow_exception(done->error);
        return true;
    }

    bool waitUntil(const std::function<bool()>& done, int32_t timeoutMs) override
    {
        if (onUiThread()) {
            QElapsedTimer clock;
            clock.start();
            // The tick makes the loop look at done() even when nothing else happens.
            QTimer tick;
            tick.start(10);
            QEventLoop loop;
            while (!done()) {
                // A negative timeout waits without limit. The condition gets a last look, as it
                // may have come true since the loop tested it.
                if (timeoutMs >= 0 && clock.elapsed() >= timeoutMs)
                    return done();
                // Queued messages and work are delivered in here, so handlers can run in the
                // middle of the caller's wait.
                loop.processEvents(QEventLoop::WaitForMoreEvents);
            }
            return true;
        }
        return state().waits.waitUntil(done, timeoutMs);
    }

    void wake() override
    {
        layerState& s = state();
        // Worker threads sleep in the polled wait and the user-interface thread in its event loop,
        // so each needs its own wake.
        s.waits.wake();
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.running && qApp)
            if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(qApp->thread()))
                d->wakeUp();
    }
};

qtPoster poster;
qtUiThread uiThread;

// Installed on the application, so it sees a key press before the focused widget does and looks it
// up in the accelerators of that widget's top-level window.
bool acceleratorFilter::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(e);
    QWidget* top = static_cast<QWidget*>(watched)->window();
    gwindow* frame = windowOf(top);
    if (!frame || frame->accelerators().empty())
        return false;
    uint32_t vk = virtualKeyFromQt(key->key());
    uint32_t modifiers = 0;
    if (key->modifiers() & Qt::ShiftModifier)
        modifiers |= accShift;
    if (key->modifiers() & Qt::ControlModifier)
        modifiers |= accControl;
    if (key->modifiers() & Qt::AltModifier)
        modifiers |= accAlt;
    for (const gaccelerator& a : frame->accelerators())
        if (a.key == vk && a.modifiers == modifiers)
            return frame->runCommand(a.command);
    return false;
}

// Called each time the event loop is about to sleep. The ids are collected first and looked up
// again one by one, so a task removed by an earlier one is skipped and a task added meanwhile
// waits for the next round.
void runIdleTasks()
{
    layerState& s = state();
    if (!s.running)
        return;
    // A task may add or remove tasks.
    std::vector<int> ids;
    for (auto& t : s.idleTasks)
        ids.push_back(t.first);
    for (int id : ids) {
        auto it = s.idleTasks.find(id);
        if (it != s.idleTasks.end()) {
            // A copy, because a task that removes itself would otherwise destroy the function
            // being run.
            auto task = it->second;
            task();
        }
    }
}
}

// Internals shared with the window classes.
gwindowHandle registerWindowHandle(gwindow* w)
{
    layerState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    // Handles count up and are not given out again, so a stale one finds no window instead of a
    // newer one.
    gwindowHandle h = s.nextHandle++;
    s.windows.emplace(h, w);
    return h;
}

void unregisterWindowHandle(gwindowHandle h)
{
    std::vector<queuedItem> dropped;
    {
        layerState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        // Erasing the window and sweeping its items happen under one lock, so no thread can queue
        // another item for it in between.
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
    finish(dropped);
}

// The lock ends with the return and no longer protects the window, so use the pointer only where
// the window cannot be destroyed meanwhile.
gwindow* windowFromHandle(gwindowHandle h)
{
    layerState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    auto it = s.windows.find(h);
    return it == s.windows.end() ? nullptr : it->second;
}

int gqtLayer::addIdleTask(std::function<void()> task)
{
    layerState& s = state();
    int id = s.nextIdleTask++;
    s.idleTasks.emplace(id, std::move(task));
    return id;
}

void gqtLayer::removeIdleTask(int id)
{
    state().idleTasks.erase(id);
}

void gqtLayer::start()
{
    layerState& s = state();
    if (s.running)
        return;
    // Created on the calling thread, which is where Qt will deliver its events.
    s.dispatcher = new dispatcherObject;
    s.filter = new acceleratorFilter;
    qApp->installEventFilter(s.filter);
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(qApp->thread()))
        s.idleConnection = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, s.dispatcher, runIdleTasks);
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.uiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        s.running.store(true, std::memory_order_release);
    }
    // Installed after running is set, so the first message through the poster is not refused.
    gwindowPoster::install(&poster);
    guiThread::install(&uiThread);
    installQtUserDialogs();
}

void gqtLayer::stop()
{
    layerState& s = state();
    if (!s.running)
        return;
    std::vector<queuedItem> dropped;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // Refusing new items and emptying the queue are one step under the lock, so nothing can
        // slip in behind the sweep.
        s.running.store(false, std::memory_order_release);
        while (!s.queue.empty()) {
            dropped.push_back(std::move(s.queue.front()));
            s.queue.pop_front();
        }
    }
    // Wakes the threads still waiting in send or call before the rest is taken down.
    finish(dropped);
    if (gwindowPoster::install(nullptr) != &poster)
        std::fprintf(stderr, "morvik: another window poster was installed over the layer's\n");
    guiThread::install(nullptr);
    removeQtUserDialogs();
    QObject::disconnect(s.idleConnection);
    qApp->removeEventFilter(s.filter);
    delete s.filter;
    s.filter = nullptr;
    // Qt discards events still posted to an object when it is deleted, so leftover wake-ups need
    // no handling.
    delete s.dispatcher;
    s.dispatcher = nullptr;
    s.idleTasks.clear();
}

bool gqtLayer::started()
{
    return state().running;
}

size_t gqtLayer::queuedCount()
{
    layerState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.queue.size();
}

QFont gqtLayer::defaultGuiFont()
{
    layerState& s = state();
    return s.guiFont ? *s.guiFont : QApplication::font();
}

void gqtLayer::setDefaultGuiFont(const QFont& font)
{
    state().guiFont = font;
}

QPalette gqtLayer::palette()
{
    return QApplication::palette();
}

gsize gqtLayer::dialogBaseUnits()
{
    QFontMetrics m(defaultGuiFont());
    // The average width of the letters, rounded, as dialog layouts have always measured it.
    int letters = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Halves round up: 52 letters 390 pixels wide give 390 / 26 = 15, and (15 + 1) / 2 = 8 for an
    // average of 7.5.
    return {(letters / 26 + 1) / 2, m.height()};
}

grect gqtLayer::mapDialogRect(const grect& units)
{
    gsize base = dialogBaseUnits();
    // Four horizontal units make one base width and eight vertical units one base height. With a
    // base of 8 by 16, 50 across gives 100 pixels and 14 down gives 28. The product is 64-bit, so
    // large units do not overflow before the division.
    auto mx = [&](int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * base.cx) / 4); };
    auto my = [&](int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * base.cy) / 8); };
    return {mx(units.left), my(units.top), mx(units.right), my(units.bottom)};
}
