#include "screens/gblinkThread.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"
#include "registers/gsoundEvents.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"

std::atomic<int32_t> blinkPhase{0};

namespace {
struct blinkThreadState {
    gqueue list;
    // The list's length, for readers that do not take its lock.
    std::atomic<int32_t> count{0};
    // Start and stop; never taken while holding the list's mutex.
    std::mutex control;
    bool running = false;
    std::atomic<bool> stopping{false};
    gevent stop{false, false};
    gevent ended{false, false};
};

blinkThreadState& state()
{
    // Never destroyed: indicators may leave the list while the program's statics go.
    static blinkThreadState* s = new blinkThreadState;
    return *s;
}

void run()
{
    blinkThreadState& s = state();
    uint32_t due = getTickCount() + getBlinkInterval();
    for (;;) {
        const uint32_t interval = getBlinkInterval();
        // A clock that stands still (a test's) must not stretch the waits without end.
        const int32_t left = std::clamp(static_cast<int32_t>(due - getTickCount()), 0, static_cast<int32_t>(interval));
        if (s.stop.wait(gtimeout(left)) || s.stopping)
            break;
        blinkStep();
        due += interval;
        // A step that fell a whole interval behind (a suspended machine, a busy one) starts the
        // schedule again rather than blinking in bursts to catch up.
        if (static_cast<int32_t>(getTickCount() - due) >= static_cast<int32_t>(interval))
            due = getTickCount() + interval;
    }
    s.ended.set();
}
}

gqueue& blinkingList()
{
    return state().list;
}

void setLinkBlinking(gqueueObject& link, int32_t flag)
{
    blinkThreadState& s = state();
    gmutexLock lock(s.list.mutex);
    if (flag && !link.owner) {
        link.queue(s.list);
        ++s.count;
    } else if (!flag && link.owner) {
        link.remove();
        --s.count;
    }
}

bool hasBlinkingIndicators()
{
    return state().count.load() > 0;
}

void blinkStep()
{
    gqueue& list = state().list;
    bool sound = false;
    {
        gmutexLock lock(list.mutex);
        const int32_t phase = blinkPhase.load() == 0 ? 1 : 0;
        blinkPhase = phase;
        sound = list.oldest && phase == 0 && alarmSoundFlag.load();
        std::vector<gscreen*> screens;
        for (gqueueObject* link = list.oldest; link; link = link->newer) {
            auto* indicator = link->get<gindBlinkableObject>();
            indicator->queueRedraw(0);
            if (std::find(screens.begin(), screens.end(), &indicator->owner) == screens.end())
                screens.push_back(&indicator->owner);
        }
        // Handed over while the list is held, so no screen of the list can go meanwhile.
        for (gscreen* screen : screens)
            screen->handOverChangedAreas();
    }
    // The sound plays without waiting, and outside the list's mutex all the same.
    if (sound)
        playEventSound(soundAlarm, 1);
}

bool startBlinkThread()
{
    blinkThreadState& s = state();
    std::lock_guard<std::mutex> lock(s.control);
    if (s.running)
        return true;
    s.stopping = false;
    s.stop.reset();
    s.ended.reset();
    s.running = startThread(run, threadPriority::belowNormal, false);
    return s.running;
}

void stopBlinkThread()
{
    blinkThreadState& s = state();
    std::lock_guard<std::mutex> lock(s.control);
    if (!s.running)
        return;
    {
        // Under the list's mutex, so a step in progress finishes first.
        gmutexLock listLock(s.list.mutex);
        s.stopping = true;
    }
    s.stop.set();
    s.ended.wait();
    s.running = false;
}

bool isBlinkThreadRunning()
{
    blinkThreadState& s = state();
    std::lock_guard<std::mutex> lock(s.control);
    return s.running;
}
