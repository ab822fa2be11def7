#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/gthreadBudget.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "script/sclInteractiveTask.h"
#include "script/sclThreadTask.h"
#include "script/sclVariable.h"
#include "support/scriptedAnswers.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"
#include "testTask.h"

namespace {

std::atomic<int> destroyed{0};
std::atomic<int> ranTheProgram{0};
std::thread::id taskThread;

// A task kind that notes, as it is deleted, whether its program ran and on which thread. Held,
// it stands for a program kept inside one long statement, which only the force reaches.
class noteTask : public sclThreadTask {
public:
    noteTask(sclSource& program, int32_t delay, std::atomic<int>* running = nullptr, bool held = false)
        : sclThreadTask(program, nullptr, delay), running(running), held(held)
    {}
    int isStopRequested(gtimeout timeout) override
    {
        return held ? (getForceEvent()->wait(timeout) ? 1 : 0) : sclThreadTask::isStopRequested(timeout);
    }
    ~noteTask() override
    {
        if (findVariable("A", 1))
            ++ranTheProgram;
        taskThread = std::this_thread::get_id();
        ++destroyed;
    }
    void reportError(const sclError&, sclSource&) override {}
    void accountCpuTime() override
    {
        sclThreadTask::accountCpuTime();
        if (running)
            ++*running;
    }
    std::atomic<int>* running;
    bool held;
};

class threadTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        destroyed = 0;
        ranTheProgram = 0;
        sclThreadTask::resetBookkeeping();
    }
    void TearDown() override
    {
        door.set();
        sclThreadTask::endTasksBound = gtimeout(10000);
        sclThreadTask::endTasks();
        sclThreadTask::queryQuit(1);
    }
    // Starts a task on the endless program, held in a statement unless busy, and returns once
    // it runs.
    void startEndless(testProgram& program, bool busy = false)
    {
        std::atomic<int>& running = program.programName == loop.programName ? loopRuns : loop2Runs;
        sclThreadTask::start(new noteTask(program, 0, &running, !busy));
        ASSERT_TRUE(waitUntil([&] { return running > 0; }));
    }
    // Bounded only against a hang: a thousand runs that wait their turn, one thread after
    // another, take more than 10 s under ThreadSanitizer on a loaded machine.
    static bool allSettled() { return sclThreadTask::runningTaskCount().waitForZero(gtimeout(120000)); }

    testProgram setA{"10 A = 1"};
    testProgram loop{"N = 0\nWHILE N >= 0 DO\nN = N + 1\nENDDO", "ALPHA"};
    testProgram loop2{"N = 0\nWHILE N >= 0 DO\nN = N + 1\nENDDO", "BETA"};
    testProgram sleeper{"10 DELAY 60\n20 A = 1"};
    std::atomic<int> loopRuns{0};
    std::atomic<int> loop2Runs{0};
    // What held tasks wait for, and their program; the fixture's, so that a test that fails
    // half-way leaves no task waiting on what went with it.
    gevent door{true, false};
    testProgram longOne{"10 DELAY 600", "LONG"};
};

TEST(threadTaskBookkeeping, ClosedUntilAStationOpens)
{
    // No station has been opened by this program yet.
    EXPECT_EQ(0, sclThreadTask::mayStart());
    sclThreadTask::resetBookkeeping();
    EXPECT_EQ(1, sclThreadTask::mayStart());
    EXPECT_EQ(0.0, sclThreadTask::getCpuUsage());
    EXPECT_EQ(1, sclThreadTask::endTasks());
    EXPECT_EQ(0, sclThreadTask::mayStart());
}

TEST_F(threadTasks, RunsOnItsOwnThreadAndIsDeletedAndUncounted)
{
    sclThreadTask::start(new noteTask(setA, 0));
    ASSERT_TRUE(allSettled());
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(1, ranTheProgram);
    EXPECT_NE(std::this_thread::get_id(), taskThread);
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
}

// The kind of task that runs a station's programs, on a thread of its own stack size: a
// program that calls itself ends with one report, journaled once, and the next program runs.
TEST_F(threadTasks, AProgramThatCallsItselfEndsWithOneReport)
{
    testJournal journal;
    scriptedAnswers user;
    user.answer(messageAnswer::ok);
    testProgram endless("10 CALL \"BOUCLE\"", "BOUCLE");
    endless.library = {&endless};
    sclThreadTask::start(new sclInteractiveTask(endless, nullptr, 0));
    ASSERT_TRUE(allSettled());
    auto questions = user.questions();
    ASSERT_EQ(1u, questions.size());
    EXPECT_EQ("Il y a eu l'erreur suivante dans le programme SCL \xab\xa0"
              "BOUCLE\xa0\xbb\xa0:\n\n\tNesting too deep",
              questions[0].text);
    auto lines = journal.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("R", lines[0].substr(0, 1));
    EXPECT_NE(std::string::npos, lines[0].find("programme SCL \u00ab\u00a0BOUCLE\u00a0\u00bb"));
    EXPECT_NE(std::string::npos, lines[0].find("Nesting too deep"));

    sclThreadTask::start(new noteTask(setA, 0));
    ASSERT_TRUE(allSettled());
    EXPECT_EQ(1, ranTheProgram.load());
}

TEST_F(threadTasks, DelayedTaskNeverRunsOnceTasksAreAskedToEnd)
{
    sclThreadTask::start(new noteTask(setA, 5000));
    EXPECT_EQ(1, sclThreadTask::runningTaskCount());
    EXPECT_EQ(1, sclThreadTask::endTasks());
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(0, ranTheProgram);
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
    EXPECT_EQ(0, sclThreadTask::mayStart());
}

// A force can come without the tasks having been told to end: a task still waiting for its
// start, or a program sleeping, wakes for it at once.
TEST_F(threadTasks, AForceEndsTheWaitsOfDelayedAndSleepingTasks)
{
    sclThreadTask::start(new noteTask(setA, 60000));
    testProgram sleeper("10 DELAY 60, OK%\n20 A = 1");
    sclThreadTask::start(new sclInteractiveTask(sleeper, nullptr, 0));
    // Ended within the force's bound (half a minute), where the waits were of a minute.
    EXPECT_EQ(1, sclThreadTask::queryQuit(1));
    EXPECT_EQ(0, ranTheProgram);
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
}

// A timer may hand over a task just after the close's wait found none running: it is dropped
// there, never counted, so it can neither outlive the close nor run once the next station opens.
TEST_F(threadTasks, ATaskHandedOverAfterTheCloseIsDroppedUncounted)
{
    EXPECT_EQ(1, sclThreadTask::endTasks());
    sclThreadTask::start(new noteTask(setA, 0));
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
    EXPECT_EQ(1, destroyed);
    sclThreadTask::resetBookkeeping();
    EXPECT_EQ(0, ranTheProgram);
}

// The tell to end reaches a program at its next statement, busy or sleeping: nothing is left
// for the force.
TEST_F(threadTasks, BusyAndSleepingProgramsEndOnceToldTo)
{
    startEndless(loop, true);
    sclThreadTask::start(new noteTask(sleeper, 0));
    EXPECT_EQ(1, sclThreadTask::endTasks());
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(0, ranTheProgram) << "the sleeper stops before its next statement";
}

TEST_F(threadTasks, EndlessProgramIsForcedAfterTheBound)
{
    sclThreadTask::endTasksBound = gtimeout(200);
    startEndless(loop);
    EXPECT_EQ(0, sclThreadTask::endTasks());
    EXPECT_EQ(1, sclThreadTask::runningTaskCount());
    EXPECT_EQ(1, sclThreadTask::queryQuit(1));
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(1, sclThreadTask::endTasks());
    EXPECT_EQ(1, sclThreadTask::queryQuit(0));
}

TEST_F(threadTasks, QuestionNamesTheRemainingProgramsOldestFirst)
{
    scriptedAnswers user;
    sclThreadTask::endTasksBound = gtimeout(100);
    startEndless(loop);
    ASSERT_EQ(0, sclThreadTask::endTasks());
    user.answer(messageAnswer::no);
    EXPECT_EQ(0, sclThreadTask::queryQuit(0));
    // No keeps the tasks running and lets new ones start.
    EXPECT_EQ(1, sclThreadTask::mayStart());
    EXPECT_EQ(1, sclThreadTask::runningTaskCount());

    startEndless(loop2);
    ASSERT_EQ(0, sclThreadTask::endTasks());
    user.answer(messageAnswer::yes);
    EXPECT_EQ(1, sclThreadTask::queryQuit(0));
    EXPECT_EQ(2, destroyed);

    auto asked = user.questions();
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(0u, asked[0].text.find("La t")) << asked[0].text;
    EXPECT_NE(std::string::npos, asked[0].text.find(" ALPHA est encore en cours")) << asked[0].text;
    EXPECT_EQ(0u, asked[1].text.find("Les t")) << asked[1].text;
    EXPECT_NE(std::string::npos, asked[1].text.find(":\n\n\tALPHA\n\tBETA\n\nVoulez-vous les forcer")) << asked[1].text;
    EXPECT_EQ(messageStyle::yesNo | messageStyle::iconQuestion, asked[0].style);
}

TEST_F(threadTasks, TaskWithoutThreadIsUnlistedUncountedAndJournalled)
{
    testJournal journal;
    failNextThreadStarts(1);
    sclThreadTask::start(new noteTask(setA, 0));
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(0, ranTheProgram);
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
    EXPECT_EQ(1, sclThreadTask::queryQuit(0));
    // Nothing runs whose end would give it a thread: the program is lost, in red.
    EXPECT_EQ(std::vector<std::string>{"R Le programme SCL \u00ab\u00a0TEST\u00a0\u00bb n'a pas pu d\u00e9marrer\u00a0: le "
                                       "syst\u00e8me refuse un nouveau fil d'ex\u00e9cution."},
              journal.messages());
}

namespace {
// The programs that ran, in the order their runs ended.
std::mutex ranLock;
std::vector<std::string> ranInOrder;

// A program that runs until its gate opens (or the tasks are told to end), then notes it ran.
class gatedTask : public sclThreadTask {
public:
    gatedTask(sclSource& program, gevent& gate, threadHolder holder = threadHolder::startedProgram)
        : sclThreadTask(program, nullptr, 0), gate(gate)
    {
        setHolder(holder);
    }
    int isStopRequested(gtimeout timeout) override
    {
        const uint32_t start = getTickCount();
        do {
            if (gate.wait(gtimeout(5)) || sclThreadTask::isStopRequested(gtimeout(0)))
                return 1;
        } while (getTickCount() - start < timeout.milliseconds);
        return 0;
    }
    ~gatedTask() override
    {
        std::lock_guard<std::mutex> hold(ranLock);
        ranInOrder.emplace_back(getProgramName().c_str());
    }
    void reportError(const sclError&, sclSource&) override {}
    gevent& gate;
};

// The station's account of threads, bounded for one test so that one kind of program (the
// tasks' own: started by other programs) has that many places. The five other kinds keep one
// each beside them, below a bound of 64.
class boundedThreads {
public:
    explicit boundedThreads(int32_t forOneKind) : before(gthreadBudget::station().bound())
    {
        gthreadBudget::station().setBound(forOneKind + 5);
        EXPECT_EQ(1, gthreadBudget::station().keptFor(threadHolder::timerProgram));
    }
    ~boundedThreads() { gthreadBudget::station().setBound(before); }

private:
    int32_t before;
};

std::vector<std::string> ran()
{
    std::lock_guard<std::mutex> hold(ranLock);
    return ranInOrder;
}
}

// A close that begins while a program's thread is asked for, and refused: the program goes
// unrun as those that wait do, and nothing is journaled as lost.
TEST_F(threadTasks, AThreadRefusedOnceTheCloseBeganLosesNothing)
{
    testJournal journal;
    sclThreadTask::endTasksBound = gtimeout(0);
    failNextThreadStarts(1, [] { sclThreadTask::endTasks(); });
    sclThreadTask::start(new noteTask(setA, 0));
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(0, ranTheProgram);
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
    EXPECT_TRUE(journal.messages().empty()) << journal.messages().front();

    // The same at the console's start, where the held programs are let go together.
    sclThreadTask::resetBookkeeping();
    sclThreadTask::holdStarts();
    sclThreadTask::start(new noteTask(setA, 0));
    sclThreadTask::start(new noteTask(setA, 0));
    failNextThreadStarts(1, [] { sclThreadTask::endTasks(); });
    sclThreadTask::releaseStarts();
    EXPECT_EQ(3, destroyed);
    EXPECT_EQ(0, ranTheProgram);
    EXPECT_EQ(0, sclThreadTask::runningTaskCount()) << "the close would wait for them in vain";
    EXPECT_TRUE(journal.messages().empty()) << journal.messages().front();
}

// A forced end that no polite one came before (its thread refused): a program that waits does
// not take the thread of one that ends, and none starts until the next station.
TEST_F(threadTasks, AForcedEndStartsNothingAfterIt)
{
    boundedThreads bound(1);
    startEndless(loop);
    sclThreadTask::start(new noteTask(setA, 0));
    EXPECT_EQ(2, sclThreadTask::runningTaskCount());
    EXPECT_EQ(1, sclThreadTask::queryQuit(1));
    EXPECT_EQ(0, sclThreadTask::mayStart());
    sclThreadTask::start(new noteTask(setA, 0));
    EXPECT_EQ(3, destroyed);
    EXPECT_EQ(0, ranTheProgram);
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
}

// Beyond the bound a program waits for one to end, oldest first; the first waits of a spell
// are named, the end of the spell counted.
TEST_F(threadTasks, ProgramsBeyondTheBoundWaitTheirTurnInOrder)
{
    testJournal journal;
    ranInOrder.clear();
    boundedThreads bound(2);
    testProgram waiter("10 DELAY 600", "LONG");
    gevent firstGate{true, false}, secondGate{true, false};
    sclThreadTask::start(new gatedTask(waiter, firstGate));
    sclThreadTask::start(new gatedTask(waiter, secondGate));
    ASSERT_TRUE(waitUntil([] { return gthreadBudget::station().held() == 2; }));
    std::vector<std::unique_ptr<testProgram>> shortOnes;
    for (const char* name : {"C1", "C2", "C3"}) {
        shortOnes.push_back(std::make_unique<testProgram>("10 A = 1", name));
        sclThreadTask::start(new gatedTask(*shortOnes.back(), firstGate));
    }
    EXPECT_EQ(5, sclThreadTask::runningTaskCount());
    EXPECT_TRUE(ran().empty());
    std::vector<std::string> waits;
    for (const char* name : {"C1", "C2", "C3"})
        waits.push_back(std::string("R Le programme SCL \u00ab\u00a0") + name +
                        "\u00a0\u00bb attend un fil d'ex\u00e9cution\u00a0: les programmes et les ports de la station en "
                        "ont d\u00e9j\u00e0 2 des 7 que permet le r\u00e9glage Settings\\StationThreads, et le reste est "
                        "gard\u00e9 pour les programmes d'autres sortes.");
    EXPECT_EQ(waits, journal.messages());

    // Each end gives its place to the oldest that waits, and no more than two run at once.
    firstGate.set();
    ASSERT_TRUE(waitUntil([] { return sclThreadTask::runningTaskCount() == 1; }));
    EXPECT_EQ((std::vector<std::string>{"LONG", "C1", "C2", "C3"}), ran());
    EXPECT_EQ("G Plus aucun programme SCL n'attend de fil d'ex\u00e9cution\u00a0: 3 ont attendu.", journal.messages().back());
    EXPECT_EQ(1, gthreadBudget::station().held());
    secondGate.set();
    ASSERT_TRUE(allSettled());
    EXPECT_EQ(0, gthreadBudget::station().held());
}

// A thread the system refuses while other programs run: the program waits for one of them to
// end, and then runs.
TEST_F(threadTasks, AProgramWhoseThreadIsRefusedWaitsForAnotherToEnd)
{
    testJournal journal;
    ranInOrder.clear();
    testProgram waiter("10 DELAY 600", "LONG");
    gevent gate{true, false};
    sclThreadTask::start(new gatedTask(waiter, gate));
    ASSERT_TRUE(waitUntil([] { return gthreadBudget::station().held() == 1; }));
    failNextThreadStarts(1);
    sclThreadTask::start(new gatedTask(setA, gate));
    EXPECT_EQ(2, sclThreadTask::runningTaskCount());
    EXPECT_EQ(std::vector<std::string>{"R Le syst\u00e8me refuse un nouveau fil d'ex\u00e9cution\u00a0: le programme SCL "
                                       "\u00ab\u00a0TEST\u00a0\u00bb attend qu'un autre programme finisse."},
              journal.messages());
    gate.set();
    ASSERT_TRUE(allSettled());
    EXPECT_EQ((std::vector<std::string>{"LONG", "TEST"}), ran());
}

// While held (the console's start-up) tasks wait unjournaled; the release starts them within
// the bound, and those beyond it wait as any other. Tasks still waiting when the tasks are ended
// go unrun.
TEST_F(threadTasks, HeldStartsRunAtTheReleaseAndWaitingOnesGoUnrunAtTheEnd)
{
    testJournal journal;
    ranInOrder.clear();
    boundedThreads bound(1);
    testProgram waiter("10 DELAY 600", "LONG");
    gevent gate{true, false};
    sclThreadTask::holdStarts();
    sclThreadTask::start(new gatedTask(waiter, gate));
    sclThreadTask::start(new noteTask(setA, 0));
    EXPECT_EQ(0, gthreadBudget::station().held());
    EXPECT_TRUE(journal.messages().empty()) << "a held start is no news";
    sclThreadTask::releaseStarts();
    ASSERT_TRUE(waitUntil([] { return gthreadBudget::station().held() == 1; }));
    ASSERT_EQ(1u, journal.messages().size());
    EXPECT_NE(std::string::npos, journal.messages()[0].find("\u00ab\u00a0TEST\u00a0\u00bb attend un fil"))
        << journal.messages()[0];

    EXPECT_EQ(1, sclThreadTask::endTasks());
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(0, ranTheProgram) << "the one that waited goes unrun";
    EXPECT_EQ((std::vector<std::string>{"LONG"}), ran());
    EXPECT_EQ(0, gthreadBudget::station().held());
}

// A program that RUNs itself while its run still waits for a thread: the repeated call joins the
// one that waits, so that a loop of RUNs cannot fill the memory with runs of itself. A call told
// to queue another, or one with arguments, is never joined.
TEST_F(threadTasks, TheSameCallRepeatedWhileItWaitsRunsOnce)
{
    boundedThreads places(1);
    ASSERT_EQ(sclThreadTask::startOutcome::runs, sclThreadTask::start(new gatedTask(longOne, door)));
    using policy = sclThreadTask::ifTheSameCallWaits;
    EXPECT_EQ(sclThreadTask::startOutcome::waits, sclThreadTask::start(new noteTask(setA, 0), policy::joinIt));
    int joined = 0;
    for (int i = 0; i < 1000; ++i)
        joined += sclThreadTask::start(new noteTask(setA, 0), policy::joinIt) == sclThreadTask::startOutcome::joined;
    EXPECT_EQ(1000, joined);
    EXPECT_EQ(1000, destroyed);
    EXPECT_EQ(sclThreadTask::startOutcome::waits, sclThreadTask::start(new noteTask(setA, 0), policy::queueAnother));
    EXPECT_EQ(sclThreadTask::startOutcome::waits, sclThreadTask::start(new noteTask(setA, 500), policy::joinIt))
        << "another delay is another call";
    EXPECT_EQ(4, sclThreadTask::runningTaskCount());

    door.set();
    ASSERT_TRUE(allSettled());
    EXPECT_EQ(3, ranTheProgram);
}

// Past waitingPerKind programs of one kind waiting, a RUN is refused as the machine's refusals
// are: the statement fails with out of memory at the program's name, journaled once for the
// spell; the programs of other kinds still run. When none of the kind waits any more, the spell
// ends and counts the refused.
TEST_F(threadTasks, PastTheWaitingBoundARunFailsOutOfMemory)
{
    testJournal journal;
    boundedThreads places(1);
    sclThreadTask::start(new gatedTask(longOne, door));
    // Static: the runs it starts may outlive a test that failed half-way.
    static testProgram worker("10 A = B", "W");
    testProgram runs("FOR I = 1 TO 2000\nRUN \"W\", \"B\", I\nNEXT I", "LANCEUR");
    runs.library = {&worker};
    testTask task(runs);
    EXPECT_EQ(0, task.run());
    EXPECT_EQ(1u, task.reports.size());
    for (const testTask::report& r : task.reports) {
        EXPECT_EQ(sclError::outOfMemory, r.number);
        EXPECT_EQ(static_cast<long>(std::strlen("FOR I = 1 TO 2000\nRUN ")), r.offset);
    }
    EXPECT_EQ(static_cast<int32_t>(1 + sclThreadTask::waitingPerKind), sclThreadTask::runningTaskCount());
    EXPECT_EQ(sclThreadTask::startOutcome::runs, sclThreadTask::start(new gatedTask(longOne, door, threadHolder::timerProgram)));
    EXPECT_EQ(sclThreadTask::startOutcome::runs, sclThreadTask::start(new gatedTask(longOne, door, threadHolder::eventProgram)));
    const std::string refused = "R Le programme SCL \u00ab\u00a0W\u00a0\u00bb n'est pas lanc\u00e9\u00a0: 1024 programmes SCL "
                                "lanc\u00e9s par d'autres programmes attendent d\u00e9j\u00e0 un fil d'ex\u00e9cution, autant "
                                "que la console en laisse attendre\u00a0; les suivants de cette sorte ne sont pas lanc\u00e9s "
                                "non plus tant qu'il en reste \u00e0 attendre.";
    auto said = [&](const std::string& line) {
        const std::vector<std::string> lines = journal.messages();
        return std::count(lines.begin(), lines.end(), line);
    };
    EXPECT_EQ(1, said(refused)) << journal.text();

    door.set();
    ASSERT_TRUE(allSettled());
    EXPECT_EQ(1, said("G Les programmes SCL lanc\u00e9s par d'autres programmes ont de nouveau la place d'attendre un fil "
                      "d'ex\u00e9cution\u00a0: 1 n'ont pas \u00e9t\u00e9 lanc\u00e9s faute de place."))
        << journal.text();
    EXPECT_EQ(1, said("G Plus aucun programme SCL n'attend de fil d'ex\u00e9cution\u00a0: 1024 ont attendu.")) << journal.text();
}

// A kind of program that finds every place its kind may take held by another kind's programs
// still runs at once: each kind keeps places of its own. Three hundred start-up programs asleep
// in a DELAY once kept a program on a timer from ever running.
TEST_F(threadTasks, NoKindOfProgramWaitsForAnotherKindsPlaces)
{
    const threadHolder kinds[] = {threadHolder::startedProgram, threadHolder::timerProgram, threadHolder::eventProgram,
                                  threadHolder::remoteProgram, threadHolder::operatorProgram};
    for (threadHolder kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        boundedThreads places(3);
        for (int i = 0; i < 10; ++i)
            sclThreadTask::start(new gatedTask(longOne, door, threadHolder::startUpProgram));
        EXPECT_EQ(3, gthreadBudget::station().held());
        std::atomic<int> running{0};
        auto* task = new noteTask(setA, 0, &running, true);
        task->setHolder(kind);
        EXPECT_EQ(sclThreadTask::startOutcome::runs, sclThreadTask::start(task));
        EXPECT_TRUE(waitUntil([&] { return running > 0; }));
        sclThreadTask::queryQuit(1);
        sclThreadTask::resetBookkeeping();
    }
}

// After the system refused a thread, a place that an end frees goes first to a kind below the
// places it keeps, the one that holds fewest first, then to the oldest that waits: under a
// system that gives few threads, the start-up programs that wait do not keep a program on a
// timer waiting behind them.
TEST_F(threadTasks, AFreedPlaceGoesFirstToTheKindThatHoldsFewest)
{
    ranInOrder.clear();
    // Each runs until its gate opens: a run that ended by itself would free its place early.
    testProgram first("10 DELAY 600", "PREMIER");
    testProgram startUp("10 DELAY 600", "DEMARRAGE");
    testProgram timer("10 DELAY 600", "INTERVALLE");
    gevent firstGate{true, false}, othersGate{true, false};
    sclThreadTask::start(new gatedTask(first, firstGate, threadHolder::startUpProgram));
    sclThreadTask::start(new gatedTask(startUp, othersGate, threadHolder::startUpProgram));
    failNextThreadStarts(1);
    EXPECT_EQ(sclThreadTask::startOutcome::waits,
              sclThreadTask::start(new gatedTask(startUp, othersGate, threadHolder::startUpProgram)));
    EXPECT_EQ(sclThreadTask::startOutcome::waits,
              sclThreadTask::start(new gatedTask(timer, othersGate, threadHolder::timerProgram)))
        << "behind those the system refused";
    firstGate.set();
    EXPECT_TRUE(waitUntil([] { return gthreadBudget::station().heldBy(threadHolder::timerProgram) == 1; }));
    EXPECT_EQ(1, gthreadBudget::station().heldBy(threadHolder::startUpProgram)) << "the older start-up program waits";
    EXPECT_EQ((std::vector<std::string>{"PREMIER"}), ran());
    othersGate.set();
    ASSERT_TRUE(allSettled());
    EXPECT_EQ(4u, ran().size());
}

// A wait line says what holds the program back: every place of the setting, the places kept
// for other kinds, or the system, also for a program that waits behind one it refused.
TEST_F(threadTasks, TheWaitLinesSayWhatHoldsTheProgramBack)
{
    const std::string waitsFor = "R Le programme SCL \u00ab\u00a0TEST\u00a0\u00bb attend un fil d'ex\u00e9cution\u00a0: ";
    const std::string system = "R Le syst\u00e8me refuse un nouveau fil d'ex\u00e9cution\u00a0: le programme SCL "
                               "\u00ab\u00a0TEST\u00a0\u00bb attend qu'un autre programme finisse.";
    struct row {
        const char* what;
        std::vector<threadHolder> running; // their threads start
        int refusedStarts;                 // then the system refuses the next
        int waiting;                       // that many wait
        std::string line;                  // the wait of each
    } rows[] = {
        {"every place",
         {threadHolder::startedProgram, threadHolder::startUpProgram, threadHolder::timerProgram, threadHolder::eventProgram,
          threadHolder::remoteProgram, threadHolder::operatorProgram},
         0,
         1,
         waitsFor + "les programmes et les ports de la station en ont d\u00e9j\u00e0 6, autant que permet le r\u00e9glage "
                    "Settings\\StationThreads."},
        {"the places of other kinds",
         {threadHolder::startedProgram},
         0,
         1,
         waitsFor + "les programmes et les ports de la station en ont d\u00e9j\u00e0 1 des 6 que permet le r\u00e9glage "
                    "Settings\\StationThreads, et le reste est gard\u00e9 pour les programmes d'autres sortes."},
        {"the system, and behind it", {threadHolder::startUpProgram}, 1, 2, system},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        testJournal journal;
        boundedThreads places(1);
        door.reset();
        for (threadHolder kind : r.running)
            ASSERT_EQ(sclThreadTask::startOutcome::runs, sclThreadTask::start(new gatedTask(longOne, door, kind)));
        failNextThreadStarts(r.refusedStarts);
        for (int i = 0; i < r.waiting; ++i)
            EXPECT_EQ(sclThreadTask::startOutcome::waits, sclThreadTask::start(new gatedTask(setA, door)));
        EXPECT_EQ(std::vector<std::string>(static_cast<size_t>(r.waiting), r.line), journal.messages());
        door.set();
        ASSERT_TRUE(allSettled());
    }
}

// Past the ten waits a spell names, the others are counted at the end of what made them wait
// (here each start), once a minute at most; the spell's end counts them all.
TEST_F(threadTasks, PastTenNamedWaitsTheOthersAreCountedOnceAMinute)
{
    gmanualClock clock;
    gclock* previous = gclock::install(&clock);
    testJournal journal;
    boundedThreads places(1);
    sclThreadTask::start(new gatedTask(longOne, door));
    auto wait = [&](int n) {
        for (int i = 0; i < n; ++i)
            sclThreadTask::start(new gatedTask(setA, door));
    };
    auto counts = [&] {
        std::vector<std::string> found;
        for (const std::string& line : journal.messages())
            if (line.find("D'autres programmes SCL attendent aussi") != std::string::npos)
                found.push_back(line.substr(line.find(": ") + 2, line.find(" en plus") - line.find(": ") - 2));
        return found;
    };
    wait(12);
    EXPECT_EQ((std::vector<std::string>{"1"}), counts());
    wait(3);
    clock.advance(59999);
    wait(1);
    EXPECT_EQ((std::vector<std::string>{"1"}), counts()) << "within the minute";
    clock.advance(1);
    wait(1);
    EXPECT_EQ((std::vector<std::string>{"1", "7"}), counts());
    EXPECT_EQ(12u, journal.messages().size()) << journal.text();

    door.set();
    ASSERT_TRUE(allSettled());
    EXPECT_EQ("G Plus aucun programme SCL n'attend de fil d'ex\u00e9cution\u00a0: 17 ont attendu.", journal.messages().back());
    gclock::install(previous);
}

}
