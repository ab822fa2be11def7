#include "script/sclThreadTask.h"

#include "base/plog.h"
#include "platform/messagebox.h"
#include "platform/thread.h"
#include "script/gargument.h"
#include "script/sclKeywordTable.h"
#include "script/sclRemoteCommands.h"
#include "script/sclSource.h"

namespace {

constexpr int threadRefusedText = 59291;
constexpr int forcedTasksRemainText = 59292;

struct bookkeeping {
    gqueue runningTasks; // oldest first; changed only under the counter's lock
    gthreadSynchCounter runningTaskCount;
    gevent quitEvent{false, false}; // created signalled: closed until a station opens
    gevent forceEvent{true, false}; // created reset
    gmutex cpuTimeMutex;
    uint64_t totalTaskCpuTime = 0;
    gfileTime cpuAccountingStart = 0;
};

bookkeeping& books()
{
    static bookkeeping b;
    return b;
}

int32_t listedTasks()
{
    int32_t n = 0;
    for (gqueueObject* o = books().runningTasks.oldest; o; o = o->newer)
        ++n;
    return n;
}

}

gtimeout sclThreadTask::endTasksBound{10000};
gtimeout sclThreadTask::forceBound{30000};

sclThreadTask::sclThreadTask(sclSource& program, const gptrArray<gargument>* arguments, int32_t startDelay)
    : sclTask(program, arguments), startDelay(startDelay)
{
    books();
}

sclThreadTask::~sclThreadTask() = default;

int sclThreadTask::allows(int32_t category) { return category != parentVariableCategory && !sclIsCallContextCategory(category); }

namespace {

// True when the tasks are told to end, or forced to, within the time: a force can come without
// the tell (a second quit question answered "force"), and a sleeping task must not outlast it.
bool endOrForceWithin(bookkeeping& b, gtimeout timeout)
{
    gevent* events[] = {&b.quitEvent, &b.forceEvent};
    return gevent::waitAny(events, 2, timeout) >= 0;
}

}

int sclThreadTask::isStopRequested(gtimeout timeout)
{
    // The tell stops a program at its next statement as the force does: a busy program never
    // sleeps, so this check is the only place where it can hear it, and waiting for the force
    // kept every close ten seconds behind a loop. What is left for the force is a program held
    // inside one statement (a remote call, a device that keeps it waiting).
    return endOrForceWithin(books(), timeout) ? 1 : 0;
}

int sclThreadTask::wait(gtimeout timeout) { return endOrForceWithin(books(), timeout) ? 0 : 1; }

gevent* sclThreadTask::getForceEvent() { return &books().forceEvent; }

void sclThreadTask::accountCpuTime()
{
    int64_t now = getThreadCpuTime();
    gmutexLock lock(books().cpuTimeMutex);
    books().totalTaskCpuTime += static_cast<uint64_t>(now - cpuStamp);
    cpuStamp = now;
}

gthreadSynchCounter& sclThreadTask::runningTaskCount() { return books().runningTaskCount; }

int sclThreadTask::mayStart() { return books().quitEvent.wait(gtimeout(0)) ? 0 : 1; }

void sclThreadTask::start(sclThreadTask* task)
{
    bookkeeping& b = books();
    bool closing = false;
    {
        // A task is either counted before a close sets the quit event, and so waited for, or
        // dropped here: one that slipped in after the close's wait could run a program of a
        // station that is gone.
        gmutexLock lock(b.runningTaskCount.mutex);
        closing = b.quitEvent.wait(gtimeout(0));
        if (!closing) {
            ++b.runningTaskCount;
            task->link.queue(b.runningTasks);
        }
    }
    if (closing) {
        delete task;
        return;
    }
    gthread thread;
    thread.useMessageLoop = 1;
    if (thread.start(run, task))
        return;
    // Left listed, the task would keep queryQuit waiting for a thread that never came.
    gstr pattern;
    pattern.loadString(threadRefusedText);
    gstr message("");
    message.appendFormat(pattern, task->getProgramName());
    {
        gmutexLock lock(b.runningTaskCount.mutex);
        task->link.remove();
    }
    delete task;
    {
        gmutexLock lock(b.runningTaskCount.mutex);
        --b.runningTaskCount;
    }
    plog::write(message, plogKind::programNotice, false, true);
}

void sclThreadTask::run(void* argument)
{
    auto* task = static_cast<sclThreadTask*>(argument);
    bookkeeping& b = books();
    if (!endOrForceWithin(b, gtimeout(static_cast<uint32_t>(task->startDelay < 0 ? 0 : task->startDelay))))
        task->sclTask::run();
    {
        gmutexLock lock(b.runningTaskCount.mutex);
        task->link.remove();
    }
    // The destructors of the kinds release what they hold; they may take other locks, so
    // they run outside the list's lock and the count drops only when they are done.
    task->accountCpuTime();
    delete task;
    // Counted until the thread is wholly gone, its message queue freed: a close that waited
    // for the count leaves no thread behind.
    auto ended = [&b] {
        gmutexLock lock(b.runningTaskCount.mutex);
        --b.runningTaskCount;
    };
    if (!runAtThreadExit(ended))
        ended();
}

int sclThreadTask::endTasks()
{
    bookkeeping& b = books();
    if (b.quitEvent.wait(gtimeout(0)))
        return 1;
    // Before the tasks hear of it: a command they run on another computer stops asking this
    // console's user while they wind down, and none of them starts another.
    if (sclRemoteCommands* remote = sclRemoteCommands::installed())
        remote->tasksToldToEnd();
    {
        gmutexLock lock(b.runningTaskCount.mutex);
        if (b.quitEvent.wait(gtimeout(0)))
            return 1;
        b.quitEvent.set();
    }
    return b.runningTaskCount.waitForZero(endTasksBound) ? 1 : 0;
}

int sclThreadTask::queryQuit(int force)
{
    bookkeeping& b = books();
    gstr question;
    {
        gmutexLock lock(b.runningTaskCount.mutex);
        if (b.runningTaskCount.count == 0)
            return 1;
        question = makeForceQuitDialogMessage();
    }
    if (!force && !question.isNull() &&
        showMessage(question.c_str(), messageStyle::yesNo | messageStyle::iconQuestion) != messageAnswer::yes) {
        b.quitEvent.reset();
        if (sclRemoteCommands* remote = sclRemoteCommands::installed())
            remote->tasksGoOn();
        return 0;
    }
    b.forceEvent.set();
    bool ended = b.runningTaskCount.waitForZero(forceBound);
    b.forceEvent.reset();
    if (!ended) {
        gstr text;
        text.loadString(forcedTasksRemainText);
        plog::write(text, plogKind::programNotice, false, true);
        return 0;
    }
    b.runningTaskCount.settle();
    return 1;
}

gstr sclThreadTask::makeForceQuitDialogMessage()
{
    bookkeeping& b = books();
    gstr text;
    int32_t n = listedTasks();
    if (n == 0)
        return text;
    gstr pattern;
    if (n == 1) {
        pattern.loadString(59028);
        text.appendFormat(pattern, b.runningTasks.oldest->get<sclThreadTask>()->getProgramName());
        return text;
    }
    gstr line;
    line.loadString(59030);
    gstr list("");
    for (gqueueObject* o = b.runningTasks.oldest; o; o = o->newer)
        list.appendFormat(line, o->get<sclThreadTask>()->getProgramName());
    pattern.loadString(59029);
    text.appendFormat(pattern, list);
    return text;
}

void sclThreadTask::resetBookkeeping()
{
    bookkeeping& b = books();
    {
        gmutexLock lock(b.cpuTimeMutex);
        b.totalTaskCpuTime = 0;
    }
    b.forceEvent.reset();
    b.quitEvent.reset();
    gmutexLock lock(b.cpuTimeMutex);
    b.cpuAccountingStart = getCurrentFileTime();
}

double sclThreadTask::getCpuUsage()
{
    gfileTime now = getCurrentFileTime();
    bookkeeping& b = books();
    gmutexLock lock(b.cpuTimeMutex);
    gfileTime elapsed = now - b.cpuAccountingStart;
    if (elapsed <= 0)
        return 0;
    return static_cast<double>(b.totalTaskCpuTime) / static_cast<double>(elapsed) * 100;
}
