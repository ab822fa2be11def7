#include "stationobjects/gprogramDefinition.h"

#include "base/plog.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "script/sclInteractiveTask.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gprogramTable.h"
#include "stationobjects/gscheduleEntry.h"

namespace {
constexpr int intervalOverrunText = 59296;
constexpr int awaitingReportText = 60262;
constexpr int awaitingThreadText = 60727;
}

gdatabaseTableType* gprogramDefinition::getClass() const { return &programType; }

sclSource* gprogramDefinition::findLocalProgram(const gstr& programName) { return programTable.findElement(programName); }

sclSource* gdriverProgram::findLocalProgram(const gstr& programName)
{
    return owner ? owner->programs.findElement(programName) : nullptr;
}

void gprogramTimer::fire()
{
    if (program.waitsForItsErrorReport()) {
        if (!reportWaitJournaled) {
            reportWaitJournaled = true;
            gstr message("");
            message.appendFormat(gstr::loaded(awaitingReportText), program.getName());
            // A stopped program, in the colour of a fault: never that of a normal value.
            plog::write(message, plogKind::fault, plogWindow::shown, plogReach::forwarded);
        }
        return;
    }
    if (program.waitsForItsThread()) {
        // Not an overrun: the run has not begun. The wait itself is journaled where it began.
        if (!threadWaitJournaled) {
            threadWaitJournaled = true;
            gstr message("");
            message.appendFormat(gstr::loaded(awaitingThreadText), program.getName());
            plog::write(message, plogKind::fault, plogWindow::shown, plogReach::forwarded);
        }
        return;
    }
    threadWaitJournaled = false;
    if (program.isRunningOnItsOwn()) {
        ++skippedInRun;
        if (!overrunJournaled) {
            overrunJournaled = true;
            gstr message("");
            message.appendFormat(gstr::loaded(intervalOverrunText), program.getName());
            plog::write(message, plogKind::programNotice, plogWindow::shown, plogReach::forwarded);
        }
        return;
    }
    // A run that no firing found still going kept to its interval: the next overrun is news.
    if (skippedInRun == 0)
        overrunJournaled = false;
    skippedInRun = 0;
    if (!program.isInErrorSpell())
        reportWaitJournaled = false;
    program.start(threadHolder::timerProgram);
}

gprogramDefinition::~gprogramDefinition()
{
    while (gscheduleEntry* entry = schedules) {
        schedules = entry->next;
        delete entry;
    }
}

int gprogramDefinition::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwEXEC_AT_STARTUP: return parseYesNo(value, execAtStartup);
    case kwSHOW_ALWAYS: return parseYesNo(value, showAlways);
    case kwINTERVAL: {
        if (intervalTimer.interval != gintervalTimer::noInterval)
            return setter::givenTwice;
        gtimeout every;
        if (every.parse(value.c_str()) != 1 || every.milliseconds == 0 || every.milliseconds > INT32_MAX)
            return setter::badValue;
        intervalTimer.interval = static_cast<int32_t>(every.milliseconds);
        return setter::accepted;
    }
    case kwSCHEDULE: {
        if (value.length != 0)
            return setter::badValue;
        auto* entry = new gscheduleEntry(*this);
        entry->next = schedules;
        schedules = entry;
        openChild = entry;
        return setter::accepted;
    }
    default: break;
    }
    int result = sclSource::setAttribute(token, value, &openChild);
    return result != setter::unknown ? result : gdefinitionObject::setAttribute(token, value);
}

void gprogramDefinition::setDefaults()
{
    settleYesNo(execAtStartup, gyesNo::no);
    sclSource::setDefaults();
    gdefinitionObject::setDefaults();
}

int gdriverProgram::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwINTERNAL)
        return parseYesNo(value, internal);
    int result = sclSource::setAttribute(token, value, &openChild);
    return result != setter::unknown ? result : gparseObject::setAttribute(token, value);
}

// The task of a run that the program started on its own; the program learns that it is over
// when the task goes, whether its program ran or the task was dropped unrun.
class gprogramDefinition::ownRun : public sclInteractiveTask {
public:
    ownRun(gprogramDefinition& program, threadHolder holder) : sclInteractiveTask(program, nullptr, 0), owner(program)
    {
        setHolder(holder);
    }
    ~ownRun() override { owner.ownRunState.store(ownRunIdle); }

    void hasItsThread() override { owner.ownRunState.store(ownRunGoing); }

    // The report ends the run; from here until the task goes, a tick is no overrun. A program
    // that fails at every tick is reported once for the spell, as it is journaled: a box back
    // after every OK would take the keyboard from the operator's other questions.
    void reportError(const sclError& error, sclSource& erring) override
    {
        if (!reportedErrorBeganASpell())
            return;
        owner.ownRunState.store(ownRunAwaitingReport);
        sclInteractiveTask::reportError(error, erring);
    }

private:
    gprogramDefinition& owner;
};

void gprogramDefinition::start(threadHolder holder)
{
    if (!defined || !sclThreadTask::mayStart())
        return;
    ownRunState.store(ownRunWaiting);
    sclThreadTask::start(new ownRun(*this, holder));
}

void gdriverProgram::setDefaults()
{
    settleYesNo(internal, gyesNo::no);
    sclSource::setDefaults();
    gparseObject::setDefaults();
    defined = 1;
}
