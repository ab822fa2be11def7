/*
 * Brings a station into service, closes it and takes its model apart by walking ordered tables of
 * named steps. One template runs the open, close and destroy tables: it shows each result to an
 * optional observer, journals failures and goes on, while the checks after a read stop at their
 * first fault. Closing reaches the destruction steps through destroyStationModel, which also
 * serves after a read that failed. A shared mark of the queue's length, set before a read, lets
 * destruction drop what that read queued and keep what waited before it. The order within each
 * table matters, since steps rely on services that earlier ones started or stopped.
 */
#include "station/gstationSequence.h"

#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/gintervalTimer.h"
#include "base/gjournalSink.h"
#include "base/grequest.h"
#include "base/gstationPath.h"
#include "base/plog.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gstationAlarms.h"
#include "definition/gstationFeatures.h"
#include "definition/gstationLock.h"
#include "definition/gstationState.h"
#include "drivers/gparameterProcessor.h"
#include "drivers/gqlbusPorts.h"
#include "drivers/gstoredValueWatcher.h"
#include "drivers/jserialPortTable.h"
#include "network/glinkSession.h"
#include "network/gremoteCommandConnections.h"
#include "network/gremoteRegisterLink.h"
#include "network/gremoteStation.h"
#include "network/gremoteValueConnections.h"
#include "registers/gbistateDelayTimer.h"
#include "registers/gdeferredObject.h"
#include "registers/ggrandSummaryList.h"
#include "registers/ghostProbe.h"
#include "registers/gpingSource.h"
#include "registers/gregister.h"
#include "registers/gregisterDialogs.h"
#include "registers/gregisterEventTask.h"
#include "registers/registerData.h"
#include "registers/stationParameterStore.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gimageDefinition.h"
#include "screens/gscreenWindows.h"
#include "stationobjects/gdeviceSettings.h"
#include "script/sclThreadTask.h"
#include "station/gstationReader.h"
#include "script/gprogramSchedule.h"

namespace {
constexpr int stationOpenedText = 59020;
constexpr int stationClosedText = 59021;
// This text and the next are given as overrunText by the endTasks and stopAllPorts steps; they
// replace the English sentence that runSteps otherwise builds from the step's name.
constexpr int tasksOverranText = 59294;
constexpr int portsOverranText = 59295;

// Held in a function so that the object is built at the first use, whatever the order in which
// other statics are initialised. It starts empty, and the callers test it before calling it.
gstationStepObserver& observer()
{
    static gstationStepObserver instance;
    return instance;
}

// The requests queued before the last read began, while the model it read has not started;
// -1 once that model started or went.
int32_t& requestsBeforeModel()
{
    // Minus one and zero differ: 0 means that a read began with nothing queued, so whatever is
    // queued since belongs to its model; -1 means that there is nothing to take back.
    static int32_t count = -1;
    return count;
}

// A false answer becomes failed, which runSteps journals before it goes on; refused is shown to
// the observer but not journaled there.
gstepResult doneIf(bool ok) { return ok ? gstepResult::done : gstepResult::failed; }

// A service thread that runs only when it has work: 1 started, 0 nothing to run, -1 refused.
gstepResult startedIf(int started)
{
    return started > 0 ? gstepResult::done : started == 0 ? gstepResult::nothingToDo : gstepResult::refused;
}

// Loads the pattern by its number and puts the argument in it. The opened entry passes the
// station's path, the closed one an empty string.
void writeStationEntry(int textId, const gstr& argument)
{
    gstr pattern;
    pattern.loadString(textId);
    gstr text;
    text.appendFormat(pattern, argument);
    plog::write(text, plogKind::station, plogWindow::shown, plogReach::forwarded);
}

// Open steps.

gstepResult computeStamp(gstationOpening& opening)
{
    // Reads the station file itself, so the file must still be open: openStationFile closes it
    // only after startStation returns.
    if (opening.file.computeStamp(gstationStamp))
        return gstepResult::done;
    // A failed computation may not leave a partial or earlier stamp behind. The station still
    // opens, with a stamp of zeros.
    std::memset(gstationStamp, 0, sizeof gstationStamp);
    return gstepResult::failed;
}

// From here closeStation has something to close, as it tests gstationIsOpen. The flag is set
// before the counters advance, so code that reacts to a counter finds the new state.
gstepResult markStationOpen(gstationOpening&)
{
    gstationIsOpen = 1;
    advanceLocalStationOpening();
    advanceStationChangeCounters();
    return gstepResult::done;
}

gstepResult journalStationOpened(gstationOpening& opening)
{
    writeStationEntry(stationOpenedText, opening.path);
    return gstepResult::done;
}

// The station's start request: kept values come back, then the data objects fed by PARAMETER
// take their defaults.
class gstationStartRequest : public grequest {
public:
    void execute() override
    {
        runDeferredObjects();
        startParameterProcessors();
    }
};

gstepResult queueStationStartRequest(gstationOpening&)
{
    // Either kind of work is enough to queue the request; with neither, no request is made and the
    // step answers nothingToDo.
    if (!hasDeferredObjects() && !hasParameterProcessors())
        return gstepResult::nothingToDo;
    (new gstationStartRequest)->queue(grequestWait::senderGoesOn);
    return gstepResult::done;
}

// The worker runs what the model queued while it was read: its destruction takes nothing.
bool startModelRequests()
{
    // The mark is cleared only once the worker has started. If the start is refused, the mark
    // stays, and a later destruction can still cancel the requests that the read queued.
    if (!startRequestQueue())
        return false;
    requestsBeforeModel() = -1;
    return true;
}

// Every grand summary starts off.
gstepResult queueStationAlarmRequest(gstationOpening&)
{
    if (!hasGrandSummaries())
        return gstepResult::nothingToDo;
    (new gstationAlarmRequest(0, 0, 0))->queue(grequestWait::senderGoesOn);
    return gstepResult::done;
}

// Close steps.

gstepResult markStationClosed()
{
    // The reverse of markStationOpen, with the alarm counts and the stamp cleared too. It runs
    // before destroyStationModel in the close sequence, so the flag already reads closed while the
    // tables are emptied.
    gstationIsOpen = 0;
    gstationAlarmCount = 0;
    gstationUnacknowledgedCount = 0;
    std::memset(gstationStamp, 0, sizeof gstationStamp);
    advanceLocalStationOpening();
    advanceStationChangeCounters();
    return gstepResult::done;
}

gstepResult journalStationClosed()
{
    writeStationEntry(stationClosedText, gstr());
    return gstepResult::done;
}

// Destroy steps.

// What a close stopped, or what the model queued while it was read: requests queued while no
// station was open wait for the next one, also across a failed read.
gstepResult flushRequests()
{
    // Takes the mark and resets it in one go, so a second destruction without a new read cancels
    // nothing.
    const int32_t keep = std::exchange(requestsBeforeModel(), -1);
    // A queue that was stopped is flushed whole, whatever the mark says; the mark only matters for
    // a model whose requests never ran.
    if (isRequestQueueStopping()) {
        flushRequestQueue();
        return gstepResult::done;
    }
    // With 3 requests waiting before the read and 5 now, keep is 3 and the 2 that the model added
    // are cancelled. With 3 still waiting, or a mark of -1, nothing is touched.
    if (keep < 0 || countQueuedRequests() <= keep)
        return gstepResult::nothingToDo;
    cancelRequestsAfter(keep);
    return gstepResult::done;
}

// Runs every step in the table's order; no result ends the loop, so a step must cope with an
// earlier one having failed. The arguments are passed by reference to each step: the
// gstationOpening when opening, none for close and destroy.
template <typename stepType, typename... argumentTypes>
void runSteps(const char* sequence, std::span<const stepType> steps, argumentTypes&... arguments)
{
    for (const stepType& step : steps) {
        gstepResult result = step.run(arguments...);
        if (observer())
            observer()(step.name, result);
        if (result == gstepResult::failed) {
            gstr text(sequence);
            text.append(": ");
            text.append(step.name);
            text.append(" failed; the sequence goes on without it");
            writeJournalEntry(text, journalFaultKind);
        }
        // Only gstationCloseStep is read for overrunText and finish; for open steps this branch is
        // discarded when the template is instantiated, so their type needs neither member.
        if constexpr (std::is_same_v<stepType, gstationCloseStep>) {
            if (result == gstepResult::overran) {
                gstr text;
                if (step.overrunText) {
                    text.loadString(step.overrunText);
                } else {
                    text = sequence;
                    text.append(": ");
                    text.append(step.name);
                    text.append(step.finish ? " outlived its bound; waiting for it to end" : " outlived its bound");
                }
                // Journaled before finish is called, because finish may wait without limit, as the
                // one for the ports does; the entry then tells why closing takes so long.
                writeJournalEntry(text, journalFaultKind);
                if (step.finish)
                    step.finish();
            }
        }
    }
}
}

// The sequences. A service adds its step on the line where its turn comes; the comments hold
// the places of the services that do not exist yet.

std::span<const gstationReadCheck> stationReadChecks()
{
    // Static, so that the returned span points at storage that outlives the call. The same holds
    // for the three step tables below.
    static const std::vector<gstationReadCheck> checks = {
        {"prepareAllPorts", [] { return prepareAllPorts() ? 0 : stationResult::incompletePorts; }},
        {"releaseImageDefinitions",
         [] {
             // Reached only when prepareAllPorts succeeded, since runStationReadChecks returns at
             // the first non-zero result.
             releaseImageDefinitions();
             return 0;
         }},
    };
    return checks;
}

// The request queue starts before the steps that put requests on it, and holdProgramStarts and
// releaseProgramStarts enclose the starting of devices, ports, programs, scheduler and servers.
// Put a new service between those two if programs must find it running.
std::span<const gstationOpenStep> stationOpenSteps()
{
    static const std::vector<gstationOpenStep> steps = {
        {"computeStamp", computeStamp},
        {"markStationOpen", markStationOpen},
        {"armLogPortGate",
         [](gstationOpening&) {
             armLogPortGate();
             return gstepResult::done;
         }},
        {"journalStationOpened", journalStationOpened},
        {"redrawRegisterIndicators",
         [](gstationOpening&) {
             redrawRegisterIndicators(localStation);
             return gstepResult::done;
         }},
        {"startRequestQueue", [](gstationOpening&) { return startModelRequests() ? gstepResult::done : gstepResult::refused; }},
        {"resetBookkeeping",
         [](gstationOpening&) {
             // Remote command connections are closed before commands are allowed again, so none is
             // carried over from before this opening. The endTasks step of the close sequence
             // stops them in turn.
             installRegisterEventTasks();
             sclThreadTask::resetBookkeeping();
             closeRemoteCommandConnections();
             allowRemoteCommands();
             return gstepResult::done;
         }},
        // The station's own threads first: programs that start from here on (the start-up
        // ones, those a register's change starts) wait until its services run.
        {"holdProgramStarts",
         [](gstationOpening&) {
             // Must be matched by the releaseStarts step further down. No result ends the sequence
             // in between, so the release is reached even when a service fails to start.
             sclThreadTask::holdStarts();
             return gstepResult::done;
         }},
        {"initialiseAllDevices", [](gstationOpening&) { return doneIf(initialiseAllDevices()); }},
        {"queueStationStartRequest", queueStationStartRequest},
        {"resolveRegisterLinks",
         [](gstationOpening&) {
             resolveRegisterLinks();
             return gstepResult::done;
         }},
        // A port left without a thread is journaled by name; the others poll.
        {"startPortThreads", [](gstationOpening&) { return startPortThreads() == 0 ? gstepResult::done : gstepResult::refused; }},
        {"allowHostProbes", [](gstationOpening&) { return allowHostProbes() ? gstepResult::done : gstepResult::nothingToDo; }},
        {"startPrograms", [](gstationOpening&) { return startPrograms() ? gstepResult::done : gstepResult::nothingToDo; }},
        {"startScheduler", [](gstationOpening&) { return startedIf(startScheduler()); }},
        {"startTimerService", [](gstationOpening&) { return startedIf(startTimerService()); }},
        {"startLinkServer",
         [](gstationOpening&) {
             startLinkServer();
             return gstepResult::done;
         }},
        {"markBusPortsUsedByStation",
         [](gstationOpening&) {
             markBusPortsUsedByStation();
             return gstepResult::done;
         }},
        {"queueStationAlarmRequest", queueStationAlarmRequest},
        {"startRemoteValueConnections",
         [](gstationOpening&) { return startRemoteValueConnections() ? gstepResult::done : gstepResult::nothingToDo; }},
        {"releaseProgramStarts",
         [](gstationOpening&) {
             sclThreadTask::releaseStarts();
             return gstepResult::done;
         }},
        // Last: windows are made on the user-interface thread, and whatever they cost (a large
        // picture, a modal screen waiting for its operator) never delays polling, programs or
        // the link. A screen's window draws the values as they are when it attaches.
        {"showScreens", [](gstationOpening&) { return showStationScreens() ? gstepResult::done : gstepResult::nothingToDo; }},
    };
    return steps;
}

// Tasks end first, then the servers, timers and windows, then the ports, and the request queue
// after them; only then is the model destroyed. A step that uses station objects therefore belongs
// above destroyStationModel, and the queue must have stopped before it, or the destruction is
// refused.
std::span<const gstationCloseStep> stationCloseSteps()
{
    static const std::vector<gstationCloseStep> steps = {
        {"closeRegisterDialogs", [] { return closeRegisterDialogs() ? gstepResult::done : gstepResult::nothingToDo; }, nullptr},
        {"endTasks",
         [] {
             // A task waiting for a command on another computer is released by its link's end.
             stopRemoteCommands();
             closeRemoteCommandConnections();
             // A task that outlasts the bound gives overran: runSteps journals the overrun text,
             // then calls the second function of this step, and the closing goes on.
             return sclThreadTask::endTasks() ? gstepResult::done : gstepResult::overran;
         },
         [] { sclThreadTask::queryQuit(1); }, tasksOverranText},
        // Under the bus mutex: a bus request being answered ends before the station goes.
        {"releaseBusPortsFromStation",
         [] {
             releaseBusPortsFromStation();
             return gstepResult::done;
         },
         nullptr},
        {"stopLinkServer",
         [] {
             stopLinkServer();
             return gstepResult::done;
         },
         nullptr},
        {"stopHostProbes",
         [] {
             stopHostProbes();
             return gstepResult::done;
         },
         nullptr},
        {"stopTimerService",
         [] {
             stopTimerService();
             return gstepResult::done;
         },
         nullptr},
        {"stopScheduler",
         [] {
             stopScheduler();
             return gstepResult::done;
         },
         nullptr},
        {"closeScreenWindows",
         [] {
             closeScreenWindows();
             return gstepResult::done;
         },
         nullptr},
        // Before the ports go: a port whose thread never ran has nobody else to close its window.
        {"closePortWindows",
         [] {
             closePortWindows();
             return gstepResult::done;
         },
         nullptr},
        {"stopAllPorts", [] { return stopAllPorts() ? gstepResult::done : gstepResult::overran; },
         [] { portThreadCounter().waitForZero(gtimeout::forever); }, portsOverranText},
        // From here the linked stations queue nothing more for the links, which go with the model.
        {"releaseRegisterLinks",
         [] {
             releaseRegisterLinks();
             return gstepResult::done;
         },
         nullptr},
        {"stopBistateDelayTimer",
         [] {
             gbistateDelayTimer::stop();
             return gstepResult::done;
         },
         nullptr},
        {"stopRequestQueue", [] { return doneIf(stopRequestQueue()); }, nullptr},
        {"stopServerSessions",
         [] {
             closeLinkSessions();
             return gstepResult::done;
         },
         nullptr},
        {"markStationClosed", markStationClosed, nullptr},
        {"destroyStationModel", [] { return doneIf(destroyStationModel()); }, nullptr},
        {"clearStationPath",
         [] {
             // Undoes the path that openStationFile set before the read. It comes after the
             // model's destruction, so the path is still set while the objects go.
             gstationPath::set(gstr());
             return gstepResult::done;
         },
         nullptr},
        {"journalStationClosed", journalStationClosed, nullptr},
    };
    return steps;
}

// These steps run at the end of a close and also after a read that failed, when the open steps
// never ran. Each one must therefore cope with a half-built model and with services that were
// never started.
std::span<const gstationCloseStep> stationDestroySteps()
{
    static const std::vector<gstationCloseStep> steps = {
        {"stopRemoteValueConnections",
         [] {
             stopRemoteValueConnections();
             return gstepResult::done;
         },
         nullptr},
        {"flushRequestQueue", flushRequests, nullptr},
        {"emptyStationTables",
         [] {
             // Comes after flushRequestQueue, so the model's queued requests are dropped before
             // its objects leave the tables.
             emptyStationTables();
             return gstepResult::done;
         },
         nullptr},
        {"forgetRegisterSettingFailures",
         [] {
             forgetRegisterSettingFailures();
             return gstepResult::done;
         },
         nullptr},
        {"forgetDeviceSettingFailures",
         [] {
             forgetDeviceSettingFailures();
             return gstepResult::done;
         },
         nullptr},
        {"forgetParameterStoreFailures",
         [] {
             forgetParameterStoreFailures();
             return gstepResult::done;
         },
         nullptr},
        {"forgetStoredValueFailures",
         [] {
             forgetStoredValueFailures();
             return gstepResult::done;
         },
         nullptr},
        {"emptyImageLibrary",
         [] {
             // Takes the same mutex that the reader holds while it builds and checks a model; it
             // is released when this step returns.
             gmutexLock hold(stationLock);
             imageLibrary.empty();
             return gstepResult::done;
         },
         nullptr},
        {"clearStationFeatures",
         [] {
             clearStationFeatures();
             return gstepResult::done;
         },
         nullptr},
    };
    return steps;
}

int runStationReadChecks()
{
    for (const gstationReadCheck& check : stationReadChecks()) {
        int result = check.run();
        if (observer())
            observer()(check.name, result ? gstepResult::failed : gstepResult::done);
        if (result)
            return result;
    }
    return 0;
}

// Must come before the first block is read: a request queued by an object before the mark is set
// would count as older than the model and survive its destruction.
void noteModelReadStart() { requestsBeforeModel() = countQueuedRequests(); }

// Called once the file was read and checked, with stationLock already released. It answers
// nothing: a step that fails is journaled, and the station stays open without it.
void startStation(gfile& file, const gstr& path)
{
    gstationOpening opening{file, path};
    runSteps("station open", stationOpenSteps(), opening);
}

void closeStation()
{
    // A second call does nothing. Neither does a call after a failed read, because markStationOpen
    // never ran; that model is left to destroyStationModel.
    if (!gstationIsOpen)
        return;
    runStationSteps("station close", stationCloseSteps());
}

bool destroyStationModel()
{
    // The worker could be running a request that uses the model's objects, so nothing is destroyed
    // until its thread has ended. False means that the model was left untouched; true means that
    // the steps ran, even if one of them failed and was journaled.
    if (isRequestQueueRunning()) {
        writeJournalEntry("the station model was not destroyed: the request-queue thread still runs", journalFaultKind);
        return false;
    }
    runStationSteps("station model destruction", stationDestroySteps());
    return true;
}

// Gives callers outside the template the same running, observing and journaling for a table of
// close steps of their own.
void runStationSteps(const char* sequence, std::span<const gstationCloseStep> steps) { runSteps(sequence, steps); }

// Replaces the previous observer; an empty one turns observation off. It is called on the thread
// that runs the steps, after each step and before its failure or overrun is journaled.
void observeStationSteps(gstationStepObserver o) { observer() = std::move(o); }
