// The bridge through which worker threads run work on the user-interface thread and wait
// for it; waits of the user-interface thread itself keep handling its events.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "ui/qt/layerqueue.h"

namespace qtlayer {
namespace {
// Work from other threads goes through the layer's queue, and the caller sleeps on a completion
// shared with the queued item.
class qtUiThread : public guiThread {
public:
    bool isUiThread() override { return onUiThread(); }

    bool call(std::function<void()> work, gcallCancel* cancel) override
    {
        if (cancel && cancel->isCancelled())
            return false;
        // Run in place: queuing the work and then waiting for it on its own thread would never
        // end.
        if (onUiThread()) {
            work();
            return true;
        }
        // Shared, because a cancelled caller can return while the queued item still holds the
        // completion.
        auto done = std::make_shared<completion>();
        queuedItem item;
        item.work = std::move(work);
        item.done = done;
        if (!enqueue(item))
            return false;
        int32_t ticket = 0;
        if (cancel)
            ticket = cancel->onCancel([done] {
                // Taking the lock keeps this notice from falling between the waiter's test and its
                // sleep, where it would be lost.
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
        // False covers both a cancelled wait and an item that was finished without being run.
        if (!done->done || !done->ran)
            return false;
        // An error recorded with the completion is thrown again here, in the calling thread.
        if (done->error)
            std::rethrow_exception(done->error);
        return true;
    }

    bool post(std::function<void()> work) override
    {
        queuedItem item;
        item.work = std::move(work);
        return enqueue(item);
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
                // A negative timeout waits without limit; at expiry the condition gets one last
                // look.
                if (timeoutMs >= 0 && clock.elapsed() >= timeoutMs)
                    return done();
                loop.processEvents(QEventLoop::WaitForMoreEvents);
            }
            return true;
        }
        return state().waits.waitUntil(done, timeoutMs);
    }

    void wake() override
    {
        layerState& s = state();
        // Wakes the waiting workers; the dispatcher below gets the user-interface thread out of
        // its own wait.
        s.waits.wake();
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.running && qApp)
            if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(qApp->thread()))
                d->wakeUp();
    }
};

qtUiThread bridge;
}

guiThread* uiBridge() { return &bridge; }
}
