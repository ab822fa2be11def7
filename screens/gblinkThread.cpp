#include "screens/gblinkThread.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/glockOrder.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "registers/gsoundEvents.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"

std::atomic<int32_t> blinkPhase{0};

namespace {
struct blinkThreadState {
    gqueue list{glockRank::blinkList};
    // The list's length, for readers that do not take its lock.
    std::atomic<int32_t> count{0};
    // Start and stop; never taken while holding the list's mutex.
    grankedMutex control{glockRank::blinkControl};
    bool running = false;
    std::atomic<bool> stopping{false};
    gevent stop{false, false};
    gevent ended{false, false};
    // The first step's time, taken by the start so that the schedule begins at the start.
    uint32_t firstDue = 0;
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
    uint32_t due = s.firstDue;
    for (;;) {
        const uint32_t interval = getBlinkInterval();
        const uint32_t now = getTickCount();
        // A clock set back (another one installed) or a shorter interval starts the schedule again.
        if (static_cast<int32_t>(due - now) > static_cast<int32_t>(interval))
            due = now + interval;
        const auto left = static_cast<uint32_t>(std::max(0, static_cast<int32_t>(due - now)));
        // A clock moved by hand is looked at again within its blind wait; the system's is slept on.
        if (s.stop.wait(gtimeout(std::min(left, gclock::current().longestBlindWait()))) || s.stopping)
            break;
        const uint32_t woke = getTickCount();
        if (static_cast<int32_t>(due - woke) > 0)
            continue;
        blinkStep();
        // A step taken a whole interval late (a suspended machine, a busy one) starts the
        // schedule again from it rather than blinking in bursts to catch up. Its lateness is
        // judged when it woke: a clock read after the step would count the next, not yet taken.
        due = static_cast<int32_t>(woke - due) >= static_cast<int32_t>(interval) ? woke + interval : due + interval;
    }
    s.ended.set();
}
}

gqueue& blinkingList() { return state().list; }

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

bool hasBlinkingIndicators() { return state().count.load() > 0; }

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
    std::lock_guard lock(s.control);
    if (s.running)
        return true;
    s.stopping = false;
    s.stop.reset();
    s.ended.reset();
    s.firstDue = getTickCount() + getBlinkInterval();
    s.running = startThread(run, threadPriority::belowNormal, false);
    return s.running;
}

void stopBlinkThread()
{
    blinkThreadState& s = state();
    std::lock_guard lock(s.control);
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
    std::lock_guard lock(s.control);
    return s.running;
}
