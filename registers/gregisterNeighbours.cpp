/*
 * Keeps one process-wide pointer per outside service that registers call, null until that service
 * is installed. Installing swaps the pointer in a single atomic step and returns the previous one,
 * so a caller can put it back; the objects themselves are not owned or deleted here.
 */
#include "registers/gregisterNeighbours.h"

#include <atomic>

namespace {
// Installed at start-up and removed at shutdown, read from any thread.
std::atomic<gregisterTaskStarter*> taskStarter{nullptr};
std::atomic<gstationAlarmCounters*> alarmCounters{nullptr};
std::atomic<gconsoleActivation*> consoleActivation{nullptr};
}

gregisterTaskStarter* gregisterTaskStarter::current() { return taskStarter.load(); }
gregisterTaskStarter* gregisterTaskStarter::install(gregisterTaskStarter* starter) { return taskStarter.exchange(starter); }

gstationAlarmCounters* gstationAlarmCounters::current() { return alarmCounters.load(); }
gstationAlarmCounters* gstationAlarmCounters::install(gstationAlarmCounters* counters)
{
    return alarmCounters.exchange(counters);
}

gconsoleActivation* gconsoleActivation::current() { return consoleActivation.load(); }
gconsoleActivation* gconsoleActivation::install(gconsoleActivation* activation) { return consoleActivation.exchange(activation); }
