#include "registers/gbistateDelayTimer.h"

#include <atomic>
#include <mutex>

#include "base/glockOrder.h"
#include "base/grequest.h"
#include "base/gthread.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "registers/gregisterBistateSupplement.h"

namespace {
constexpr uint32_t tickMilliseconds = 50;

class grequestDelayedState : public grequest {
public:
    grequestDelayedState(gregisterBistateSupplement& supplement, int32_t state) : supplement(supplement), state(state) {}
    // The polarity was applied when the state entered the list.
    void execute() override { supplement.setState(state, 1, 1); }

private:
    gregisterBistateSupplement& supplement;
    int32_t state;
};

struct timerState {
    gqueue list{glockRank::delayedStates};
    // Start and stop; taken before the list's mutex, never while holding it.
    grankedMutex control{glockRank::delayTimerControl};
    bool running = false;
    std::atomic<bool> stopping{false};
    gevent stopped{false, false};
    gevent ended{false, false};
};

timerState& timer()
{
    // Never destroyed: registers may be deleted during exit, after static objects are gone.
    static timerState* state = new timerState;
    return *state;
}

void run()
{
    timerState& t = timer();
    for (;;) {
        t.list.event.wait();
        if (t.stopping)
            break;
        gbistateDelayTimer::releaseDue();
        if (t.stopped.wait(gtimeout(tickMilliseconds)))
            break;
    }
    t.ended.set();
}
}

gqueue& gbistateDelayTimer::pendingList() { return timer().list; }

bool gbistateDelayTimer::start()
{
    timerState& t = timer();
    {
        std::lock_guard lock(t.control);
        if (t.running)
            return true;
        t.stopping = false;
        t.stopped.reset();
        t.ended.reset();
        t.running = startThread(run, threadPriority::belowNormal, false);
        if (t.running) {
            threadStarted(threadUse::delayedStates);
            return true;
        }
    }
    journalRefusedThread(threadUse::delayedStates);
    return false;
}

int32_t gbistateDelayTimer::releaseDue()
{
    gqueue& list = timer().list;
    gmutexLock lock(list.mutex);
    const uint32_t now = getTickCount();
    int32_t released = 0;
    for (gqueueObject* entry = list.oldest; entry;) {
        gqueueObject* newer = entry->newer;
        auto* supplement = entry->get<gregisterBistateSupplement>();
        if (static_cast<int32_t>(supplement->dueTime - now) < 1) {
            entry->remove();
            // Queued before the mutex is left: a supplement being destroyed waits for it, and
            // the station close stops this timer before it stops the request queue.
            (new grequestDelayedState(*supplement, supplement->pendingState))->queue(grequestWait::senderGoesOn);
            ++released;
        }
        entry = newer;
    }
    return released;
}

void gbistateDelayTimer::stop()
{
    timerState& t = timer();
    std::lock_guard lock(t.control);
    if (!t.running)
        return;
    t.stopping = true;
    t.stopped.set();
    t.list.event.set(); // wakes a thread that waits for the list
    t.ended.wait();
    t.running = false;
    // The list's event means "not empty" again.
    gmutexLock listLock(t.list.mutex);
    if (!t.list.oldest)
        t.list.event.reset();
}

bool gbistateDelayTimer::isRunning()
{
    timerState& t = timer();
    std::lock_guard lock(t.control);
    return t.running;
}
