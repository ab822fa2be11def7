#pragma once
// Script tasks that run on a worker thread of their own: the process-wide list of running
// tasks, the start delay, the CPU accounting of all task threads and the protocol by which
// the station close ends them.
#include <cstdint>

#include "base/gqueue.h"
#include "base/gstr.h"
#include "base/gthread.h"
#include "base/gtimeout.h"
#include "script/sclTask.h"

class sclThreadTask : public sclTask {
public:
    // The task of one program call; it waits startDelay ms on its thread before it runs.
    sclThreadTask(sclSource& program, const gptrArray<gargument>* arguments, int32_t startDelay);
    ~sclThreadTask() override;

    // The program's run; the task's thread calls it, and callers that have a thread of their
    // own may too.
    using sclTask::run;

    int allows(int32_t category) override;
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

    // 1 while tasks may start (a station is open and its close has not begun).
    static int mayStart();
    // Lists and counts the task and starts its thread, which owns and deletes it. The threads
    // of the station's programs and ports are bounded together (base/gthreadBudget.h): a task
    // that finds every place taken waits for one, oldest first, as does one whose thread the
    // system refused while another program runs (whose end frees one); the waits are
    // journaled, the first few of a spell by name, then its end. When the system refuses and
    // no program runs, the task is unlisted, uncounted and deleted at once (journaled). Tasks
    // that wait when the tasks are ended are deleted unrun, as a task whose start delay had
    // not passed.
    static void start(sclThreadTask* task);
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
    // Its wait for a thread was journaled (under the task count's lock).
    bool waitJournaled = false;

private:
    static void run(void* task);
    // Starts the thread of a task that holds a place; one the system refuses waits for another
    // program's end, or is dropped when none runs (and the next waiting one tries).
    static void launch(sclThreadTask* task);
    // False when the system refused the thread: the task's place is given back.
    static bool startThreadOf(sclThreadTask* task);
};
