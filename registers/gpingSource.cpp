/*
 * Parses the block of a PING source and keeps its timer. Keywords fill fields that start with
 * impossible values, setDefaults fills the gaps and puts the source in the shared list, and
 * isComplete then checks that a probe fits in the interval. allowHostProbes walks that list at the
 * station open to start the timers, and each firing goes to the installed prober.
 */
#include "registers/gpingSource.h"

#include <atomic>
#include <climits>

#include "base/glockOrder.h"
#include "base/gtimeout.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "registers/ghostProbe.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"

namespace {
gqueue& pingSources()
{
    // Never destroyed: sources leave it from the station model's destruction.
    static gqueue& list = *new gqueue(glockRank::pingSources);
    return list;
}

std::atomic<ghostProber*>& installedProber()
{
    static std::atomic<ghostProber*> prober{&gthreadHostProber::instance()};
    return prober;
}

// Seconds, one item, as whole milliseconds that a timer can hold; 0 when it is not that.
int parseMilliseconds(const gstr& value, int32_t& out)
{
    gtimeout t;
    // The limit keeps the narrowing to int32_t below from changing the value.
    if (t.parse(value.c_str()) != 1 || t.milliseconds > INT32_MAX)
        return 0;
    out = static_cast<int32_t>(t.milliseconds);
    return 1;
}
}

ghostProber* ghostProber::install(ghostProber* prober) { return installedProber().exchange(prober); }

gpingSource::~gpingSource()
{
    // allowHostProbes walks the list under this mutex, so a source cannot vanish in the middle of
    // the walk.
    gmutexLock lock(pingSources().mutex);
    link.remove();
}

int gpingSource::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwADDRESS:
        // Every address has a valid bit pattern, so a separate flag tells whether one was given.
        // The numeric keywords use starting values that their own checks refuse: -1 for the times
        // and 0 for RETRIES.
        if (hasAddress)
            return setter::givenTwice;
        if (parseIpAddress(value.c_str(), address, true) != 1)
            return setter::badValue;
        hasAddress = 1;
        return setter::accepted;
    case kwINTERVAL: {
        if (interval != -1)
            return setter::givenTwice;
        int32_t ms = 0;
        if (!parseMilliseconds(value, ms) || ms < 1000)
            return setter::badValue;
        interval = ms;
        return setter::accepted;
    }
    case kwTIMEOUT: {
        if (timeout != -1)
            return setter::givenTwice;
        int32_t ms = 0;
        if (!parseMilliseconds(value, ms) || ms == 0)
            return setter::badValue;
        timeout = ms;
        return setter::accepted;
    }
    case kwRETRIES: {
        if (retries != 0)
            return setter::givenTwice;
        int32_t count = 0;
        if (parseInteger(value.c_str(), count) != 1 || count <= 0)
            return setter::badValue;
        retries = count;
        return setter::accepted;
    }
    case kwERROR_AS_ALARM: return parseYesNo(value, errorAsAlarm);
    default: return gparseObject::setAttribute(token, value);
    }
}

void gpingSource::setDefaults()
{
    if (timeout == -1)
        timeout = defaultTimeout;
    if (retries == 0)
        retries = 1;
    settleYesNo(errorAsAlarm, gyesNo::no);
    // The timer has its own copy of the interval, and allowHostProbes adds it to the service
    // without setting it again.
    timer.interval = interval;
    {
        gmutexLock lock(pingSources().mutex);
        // A source that is already in the list is not queued a second time if the defaults are set
        // again.
        if (!link.owner)
            link.queue(pingSources());
    }
    gparseObject::setDefaults();
}

int gpingSource::isComplete()
{
    if (!hasAddress || interval == -1)
        return 0;
    // Reads the timeout and retries as setDefaults left them. The sum is 64 bits wide because the
    // product can exceed an int32_t. With the defaults it is 500 * 1 + 500 = 1000 ms, so an
    // interval of 1000 is refused and 1001 passes.
    const int64_t probe = static_cast<int64_t>(timeout) * retries + probeMargin;
    return interval > probe && gparseObject::isComplete() ? 1 : 0;
}

void gpingSource::setMasked(int32_t masked)
{
    if (masked)
        return;
    owner.owner.setError(registerError::raised, registerNews::told);
    timer.reschedule(1);
}

void gpingSource::probeTimer::fire()
{
    // The pointer is loaded once, so the null test and the call see the same prober even if
    // another is installed meanwhile.
    if (ghostProber* prober = installedProber().load())
        prober->probeDue(source);
}

int allowHostProbes()
{
    // Comes before the timers join: a first firing with the switch still off would be dropped by
    // probeDue, and the host would wait a whole interval.
    enableHostProbes();
    gqueue& list = pingSources();
    gmutexLock lock(list.mutex);
    int count = 0;
    for (gqueueObject* at = list.oldest; at; at = at->newer)
        if (at->get<gpingSource>()->timer.add(1))
            ++count;
    return count;
}
