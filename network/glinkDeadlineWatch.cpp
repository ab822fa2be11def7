#include "network/glinkDeadlineWatch.h"

#include <algorithm>
#include <chrono>

#include "base/gthread.h"
#include "platform/clock.h"
#include "platform/socket.h"

glinkDeadlineWatch& linkDeadlines()
{
    static glinkDeadlineWatch& watch = *new glinkDeadlineWatch;
    return watch;
}

bool glinkDeadlineWatch::arm(fsocket& socket, uint32_t ms)
{
    const uint32_t due = gclock::current().tickCount() + ms;
    bool refused = false;
    {
        std::lock_guard hold(lock);
        if (!started) {
            // Started once and kept: a connection a second would otherwise cost a thread each.
            started = gthread().start(runWatch, this);
            refused = !started;
        }
        if (started) {
            auto found = std::find_if(deadlines.begin(), deadlines.end(), [&](const deadline& d) { return d.socket == &socket; });
            if (found != deadlines.end())
                found->due = due;
            else
                deadlines.push_back({&socket, due});
        }
    }
    // Journaled with the watch's lock left: it is the last of the lock order.
    if (refused) {
        journalRefusedThread(threadUse::linkDeadlines);
        return false;
    }
    threadStarted(threadUse::linkDeadlines);
    changed.notify_one();
    return true;
}

void glinkDeadlineWatch::disarm(fsocket& socket)
{
    std::lock_guard hold(lock);
    std::erase_if(deadlines, [&](const deadline& d) { return d.socket == &socket; });
}

void glinkDeadlineWatch::runWatch(void* self) { static_cast<glinkDeadlineWatch*>(self)->watch(); }

void glinkDeadlineWatch::watch()
{
    grankedLock hold(lock);
    for (;;) {
        changed.wait(hold, [&] { return !deadlines.empty(); });
        // On the one clock, in steps no longer than it allows, so that a manual clock ends a
        // deadline when it is moved.
        gclock& clock = gclock::current();
        const uint32_t now = clock.tickCount();
        uint32_t nearest = clock.longestBlindWait();
        std::erase_if(deadlines, [&](const deadline& d) {
            const auto left = static_cast<int32_t>(d.due - now);
            if (left > 0) {
                nearest = std::min(nearest, static_cast<uint32_t>(left));
                return false;
            }
            d.socket->shutdown();
            return true;
        });
        if (!deadlines.empty())
            changed.wait_for(hold, std::chrono::milliseconds(nearest));
    }
}
