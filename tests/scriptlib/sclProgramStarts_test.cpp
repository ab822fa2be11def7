/*
 * Covers the statements that wait or start something else: DELAY, RUN and LAUNCH, with the failing
 * forms of DRVCALL and DRVRUN. DELAY is checked through the waits that testTask notes down. RUN
 * goes on without waiting for the started program, so tests wait for the count of running tasks to
 * reach zero before they look at its effects. That count and the ending of tasks are shared by all
 * thread tasks, which is why a fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "script/sclInteractiveTask.h"
#include "script/sclThreadTask.h"
#include "script/testTask.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

namespace {

// Puts the error and its offset into one text such as "29 at 9", so that a failed comparison shows
// both.
std::string errorOf(testTask& task)
{
    return task.error() < 0 ? "none" : std::to_string(task.error()) + " at " + std::to_string(task.errorOffset());
}

TEST(DELAY, WaitsItsMillisecondsAndSaysWhetherTheWholeTimePassed)
{
    // A DELAY with a variable is expected in waits and one without in stopWaits; a DELAY of 0
    // appears in neither. waitAnswer is what the task's wait replies, and it decides the variable:
    // 1 gives TRUE, 0 gives FALSE. The row with 0.0019 seconds is 1.9 ms and waits 1.
    struct {
        const char* name;
        const char* text;
        int waitAnswer;
        std::vector<uint32_t> waits;
        std::vector<uint32_t> stopWaits;
        int32_t whole; // -1: no variable
    } cases[] = {
        {"0 returns at once", "DELAY 0, W%", 0, {}, {}, 1},
        {"0 without a variable", "DELAY 0", 1, {}, {}, -1},
        {"a whole second", "DELAY 1, W%", 1, {1000}, {}, 1},
        {"tasks ending meanwhile", "DELAY 1, W%", 0, {1000}, {}, 0},
        {"without a variable it waits for a stop", "DELAY 2.5", 1, {}, {2500}, -1},
        {"the fraction of a millisecond is dropped", "DELAY 0.0019", 1, {}, {1}, -1},
    };
    for (const auto& c : cases) {
        testProgram program(c.text);
        testTask task(program);
        task.waitAnswer = c.waitAnswer;
        EXPECT_EQ(1, task.run()) << c.name;
        EXPECT_EQ("none", errorOf(task)) << c.name;
        EXPECT_EQ(c.waits, task.waits) << c.name;
        EXPECT_EQ(c.stopWaits, task.stopWaits) << c.name;
        if (c.whole >= 0) {
            sclValue v;
            task.findVariable("W%", 2)->getValueDirect(v);
            EXPECT_EQ(c.whole, v.truth) << c.name;
        }
    }
}

TEST(DELAY, EveryWholeMillisecondUpToAMinuteIsWaitedWhole)
{
    // K / 1000 is often not exact in binary. 1.005 * 1000, for example, comes out just below 1005,
    // and dropping the fraction there would lose a millisecond.
    testProgram program("FOR K = 1 TO 60000 : DELAY K / 1000 : NEXT");
    testTask task(program);
    EXPECT_EQ(1, task.run());
    ASSERT_EQ(60000u, task.stopWaits.size());
    size_t shortfalls = 0;
    // Position k - 1 holds the wait of DELAY k / 1000. The counter goes up for each mismatch, but
    // only the first five are described, so that a general failure doesn't flood the output.
    for (size_t k = 1; k <= task.stopWaits.size(); ++k)
        if (task.stopWaits[k - 1] != k && ++shortfalls <= 5)
            ADD_FAILURE() << "DELAY " << k / 1000.0 << " waited " << task.stopWaits[k - 1] << " ms";
    EXPECT_EQ(0u, shortfalls);
}

class programStarts : public ::testing::Test {
protected:
    // The bookkeeping is static, so what an earlier test left there, such as the state of tasks
    // having been ended, would otherwise carry over.
    void SetUp() override { sclThreadTask::resetBookkeeping(); }
    void TearDown() override
    {
        // Ends tasks that a failed test may have left running, before the next test begins.
        sclThreadTask::endTasks();
        sclThreadTask::queryQuit(1);
    }
    static bool allSettled() { return sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)); }
};

TEST_F(programStarts, RunStartsTheProgramWithItsArgumentsAndGoesOn)
{
    tempDir dir;
    std::string write = "OPEN 1, \"" + dir.file("sortie") + "\", 2, 1\nPRINT# 1, A; \"/\"; B$;";
    testProgram started(write.c_str(), "ECRIT");
    testProgram starter("RUN \"ECRIT\", \"A\", 4, \"B$\", \"x\"\nN = 1", "LANCEUR");
    starter.library.push_back(&started);
    testTask task(starter);
    EXPECT_EQ(1, task.run());
    EXPECT_EQ("none", errorOf(task));
    // The file is written on another thread, and that thread uses a program which is a local of
    // this test. Reading or leaving earlier could come before the write.
    ASSERT_TRUE(allSettled());
    EXPECT_EQ("4/x", tempDir::read(dir.file("sortie")));
}

TEST_F(programStarts, ADelayedRunWaitsAndNeverRunsOnceTasksEnd)
{
    tempDir dir;
    std::string write = "OPEN 1, \"" + dir.file("sortie") + "\", 2, 1";
    testProgram started(write.c_str(), "ECRIT");
    // A number directly after the name is a delay, not an argument.
    testProgram starter("RUN \"ECRIT\", 2.5", "LANCEUR");
    starter.library.push_back(&started);
    testTask task(starter);
    EXPECT_EQ(1, task.run());
    EXPECT_EQ(1, sclThreadTask::runningTaskCount()) << "started, waiting for its delay";
    EXPECT_EQ(1, sclThreadTask::endTasks());
    // The program would have created the file with its first statement, so the missing file shows
    // that it never began.
    EXPECT_FALSE(std::filesystem::exists(dir.file("sortie")));
    // While tasks end, RUN starts nothing and is no error.
    testTask late(starter);
    EXPECT_EQ(1, late.run());
    EXPECT_EQ("none", errorOf(late));
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
}

TEST_F(programStarts, BadRunsRaiseTheirErrors)
{
    testProgram started("X = 1", "P");
    // The offsets count from 0 in the starter's text. In the second row the error stands at 10,
    // the comma after the delay, because no arguments may follow a delay.
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"RUN \"P\", -1", "29 at 9"},
        {"RUN \"P\", 1, \"A\"", "79 at 10"},
        {"RUN \"Q\"", "91 at 4"},
        {"RUN \"P\", \"A\", 1, \"A\", 2", "105 at 17"},
        {"RUN \"P\", \"1A\", 1", "29 at 9"},
        {"DRVCALL \"COM9\", \"D\", \"P\"", "92 at 8"},
        {"DRVRUN \"COM9\", \"D\", \"P\", 1", "92 at 7"},
    };
    for (const auto& c : cases) {
        testProgram starter(c.text, "LANCEUR");
        starter.library.push_back(&started);
        testTask task(starter);
        EXPECT_EQ(0, task.run()) << c.text;
        EXPECT_EQ(c.error, errorOf(task)) << c.text;
    }
    // None of the refused starts may leave a task counted as running.
    ASSERT_TRUE(allSettled());
}

TEST_F(programStarts, AProgramStartedByRunMayNotSetItsStartersVariables)
{
    testProgram program("X = 1");
    sclInteractiveTask task(program, nullptr, 0);
    EXPECT_EQ(0, task.allows(sclCategory::parentVariableCategory)) << "SETPVAR's category";
}

TEST(LAUNCH, StartsTheApplicationDetachedOrRaisesUnknownApplication)
{
    tempDir dir;
    std::string target = dir.file("lancé par LAUNCH");
    // The path contains spaces, so CHR$(34) puts double quotes round it; without them touch would
    // get several names.
    std::string text = "LAUNCH \"touch \" + CHR$(34) + \"" + target + "\" + CHR$(34)\nN = 1";
    testProgram program(text.c_str());
    testTask task(program);
    EXPECT_EQ(1, task.run());
    EXPECT_EQ("none", errorOf(task));
    // LAUNCH doesn't wait for the application, so the file may appear only after the run has
    // ended.
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(target); }));
    testProgram missing("LAUNCH \"/nonexistent/programme\"");
    testTask failed(missing);
    EXPECT_EQ(0, failed.run());
    EXPECT_EQ("85 at 7", errorOf(failed));
}

}
