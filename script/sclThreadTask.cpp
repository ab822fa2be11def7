#include "script/sclThreadTask.h"

#include <algorithm>
#include <array>
#include <compare>
#include <deque>
#include <set>
#include <vector>

#include "base/glockOrder.h"
#include "base/plog.h"
#include "platform/messagebox.h"
#include "platform/thread.h"
#include "script/gargument.h"
#include "script/sclKeywordTable.h"
#include "script/sclRemoteCommands.h"
#include "script/sclSource.h"

using enum sclCategory;

namespace {

constexpr int threadRefusedText = 59291;
constexpr int forcedTasksRemainText = 59292;
constexpr int waitsAfterRefusalText = 60521;
constexpr int waitsForAPlaceText = 60522;
constexpr int othersWaitText = 60523;
constexpr int noneWaitsText = 60524;
constexpr int waitsForKeptPlacesText = 60720;
constexpr int tooManyWaitText = 60721;
constexpr int roomToWaitAgainText = 60722;

// The waits a spell names one by one; past them the journal counts the others, at most once a
// minute, since a station of thousands of programs would otherwise fill it.
constexpr int32_t namedWaitsPerSpell = 10;
constexpr uint32_t othersCountPace = 60000;

enum class waitCause {
    held,     // the console is still starting: its own threads come first
    noPlace,  // the station's programs and ports hold every place of the account
    keptKind, // the places left are kept for other kinds of program
    refused,  // the system refused a thread; another program's end frees one
};

// The same call, which a call that may join it finds waiting.
struct callKey {
    const sclSource* program;
    const g2device* device;
    threadHolder holder;
    int32_t startDelay;
    auto operator<=>(const callKey&) const = default;
};

callKey keyOf(sclThreadTask* task) { return {&task->program(), task->driver(), task->holder(), task->startDelay}; }

size_t kindOf(const sclThreadTask* task) { return static_cast<size_t>(task->holder()); }

// The start-up and timer programs wait once per program at most (an INTERVAL tick that finds its
// run waiting starts none, a SCHEDULE minute joins it): the station file bounds how many wait.
bool waitsAreBounded(threadHolder holder)
{
    return holder != threadHolder::startUpProgram && holder != threadHolder::timerProgram;
}

struct bookkeeping {
    gqueue runningTasks; // oldest first; changed only under the counter's lock
    gthreadSynchCounter runningTaskCount;
    gevent quitEvent{false, false}; // created signalled: closed until a station opens
    gevent forceEvent{true, false}; // created reset
    gmutex cpuTimeMutex{glockRank::taskCpuTime};
    uint64_t totalTaskCpuTime = 0;
    gfileTime cpuAccountingStart = 0;
    // Under the counter's lock: the tasks listed and counted that have no thread yet, a queue
    // for each kind in the order they are served (waitOrder), and what lets them have one.
    std::array<std::deque<sclThreadTask*>, threadHolderKinds> waiting;
    size_t waitingTasks = 0;
    int64_t lastBackOrder = 0;
    int64_t lastFrontOrder = 0;
    std::multiset<callKey> joinable; // of the tasks that wait and may be joined
    int32_t holds = 0;
    int32_t withThread = 0; // tasks whose thread started and is not wholly gone
    // From a refusal of the system to the next thread that starts, or until none waits: new
    // tasks wait behind those it refused, which another program's end serves first.
    bool systemRefuses = false;
    // The spell of waits: how many, how many went unnamed, and the pace of their count.
    int32_t waitedInSpell = 0;
    int32_t unnamedInSpell = 0;
    int32_t unnamedCounted = 0;
    bool othersCountedOnce = false;
    uint32_t othersCountedAt = 0;
    // The spells of tasks refused, by kind, for too many of that kind waiting.
    std::array<int32_t, threadHolderKinds> refusedInSpell{};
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

gstr numberText(int64_t n)
{
    gstr text("");
    text.appendInteger(n);
    return text;
}

// What the kind's programs are called where the journal names them as a group.
int kindText(threadHolder holder)
{
    switch (holder) {
    case threadHolder::startedProgram: return 60723;
    case threadHolder::eventProgram: return 60724;
    case threadHolder::remoteProgram: return 60725;
    case threadHolder::operatorProgram: return 60726;
    case threadHolder::port:
    case threadHolder::startUpProgram:
    case threadHolder::timerProgram: break;
    }
    return 60723;
}

// With the counter's lock held: why a task that cannot start now waits.
waitCause causeOfWait(const bookkeeping& b, threadHolder holder)
{
    if (b.holds > 0)
        return waitCause::held;
    if (b.systemRefuses)
        return waitCause::refused;
    return gthreadBudget::station().wouldTake(holder) == gthreadBudget::shortage::keptKind ? waitCause::keptKind
                                                                                           : waitCause::noPlace;
}

// With the counter's lock held: the wait of a task journaled as the spell allows (a task that
// waits only for the start-up to end is no news). Past the named ones, the others are counted.
void noteWait(bookkeeping& b, sclThreadTask* task, waitCause cause, journalLines& lines)
{
    if (cause == waitCause::held || task->waitJournaled)
        return;
    task->waitJournaled = true;
    ++b.waitedInSpell;
    if (b.waitedInSpell > namedWaitsPerSpell) {
        ++b.unnamedInSpell;
        return;
    }
    const gthreadBudget& budget = gthreadBudget::station();
    gstr text("");
    switch (cause) {
    case waitCause::refused: text.appendFormat(gstr::loaded(waitsAfterRefusalText), task->getProgramName()); break;
    case waitCause::keptKind:
        text.appendFormat(gstr::loaded(waitsForKeptPlacesText), task->getProgramName(), numberText(budget.held()),
                          numberText(budget.bound()));
        break;
    case waitCause::noPlace:
    case waitCause::held:
        text.appendFormat(gstr::loaded(waitsForAPlaceText), task->getProgramName(), numberText(budget.held()));
        break;
    }
    lines.emplace_back(text, plogKind::fault);
}

// With the counter's lock held, at the end of what made tasks wait: how many wait unnamed,
// once a minute at most.
void countUnnamedWaits(bookkeeping& b, journalLines& lines)
{
    if (b.unnamedInSpell == b.unnamedCounted)
        return;
    const uint32_t now = getTickCount();
    if (b.othersCountedOnce && now - b.othersCountedAt < othersCountPace)
        return;
    b.othersCountedOnce = true;
    b.othersCountedAt = now;
    b.unnamedCounted = b.unnamedInSpell;
    gstr text("");
    text.appendFormat(gstr::loaded(othersWaitText), numberText(b.unnamedInSpell));
    lines.emplace_back(text, plogKind::fault);
}

// With the counter's lock held: the task joins its kind's queue, at the back, or at the front
// when its thread was refused (it was next).
void enqueue(bookkeeping& b, sclThreadTask* task, bool atFront)
{
    std::deque<sclThreadTask*>& queue = b.waiting[kindOf(task)];
    if (atFront) {
        task->waitOrder = --b.lastFrontOrder;
        queue.push_front(task);
    } else {
        task->waitOrder = ++b.lastBackOrder;
        queue.push_back(task);
    }
    ++b.waitingTasks;
    if (task->joinable)
        b.joinable.insert(keyOf(task));
}

// With the counter's lock held: the task waits for a thread.
void park(bookkeeping& b, sclThreadTask* task, waitCause cause, bool atFront, journalLines& lines)
{
    enqueue(b, task, atFront);
    noteWait(b, task, cause, lines);
}

// With the counter's lock held: the task leaves its kind's queue, which it heads.
void unqueueFront(bookkeeping& b, sclThreadTask* task)
{
    b.waiting[kindOf(task)].pop_front();
    if (--b.waitingTasks == 0)
        b.systemRefuses = false; // nothing waits behind a refusal any more
    if (task->joinable)
        b.joinable.erase(b.joinable.find(keyOf(task)));
}

// With the counter's lock held: the end of the spells of refusals of the kinds that no longer
// wait, and of the spell of waits once none waits any more.
void noteSpellEnds(bookkeeping& b, journalLines& lines)
{
    for (size_t k = 0; k < threadHolderKinds; ++k) {
        if (b.refusedInSpell[k] == 0 || !b.waiting[k].empty())
            continue;
        gstr text("");
        text.appendFormat(gstr::loaded(roomToWaitAgainText), gstr::loaded(kindText(static_cast<threadHolder>(k))),
                          numberText(b.refusedInSpell[k]));
        lines.emplace_back(text, plogKind::recovered);
        b.refusedInSpell[k] = 0;
    }
    if (b.waitingTasks != 0 || b.waitedInSpell == 0)
        return;
    gstr text("");
    text.appendFormat(gstr::loaded(noneWaitsText), numberText(b.waitedInSpell));
    lines.emplace_back(text, plogKind::recovered);
    b.waitedInSpell = 0;
    b.unnamedInSpell = 0;
    b.unnamedCounted = 0;
    b.othersCountedOnce = false;
}

// With the counter's lock held: the task that a free place goes to, which now holds it and is
// counted with a thread, when the console has started and no close has begun. A kind below the
// places it keeps comes first (they are its own), the one that holds fewest first, so that after
// the system refused a thread the kinds share what it gives; then the oldest that waits.
sclThreadTask* nextToRun(bookkeeping& b)
{
    if (b.waitingTasks == 0 || b.holds > 0 || b.quitEvent.wait(gtimeout(0)))
        return nullptr;
    gthreadBudget& budget = gthreadBudget::station();
    for (bool owedOnly : {true, false}) {
        sclThreadTask* best = nullptr;
        int32_t bestHeld = 0;
        for (const auto& queue : b.waiting) {
            if (queue.empty())
                continue;
            sclThreadTask* front = queue.front();
            const threadHolder kind = front->holder();
            if (owedOnly && !budget.isBelowItsKeep(kind))
                continue;
            if (budget.wouldTake(kind) != gthreadBudget::shortage::none)
                continue;
            const int32_t held = owedOnly ? budget.heldBy(kind) : 0;
            if (!best || held < bestHeld || (held == bestHeld && front->waitOrder < best->waitOrder)) {
                best = front;
                bestHeld = held;
            }
        }
        if (best && budget.take(best->holder()) == gthreadBudget::shortage::none) {
            unqueueFront(b, best);
            ++b.withThread;
            return best;
        }
    }
    return nullptr;
}

// With the counter's lock held: a task whose kind has as many waiting as the console lets
// wait is refused, journaled once for the spell of its kind.
bool roomToWait(bookkeeping& b, sclThreadTask* task, journalLines& lines)
{
    const size_t kind = kindOf(task);
    if (!waitsAreBounded(task->holder()) || b.waiting[kind].size() < sclThreadTask::waitingPerKind)
        return true;
    if (b.refusedInSpell[kind]++ == 0) {
        gstr text("");
        text.appendFormat(gstr::loaded(tooManyWaitText), task->getProgramName(),
                          numberText(static_cast<int64_t>(b.waiting[kind].size())), gstr::loaded(kindText(task->holder())));
        lines.emplace_back(text, plogKind::fault);
    }
    return false;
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
    std::vector<sclThreadTask*> dropped;
    {
        gmutexLock lock(b.runningTaskCount.mutex);
        for (auto& queue : b.waiting) {
            dropped.insert(dropped.end(), queue.begin(), queue.end());
            queue.clear();
        }
        b.waitingTasks = 0;
        b.joinable.clear();
        b.waitedInSpell = 0;
        b.unnamedInSpell = 0;
        b.unnamedCounted = 0;
        b.othersCountedOnce = false;
        b.refusedInSpell.fill(0);
        b.systemRefuses = false;
    }
    for (sclThreadTask* task : dropped)
        drop(b, task);
}

}

gtimeout sclThreadTask::endTasksBound{10000};
gtimeout sclThreadTask::forceBound{30000};

sclThreadTask::sclThreadTask(sclSource& program, const gptrArray<gargument>* arguments, int32_t startDelay)
    : sclTask(program, arguments), startDelay(startDelay), withArguments(arguments && arguments->count > 0)
{
    books();
}

sclThreadTask::~sclThreadTask() = default;

int sclThreadTask::allows(sclCategory category)
{
    return category != parentVariableCategory && !sclIsCallContextCategory(category);
}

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

sclThreadTask::startOutcome sclThreadTask::start(sclThreadTask* task, ifTheSameCallWaits policy)
{
    bookkeeping& b = books();
    startOutcome outcome = startOutcome::waits;
    journalLines lines;
    {
        // A task is either counted before a close sets the quit event, and so waited for, or
        // dropped here: one that slipped in after the close's wait could run a program of a
        // station that is gone.
        gmutexLock lock(b.runningTaskCount.mutex);
        task->joinable = policy == ifTheSameCallWaits::joinIt && !task->withArguments;
        const auto& queue = b.waiting[kindOf(task)];
        if (b.quitEvent.wait(gtimeout(0))) {
            outcome = startOutcome::closed;
        } else if (task->joinable && b.joinable.contains(keyOf(task))) {
            outcome = startOutcome::joined;
        } else if (b.holds == 0 && !(b.systemRefuses && b.waitingTasks > 0) && queue.empty() &&
                   gthreadBudget::station().take(task->holder()) == gthreadBudget::shortage::none) {
            // Those of its kind that wait already go first, as do all after a refusal.
            outcome = startOutcome::runs;
            ++b.withThread;
        } else if (!roomToWait(b, task, lines)) {
            outcome = startOutcome::refused;
        }
        if (outcome == startOutcome::runs || outcome == startOutcome::waits) {
            ++b.runningTaskCount;
            task->link.queue(b.runningTasks);
        }
        if (outcome == startOutcome::waits) {
            park(b, task, causeOfWait(b, task->holder()), false, lines);
            countUnnamedWaits(b, lines);
        }
    }
    writeLines(lines);
    if (outcome == startOutcome::runs)
        return launch(task);
    if (outcome != startOutcome::waits) {
        task->endsUnrun();
        delete task;
    }
    return outcome;
}

bool sclThreadTask::startThreadOf(sclThreadTask* task)
{
    const threadHolder holder = task->holder();
    gthread thread;
    thread.useMessageLoop = 1;
    bookkeeping& b = books();
    if (thread.start(run, task)) {
        gmutexLock lock(b.runningTaskCount.mutex);
        b.systemRefuses = false;
        return true;
    }
    gmutexLock lock(b.runningTaskCount.mutex);
    gthreadBudget::station().giveBack(holder);
    --b.withThread;
    b.systemRefuses = true;
    return false;
}

sclThreadTask::startOutcome sclThreadTask::launch(sclThreadTask* task)
{
    bookkeeping& b = books();
    sclThreadTask* const given = task;
    startOutcome outcome = startOutcome::runs;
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
                countUnnamedWaits(b, lines);
                if (task == given)
                    outcome = startOutcome::waits;
                task = nullptr;
            } else {
                dropped = task;
                task = nextToRun(b);
                noteSpellEnds(b, lines);
            }
        }
        writeLines(lines);
        if (dropped && dropped == given)
            outcome = closing ? startOutcome::closed : startOutcome::refused;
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
    return outcome;
}

void sclThreadTask::holdStarts()
{
    gmutexLock lock(books().runningTaskCount.mutex);
    ++books().holds;
}

namespace {

// With the counter's lock held: every task that waits, in the order they are served (across
// the kinds), for the journal's names.
std::vector<sclThreadTask*> waitingInOrder(const bookkeeping& b)
{
    std::vector<sclThreadTask*> all;
    all.reserve(b.waitingTasks);
    for (const auto& queue : b.waiting)
        all.insert(all.end(), queue.begin(), queue.end());
    std::sort(all.begin(), all.end(), [](const sclThreadTask* x, const sclThreadTask* y) { return x->waitOrder < y->waitOrder; });
    return all;
}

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
        for (sclThreadTask* task : waitingInOrder(b))
            noteWait(b, task, causeOfWait(b, task->holder()), lines);
        countUnnamedWaits(b, lines);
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
                    gthreadBudget::station().giveBack(ready[j]->holder());
                    --b.withThread;
                }
                if (!closing)
                    enqueue(b, ready[j], true);
            }
            if (!closing) {
                for (size_t j = i; j < ready.size(); ++j)
                    noteWait(b, ready[j], waitCause::refused, lines);
                countUnnamedWaits(b, lines);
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
    const threadHolder holder = task->holder();
    task->hasItsThread();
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
    // for the count leaves no thread behind. Its place goes to the task that waits next; the
    // count drops only once that task is launched, since the next one may end before this
    // thread is done with the books, and a close that saw the count reach zero may then free
    // them.
    auto ended = [&b, holder] {
        sclThreadTask* next = nullptr;
        journalLines lines;
        {
            gmutexLock lock(b.runningTaskCount.mutex);
            gthreadBudget::station().giveBack(holder);
            --b.withThread;
            next = nextToRun(b);
            noteSpellEnds(b, lines);
        }
        writeLines(lines);
        if (next)
            launch(next);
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
    {
        // A refusal of the last station's time says nothing of this one's.
        gmutexLock lock(b.runningTaskCount.mutex);
        b.systemRefuses = false;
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
