#pragma once
// Script tasks that run on a worker thread of their own: the process-wide list of running
// tasks, the start delay, the CPU accounting of all task threads and the protocol by which
// the station close ends them.
#include <cstdint>

#include "base/gqueue.h"
#include "base/gstr.h"
#include "base/gthread.h"
#include "base/gthreadBudget.h"
#include "base/gtimeout.h"
#include "script/sclTask.h"

class sclThreadTask : public sclTask {
public:
    // What became of a task handed to start. Past runs and waits the task is gone (deleted, and
    // told by endsUnrun), its program unrun.
    enum class startOutcome {
        runs,    // its thread started
        waits,   // it waits for a place, or for another program's end (the system refused)
        joined,  // the same call already waited: that one runs for both
        refused, // too many programs of its kind wait, or the system refused it and none runs
        closed,  // the tasks are being ended
    };
    // What a starter asks of a call that finds the same one waiting (program, device, kind and
    // delay, no arguments): a call repeated while it waits runs once, so that a program that
    // RUNs itself in a loop cannot fill the memory with runs of itself.
    enum class ifTheSameCallWaits { queueAnother, joinIt };

    // The task of one program call; it waits startDelay ms on its thread before it runs.
    sclThreadTask(sclSource& program, const gptrArray<gargument>* arguments, int32_t startDelay);
    ~sclThreadTask() override;

    // The program's run; the task's thread calls it, and callers that have a thread of their
    // own may too.
    using sclTask::run;

    int allows(sclCategory category) override;
    int32_t defaultInstructionLimit() override { return -1; }
    // 1 once the tasks are told to end or forced to (within the time given).
    int isStopRequested(gtimeout timeout) override;
    void accountCpuTime() override;
    // A sleep of the program: 1 when the whole time passed, 0 when the tasks were asked to end.
    int wait(gtimeout timeout) override;
    gevent* getForceEvent() override;
    // Called before a task that never ran is deleted (ended before its start, or dropped while
    // it waited for a thread): a kind whose caller waits on the program tells it so.
    virtual void endsUnrun() {}
    // Called on the task's own thread as it begins, before the start delay.
    virtual void hasItsThread() {}

    // The kind of program, whose places it takes (base/gthreadBudget.h); set before the start.
    threadHolder holder() const { return holderKind; }
    void setHolder(threadHolder holder) { holderKind = holder; }

    // 1 while tasks may start (a station is open and its close has not begun).
    static int mayStart();
    // Lists and counts the task and starts its thread, which owns and deletes it. The threads
    // of the station's programs and ports are bounded together (base/gthreadBudget.h): a task
    // that finds no place for its kind waits for one, in its kind's order, as does one whose
    // thread the system refused while another program runs (whose end frees one). A freed
    // place goes first to a kind below the places it keeps, the one that holds fewest first,
    // then to the oldest that waits. The waits are journaled, the first few of a spell by name,
    // then how many others (paced), then its end. At most waitingPerKind programs of one kind
    // wait (the start-up and timer programs, one run per program, are bounded by the station
    // file): past them a task is refused, journaled once for the spell of its kind. When the
    // system refuses and no program runs, the task is dropped (journaled). Tasks that wait when
    // the tasks are ended are deleted unrun, as a task whose start delay had not passed.
    static startOutcome start(sclThreadTask* task, ifTheSameCallWaits policy = ifTheSameCallWaits::queueAnother);
    // A waiting task holds some 2 KB besides its arguments: a kind's whole queue stays within a
    // few megabytes, and a thousand programs that wait is already a station in trouble.
    static constexpr size_t waitingPerKind = 1024;
    // While held (the console's start-up, whose own threads come first), tasks wait however
    // many places are free; the last release starts them, within the bound, in their order.
    static void holdStarts();
    static void releaseStarts();
    // Asks every task to end and waits up to endTasksBound: 1 when none is left.
    static int endTasks();
    // For the tasks that outlived endTasks: asks the user (unless force) whether to force
    // them to end. 1 when none is left; 0 when the user keeps them running (tasks may then
    // start again) or forced tasks outlived forceBound.
    static int queryQuit(int force);
    // The question of queryQuit, naming the running programs oldest first; null when the
    // list is empty. The caller holds the counter's lock.
    static gstr makeForceQuitDialogMessage();
    // At the station opening: tasks may start, CPU accounting from now.
    static void resetBookkeeping();
    // Percentage of the time since the last reset that task threads spent on the processor.
    static double getCpuUsage();
    // The number of tasks started and not yet deleted; its event is signalled at zero.
    static gthreadSynchCounter& runningTaskCount();

    static gtimeout endTasksBound;
    static gtimeout forceBound;

    gqueueObject link{this};
    int32_t startDelay = -1;
    int64_t cpuStamp = 0;
    // Under the task count's lock: its wait for a thread was journaled; its place among those
    // that wait (lower first); it may be joined by the same call.
    bool waitJournaled = false;
    int64_t waitOrder = 0;
    bool joinable = false;

private:
    static void run(void* task);
    // Starts the thread of a task that holds a place; one the system refuses waits for another
    // program's end, or is dropped when none runs (and the next waiting one tries). What became
    // of the task given.
    static startOutcome launch(sclThreadTask* task);
    // False when the system refused the thread: the task's place is given back.
    static bool startThreadOf(sclThreadTask* task);

    threadHolder holderKind = threadHolder::startedProgram;
    const bool withArguments;
};
