/*
 * Runs each due probe on a thread of its own and queues its outcome as a request. probeDue counts
 * the probe and starts the thread, probe sends the echoes until one decides or the tries run out,
 * and the count drops as its last step. The switch and the count in probeState let stopHostProbes
 * shut the door first and then wait for the threads already counted.
 */
#include "registers/ghostProbe.h"

#include <atomic>

#include "base/glockOrder.h"
#include "base/grequest.h"
#include "base/gsyncObjects.h"
#include "base/gthread.h"
#include "platform/ping.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"

namespace {

class systemPinger : public ghostPinger {
public:
    int ping(uint32_t address, uint32_t timeoutMs) override { return pingHost(address, timeoutMs); }
};

ghostPinger& systemPingerInstance()
{
    static systemPinger system;
    return system;
}

std::atomic<ghostPinger*>& installedPinger()
{
    static std::atomic<ghostPinger*> pinger{&systemPingerInstance()};
    return pinger;
}

struct probeState {
    gmutex mutex{glockRank::hostProbe};
    bool allowed = false; // the switch, under mutex
    gthreadSynchCounter running;
};

probeState& probes()
{
    // Never destroyed: a probe thread may still leave after the program's statics go.
    static probeState& state = *new probeState;
    return state;
}

// Keeps a reference to the supplement, not a copy, so the supplement must still exist when the
// request is executed.
class grequestPingState : public grequest {
public:
    grequestPingState(gregisterBistateSupplement& supplement, int32_t state) : supplement(supplement), state(state) {}
    void execute() override { supplement.setState(state, 0, 1); }

private:
    gregisterBistateSupplement& supplement;
    int32_t state;
};

class grequestPingError : public grequest {
public:
    explicit grequestPingError(gregister& reg) : reg(reg) {}
    void execute() override { reg.setError(registerError::raised, registerNews::told); }

private:
    gregister& reg;
};

bool stillAllowed()
{
    gmutexLock lock(probes().mutex);
    return probes().allowed;
}

void probe(void* argument)
{
    gpingSource& source = *static_cast<gpingSource*>(argument);
    probeState& state = probes();
    {
        gmutexLock lock(state.mutex);
        if (!state.allowed) {
            // Counted when the thread was asked for: the close may be waiting for it.
            --state.running;
            return;
        }
    }
    gregisterBistateSupplement& supplement = source.supplement();
    const uint32_t timeout = static_cast<uint32_t>(source.timeout);
    // The count is unsigned and is lowered before it is tested, so it must start at 1 or more;
    // setDefaults turns a missing RETRIES into 1. With 3, silent echoes take it to 2, 1 and 0, and
    // the third one queues state 1.
    uint32_t remaining = source.retries;
    for (;;) {
        // Loaded for each echo, so a newly installed pinger serves even a probe that is already
        // running.
        ghostPinger* pinger = installedPinger().load();
        int answer = pinger->ping(source.address, timeout);
        // Without ERROR_AS_ALARM YES the first -1 ends the probe. With it, -1 skips both tests and
        // uses up a try below, as silence does.
        if (answer == -1 && source.errorAsAlarm != gyesNo::yes) {
            (new grequestPingError(supplement.owner))->queue(grequestWait::senderGoesOn);
            break;
        }
        if (answer != 0 && answer != -1) {
            (new grequestPingState(supplement, answer == 1 ? 0 : 1))->queue(grequestWait::senderGoesOn);
            break;
        }
        if (--remaining < 1) {
            (new grequestPingState(supplement, 1))->queue(grequestWait::senderGoesOn);
            break;
        }
        // Asked only between echoes, after the current one has failed to decide; a stop here ends
        // the probe with no outcome queued.
        if (!stillAllowed())
            break;
    }
    // Must stay last: once the count is 0 stopHostProbes may return, and the source is not touched
    // after this.
    --state.running;
}

}

ghostPinger* ghostPinger::install(ghostPinger* pinger)
{
    return installedPinger().exchange(pinger ? pinger : &systemPingerInstance());
}

gthreadHostProber& gthreadHostProber::instance()
{
    static gthreadHostProber prober;
    return prober;
}

void gthreadHostProber::probeDue(gpingSource& source)
{
    if (source.supplement().owner.isMasked())
        return;
    probeState& state = probes();
    {
        gmutexLock lock(state.mutex);
        if (!state.allowed)
            return;
        // Counted before the thread exists, so that a close that comes before it runs waits.
        ++state.running;
    }
    const gstr probed = source.supplement().owner.name;
    gthread thread;
    if (thread.start(&probe, &source)) {
        threadStarted(threadUse::hostProbe, probed);
        return;
    }
    // No thread will run to lower the count, and without this stopHostProbes would wait forever.
    --state.running;
    journalRefusedThread(threadUse::hostProbe, probed);
}

void enableHostProbes()
{
    gmutexLock lock(probes().mutex);
    probes().allowed = true;
}

void stopHostProbes()
{
    {
        gmutexLock lock(probes().mutex);
        probes().allowed = false;
    }
    // Waits with the mutex released, because the running probes take it to read the switch and
    // could not finish otherwise.
    probes().running.waitForZero(gtimeout::forever);
}

int32_t runningHostProbes() { return probes().running; }
