#include "script/sclThreadTask.h"

#include <deque>
#include <vector>

#include "base/gthreadBudget.h"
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
constexpr int waitsAfterRefusalText = 60521;
constexpr int waitsForAPlaceText = 60522;
constexpr int othersWaitText = 60523;
constexpr int noneWaitsText = 60524;

// The waits a spell names one by one; past them the journal says only that others wait too,
// since a station of thousands of programs would otherwise fill it.
constexpr int32_t namedWaitsPerSpell = 10;

enum class waitCause {
    held,    // the console is still starting: its own threads come first
    noPlace, // the station's programs and ports hold every place of the account
    refused, // the system refused the thread; another program's end frees one
};

struct bookkeeping {
    gqueue runningTasks; // oldest first; changed only under the counter's lock
    gthreadSynchCounter runningTaskCount;
    gevent quitEvent{false, false}; // created signalled: closed until a station opens
    gevent forceEvent{true, false}; // created reset
    gmutex cpuTimeMutex;
    uint64_t totalTaskCpuTime = 0;
    gfileTime cpuAccountingStart = 0;
    // Under the counter's lock: the tasks listed and counted that have no thread yet, oldest
    // first, and what lets them have one.
    std::deque<sclThreadTask*> waiting;
    int32_t holds = 0;
    int32_t withThread = 0; // tasks whose thread started and is not wholly gone
    int32_t waitedInSpell = 0;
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

// Journal lines made under the counter's lock, written once it is left.
using journalLines = std::vector<std::pair<gstr, plogKind>>;

void writeLines(const journalLines& lines)
{
    for (const auto& [text, kind] : lines)
        plog::write(text, kind, plogWindow::shown, plogReach::forwarded);
}

// With the counter's lock held: the wait of a task journaled as the spell allows (a task that
// waits only for the start-up to end is no news).
void noteWait(bookkeeping& b, sclThreadTask* task, waitCause cause, journalLines& lines)
{
    if (cause == waitCause::held || task->waitJournaled)
        return;
    task->waitJournaled = true;
    ++b.waitedInSpell;
    if (b.waitedInSpell > namedWaitsPerSpell + 1)
        return;
    gstr text("");
    if (b.waitedInSpell > namedWaitsPerSpell) {
        text.loadString(othersWaitText);
    } else if (cause == waitCause::refused) {
        text.appendFormat(gstr::loaded(waitsAfterRefusalText), task->getProgramName());
    } else {
        gstr held("");
        held.appendInteger(gthreadBudget::station().held());
        text.appendFormat(gstr::loaded(waitsForAPlaceText), task->getProgramName(), held);
    }
    lines.emplace_back(text, plogKind::fault);
}

// With the counter's lock held: the task waits for a thread.
void park(bookkeeping& b, sclThreadTask* task, waitCause cause, bool atFront, journalLines& lines)
{
    if (atFront)
        b.waiting.push_front(task);
    else
        b.waiting.push_back(task);
    noteWait(b, task, cause, lines);
}

// With the counter's lock held: the oldest waiting task, which now holds a place and is
// counted with a thread, when the console has started, no close has begun and a place is free.
sclThreadTask* nextToRun(bookkeeping& b)
{
    if (b.waiting.empty() || b.holds > 0 || b.quitEvent.wait(gtimeout(0)) || !gthreadBudget::station().take())
        return nullptr;
    sclThreadTask* task = b.waiting.front();
    b.waiting.pop_front();
    ++b.withThread;
    return task;
}

// With the counter's lock held: the end of a spell of waits, once none waits any more.
void noteSpellEnd(bookkeeping& b, journalLines& lines)
{
    if (!b.waiting.empty() || b.waitedInSpell == 0)
        return;
    gstr count("");
    count.appendInteger(b.waitedInSpell);
    gstr text("");
    text.appendFormat(gstr::loaded(noneWaitsText), count);
    lines.emplace_back(text, plogKind::recovered);
    b.waitedInSpell = 0;
}

// A task that will not run: unlisted, deleted outside the lock (its destructor may take other
// locks), then uncounted.
void drop(bookkeeping& b, sclThreadTask* task)
{
    {
        gmutexLock lock(b.runningTaskCount.mutex);
        task->link.remove();
    }
    task->endsUnrun();
    delete task;
    gmutexLock lock(b.runningTaskCount.mutex);
    --b.runningTaskCount;
}

// Every task that waits for a thread goes unrun: the tasks are being ended.
void dropWaiting(bookkeeping& b)
{
    std::deque<sclThreadTask*> dropped;
    {
        gmutexLock lock(b.runningTaskCount.mutex);
        dropped.swap(b.waiting);
        b.waitedInSpell = 0;
    }
    for (sclThreadTask* task : dropped)
        drop(b, task);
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
    bool holdsAPlace = false;
    journalLines lines;
    {
        // A task is either counted before a close sets the quit event, and so waited for, or
        // dropped here: one that slipped in after the close's wait could run a program of a
        // station that is gone.
        gmutexLock lock(b.runningTaskCount.mutex);
        closing = b.quitEvent.wait(gtimeout(0));
        if (!closing) {
            ++b.runningTaskCount;
            task->link.queue(b.runningTasks);
            // Those that wait already go first.
            if (b.holds > 0)
                park(b, task, waitCause::held, false, lines);
            else if (b.waiting.empty() && gthreadBudget::station().take())
                holdsAPlace = true;
            else
                park(b, task, waitCause::noPlace, false, lines);
            if (holdsAPlace)
                ++b.withThread;
        }
    }
    writeLines(lines);
    if (closing) {
        task->endsUnrun();
        delete task;
        return;
    }
    if (holdsAPlace)
        launch(task);
}

bool sclThreadTask::startThreadOf(sclThreadTask* task)
{
    gthread thread;
    thread.useMessageLoop = 1;
    if (thread.start(run, task))
        return true;
    bookkeeping& b = books();
    gmutexLock lock(b.runningTaskCount.mutex);
    gthreadBudget::station().giveBack();
    --b.withThread;
    return false;
}

void sclThreadTask::launch(sclThreadTask* task)
{
    bookkeeping& b = books();
    while (task && !startThreadOf(task)) {
        // The system refused: while another program runs, its end frees a thread for this one.
        // With none running nothing would: the task is dropped (left listed, it would keep
        // queryQuit waiting for a thread that never came), and the next one tries.
        sclThreadTask* dropped = nullptr;
        bool closing = false;
        journalLines lines;
        {
            gmutexLock lock(b.runningTaskCount.mutex);
            closing = b.quitEvent.wait(gtimeout(0));
            if (b.withThread > 0 && !closing) {
                park(b, task, waitCause::refused, true, lines);
                task = nullptr;
            } else {
                dropped = task;
                task = nextToRun(b);
                noteSpellEnd(b, lines);
            }
        }
        writeLines(lines);
        if (dropped && closing) {
            // The close began while its thread was asked for: it goes unrun as those that wait
            // do, and the refusal lost nothing that the close would not have ended.
            drop(b, dropped);
        } else if (dropped) {
            gstr message("");
            message.appendFormat(gstr::loaded(threadRefusedText), dropped->getProgramName());
            drop(b, dropped);
            plog::write(message, plogKind::fault, plogWindow::shown, plogReach::forwarded);
        }
    }
}

void sclThreadTask::holdStarts()
{
    gmutexLock lock(books().runningTaskCount.mutex);
    ++books().holds;
}

void sclThreadTask::releaseStarts()
{
    bookkeeping& b = books();
    std::vector<sclThreadTask*> ready;
    journalLines lines;
    {
        gmutexLock lock(b.runningTaskCount.mutex);
        if (b.holds > 0)
            --b.holds;
        while (sclThreadTask* task = nextToRun(b))
            ready.push_back(task);
        // Those left wait for a place from now on: news.
        std::deque<sclThreadTask*> left;
        left.swap(b.waiting);
        for (sclThreadTask* task : left)
            park(b, task, b.holds > 0 ? waitCause::held : waitCause::noPlace, false, lines);
    }
    writeLines(lines);
    lines.clear();
    for (size_t i = 0; i < ready.size(); ++i) {
        if (startThreadOf(ready[i]))
            continue;
        // The system refuses: this one and the rest wait for a program's end, in their order,
        // before those that waited already; with none running, launch drops what it must.
        // Once the close began they go unrun instead: the close dropped those that waited
        // before it, and would wait for these in vain.
        sclThreadTask* first = nullptr;
        bool closing = false;
        {
            gmutexLock lock(b.runningTaskCount.mutex);
            closing = b.quitEvent.wait(gtimeout(0));
            for (size_t j = ready.size(); j-- > i;) {
                if (j > i) {
                    gthreadBudget::station().giveBack();
                    --b.withThread;
                }
                if (!closing)
                    b.waiting.push_front(ready[j]);
            }
            if (!closing) {
                for (size_t j = i; j < ready.size(); ++j)
                    noteWait(b, ready[j], waitCause::refused, lines);
                if (b.withThread == 0)
                    first = nextToRun(b);
            }
        }
        if (closing)
            for (size_t j = i; j < ready.size(); ++j)
                drop(b, ready[j]);
        writeLines(lines);
        launch(first);
        break;
    }
}

void sclThreadTask::run(void* argument)
{
    auto* task = static_cast<sclThreadTask*>(argument);
    bookkeeping& b = books();
    if (!endOrForceWithin(b, gtimeout(static_cast<uint32_t>(task->startDelay < 0 ? 0 : task->startDelay))))
        task->sclTask::run();
    else
        task->endsUnrun();
    {
        gmutexLock lock(b.runningTaskCount.mutex);
        task->link.remove();
    }
    // The destructors of the kinds release what they hold; they may take other locks, so
    // they run outside the list's lock and the count drops only when they are done.
    task->accountCpuTime();
    delete task;
    // Counted until the thread is wholly gone, its message queue freed: a close that waited
    // for the count leaves no thread behind. Its place goes to the oldest task that waits.
    auto ended = [&b] {
        sclThreadTask* next = nullptr;
        journalLines lines;
        {
            gmutexLock lock(b.runningTaskCount.mutex);
            gthreadBudget::station().giveBack();
            --b.withThread;
            next = nextToRun(b);
            noteSpellEnd(b, lines);
            --b.runningTaskCount;
        }
        writeLines(lines);
        if (next)
            launch(next);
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
    // A task still waiting for a thread would end at once on it, its program unrun.
    dropWaiting(b);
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
    {
        // Nothing starts while they are forced: a task that waits would take the thread of one
        // that ends, and run once the force is over. The polite end that says the same may not
        // have come first (its thread refused).
        gmutexLock lock(b.runningTaskCount.mutex);
        b.quitEvent.set();
    }
    b.forceEvent.set();
    dropWaiting(b);
    bool ended = b.runningTaskCount.waitForZero(forceBound);
    b.forceEvent.reset();
    if (!ended) {
        gstr text;
        text.loadString(forcedTasksRemainText);
        plog::write(text, plogKind::programNotice, plogWindow::shown, plogReach::forwarded);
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
