#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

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
    static bool allSettled() { return sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)); }

    testProgram setA{"10 A = 1"};
    testProgram loop{"N = 0\nWHILE N >= 0 DO\nN = N + 1\nENDDO", "ALPHA"};
    testProgram loop2{"N = 0\nWHILE N >= 0 DO\nN = N + 1\nENDDO", "BETA"};
    testProgram sleeper{"10 DELAY 60\n20 A = 1"};
    std::atomic<int> loopRuns{0};
    std::atomic<int> loop2Runs{0};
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
    ASSERT_FALSE(journal.lines().empty());
    EXPECT_NE(std::string::npos, journal.lines().back().find("TEST"));
}

}
