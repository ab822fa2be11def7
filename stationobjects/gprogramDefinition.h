#pragma once
// Script programs of the station file: a PROGRAM block of the station, and the PROGRAM entries
// that a structured driver keeps for itself.
#include <atomic>
#include <cstdint>

#include "base/gintervalTimer.h"
#include "base/gthreadBudget.h"
#include "base/gobject.h"
#include "base/gyesNo.h"
#include "definition/gdefinitionObject.h"
#include "definition/gparseObject.h"
#include "script/sclSource.h"

class gdriver;
class gprogramDefinition;
class gscheduleEntry;

// The INTERVAL of a program: each firing starts the program, unless the run that the program
// started on its own (at a firing, or at the station open) still goes. A firing that finds it
// running is skipped: a program slower than its interval runs back to back rather than piling
// up a thread per tick. The first skip of a spell of overruns is journaled; the spell ends once
// a run ended before the next firing. A run that still waits for its thread has not run at
// all: the first firing that finds it so says that it waits, never that it runs long, once
// until a run began. A run that ended on a script error whose report is still open is no
// overrun: the first firing that finds one is journaled as such, once per spell of the
// program's errors (sclSource::errorSpellBegins), and none of them counts as a skip.
class gprogramTimer : public gintervalTimer {
public:
    explicit gprogramTimer(gprogramDefinition& program) : program(program) {}
    void fire() override;

    gprogramDefinition& program;

private:
    // The timer service's thread alone reads and writes them.
    int32_t skippedInRun = 0;
    bool overrunJournaled = false;
    bool reportWaitJournaled = false;
    bool threadWaitJournaled = false;
};

class gprogramDefinition : public gdefinitionObject, public sclSource {
public:
    gprogramDefinition() = default;
    ~gprogramDefinition() override;

    gyesNo execAtStartup = gyesNo::notGiven; // EXEC_AT_STARTUP
    gprogramTimer intervalTimer{*this};      // its interval -1 until INTERVAL
    gscheduleEntry* schedules = nullptr;     // the SCHEDULE sub-blocks, newest first; owned

    gdatabaseTableType* getClass() const override;
    // EXEC_AT_STARTUP, INTERVAL (seconds), SCHEDULE (a sub-block), SHOW_ALWAYS, then the
    // program text's keywords, then TITLE and END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;

    const gstr& getName() const override { return name; }
    // A program of the station's PROGRAM table.
    sclSource* findLocalProgram(const gstr& programName) override;
    int isInternal() const override { return 0; }

    // Starts the program, without arguments, as a task of its own, of the kind given (at the
    // station open, or at its interval); the caller goes on at once. Nothing while script tasks
    // may not start.
    void start(threadHolder holder);
    // True from a start until the task of that run is gone (its program ended, or it never
    // ran).
    bool isRunningOnItsOwn() const { return ownRunState.load() != ownRunIdle; }
    // True from a start until the run has its thread.
    bool waitsForItsThread() const { return ownRunState.load() == ownRunWaiting; }
    // True while the run that the program started on its own ended on a script error whose
    // report the task waits for.
    bool waitsForItsErrorReport() const { return ownRunState.load() == ownRunAwaitingReport; }

private:
    class ownRun;
    enum ownRunState_t : int32_t { ownRunIdle, ownRunWaiting, ownRunGoing, ownRunAwaitingReport };
    std::atomic<ownRunState_t> ownRunState{ownRunIdle};
};

// A driver's own program. Its parse interface comes first; the driver's table holds it by its
// gobject part.
class gdriverProgram : public gparseObject, public gobject, public sclSource {
public:
    gdriver* owner = nullptr;           // the driver whose table holds it; set when the driver opens it
    gyesNo internal = gyesNo::notGiven; // INTERNAL

    // INTERNAL (YES or NO), then the program text's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // An INTERNAL not given is NO; the entry is defined from its END on.
    void setDefaults() override;

    const gstr& getName() const override { return name; }
    // A program of the same driver.
    sclSource* findLocalProgram(const gstr& programName) override;
    int isInternal() const override { return isYes(internal) ? 1 : 0; }
};
