#include "network/gsessionTimer.h"

#include <atomic>

#include "base/glockOrder.h"

namespace {

struct sessionTimer {
    gmutex hostLock{glockRank::sessionTimerHost}; // the main-window lock: the frame may go while a worker arms the timer
    gsessionTimerHost* host = nullptr;
    std::atomic<gsessionSignOn*> signOn{nullptr};
    uint32_t armedFor = 0; // the sign-on count when the timer was armed; under the sign-on lock
};

sessionTimer& timer()
{
    static sessionTimer t;
    return t;
}

void killTimer(sessionTimer& t)
{
    gmutexLock lock(t.hostLock);
    if (t.host)
        t.host->killSessionTimer();
}

}

void gsessionTimerHost::install(gsessionTimerHost* host)
{
    sessionTimer& t = timer();
    gmutexLock lock(t.hostLock);
    t.host = host;
}

void gsessionTimerHost::remove(gsessionTimerHost* host)
{
    sessionTimer& t = timer();
    gmutexLock lock(t.hostLock);
    if (t.host == host)
        t.host = nullptr;
}

void gsessionSignOn::install(gsessionSignOn* signOn) { timer().signOn = signOn; }

void armSessionTimer()
{
    sessionTimer& t = timer();
    killTimer(t);
    gsessionSignOn* signOn = t.signOn;
    if (!signOn)
        return;
    uint32_t duration = 0;
    {
        gmutexLock lock(signOn->lock());
        if (!signOn->isSignedOn() || (duration = signOn->sessionDuration()) == 0)
            return;
        t.armedFor = signOn->signOnCount();
    }
    gmutexLock lock(t.hostLock);
    if (t.host)
        t.host->setSessionTimer(duration);
}

void sessionTimerProc()
{
    sessionTimer& t = timer();
    killTimer(t);
    gsessionSignOn* signOn = t.signOn;
    if (!signOn)
        return;
    gmutexLock lock(signOn->lock());
    // Only the sign-on the timer was armed for ends: a user who signed on again since, or
    // nobody at all, is left alone.
    if (signOn->isSignedOn() && signOn->signOnCount() == t.armedFor)
        signOn->autoSignOff();
}
