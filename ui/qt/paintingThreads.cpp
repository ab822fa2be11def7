#include "ui/qt/paintingThreads.h"

#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/uithread.h"

namespace {
constexpr int32_t gatheringBoundMs = 2000;

// The pool's threads while they are made: each holds its own until all are there, so that no
// two pieces of the gathering share one.
struct gathering {
    std::mutex lock;
    int started = 0;
    bool released = false;
    std::condition_variable releasedNow;
};
}

int reservePaintingThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int wanted = std::max(1, pool->maxThreadCount());
    auto g = std::make_shared<gathering>();
    for (int i = 0; i < wanted; ++i)
        pool->start([g] {
            std::unique_lock<std::mutex> hold(g->lock);
            ++g->started;
            guiThread::current().wake();
            g->releasedNow.wait(hold, [&] { return g->released; });
        });
    guiThread::current().waitUntil(
        [&] {
            std::lock_guard<std::mutex> hold(g->lock);
            return g->started == wanted;
        },
        gatheringBoundMs);
    int kept = 0;
    {
        std::lock_guard<std::mutex> hold(g->lock);
        kept = g->started;
        g->released = true;
    }
    g->releasedNow.notify_all();
    // The pieces of the gathering that found no thread run later on those there are, and end.
    pool->setMaxThreadCount(std::max(1, kept));
    return kept;
}
