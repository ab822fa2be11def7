#pragma once
// The layer's queue of work for the user-interface thread, shared by its dispatcher, poster,
// bridge, idle tasks and window handles. Internal to the window layer.
#include <QEvent>
#include <QFont>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/uithread.h"
#include "platform/windowpost.h"

class QKeyEvent;
class gwindow;
struct gaccelerator;

namespace qtlayer {
const QEvent::Type itemEvent = static_cast<QEvent::Type>(QEvent::User + 401);

struct completion {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool ran = false; // false when the item was dropped unhandled
    int64_t result = 0;
    std::exception_ptr error;

    void complete(int64_t value, std::exception_ptr e = nullptr, bool handled = true)
    {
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
    std::function<void()> work;
    std::shared_ptr<completion> done;
};

struct layerState {
    std::mutex lock; // guards queue, windows and nextHandle; start and stop change running under it
    std::deque<queuedItem> queue;
    std::unordered_map<gwindowHandle, gwindow*> windows;
    gwindowHandle nextHandle = 1;
    // Read by worker threads without the lock: uiThread is published before running is set
    // (release), so a thread that sees running (acquire) sees the user-interface thread too.
    std::atomic<bool> running{false};
    QObject* dispatcher = nullptr;
    QObject* filter = nullptr;
    QMetaObject::Connection idleConnection;
    std::atomic<std::thread::id> uiThread{};

    // Waits of the other threads.
    gpolledWait waits;

    std::optional<QFont> guiFont;
    std::map<int, std::function<void()>> idleTasks;
    int nextIdleTask = 1;
    std::function<void()> characterKeyWatch;
    std::function<void()> pressWatch;
};

layerState& state();
bool onUiThread();
int64_t deliver(gwindow* w, gwindowMessage& m);
// Completes the items as not run and frees their payloads, outside every lock.
void finish(std::vector<queuedItem>& items);
// Queues the item and wakes the user-interface thread; false when the layer is not running
// or the window does not exist (the item is then handed back untouched).
bool enqueue(queuedItem& item);
void waitFor(completion& c);

// The pieces that start installs.
QObject* makeDispatcher();
// The key filter: the watch of typed characters, then the frames' shortcuts.
QObject* makeAcceleratorFilter();
// Runs the command of the table's entry for the key through the window: true when it ran.
bool runAccelerator(gwindow& window, const std::vector<gaccelerator>& table, const QKeyEvent& key);
void runIdleTasks();
gwindowPoster* windowPoster();
guiThread* uiBridge();
}
