/*
 * Runs the programs that a register starts when its state changes, as real tasks on their own
 * threads or directly through run(). The register names its programs with ON_CONTROL and
 * OFF_CONTROL, and what a program prints arrives as a question to the scripted user. Answers are
 * therefore laid ready before a program starts, and a test waits for the tasks to end before it
 * reads the questions.
 */
#include <string>
#include <thread>
#include <vector>

#include "registerFixture.h"
#include "registers/gregisterEventTask.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/scriptedAnswers.h"

namespace {

class registerEventTasks : public registerTest {
protected:
    registerEventTasks()
    {
        installRegisterEventTasks();
        // The task bookkeeping is shared by the whole process. Once a test has called endTasks,
        // nothing starts any more, so each test begins by resetting it.
        sclThreadTask::resetBookkeeping();
    }
    ~registerEventTasks() override
    {
        sclThreadTask::endTasks();
        sclThreadTask::queryQuit(1);
    }
    // Without a line the program is only referred to: its name is known, but it stays undefined.
    gprogramDefinition* program(const char* name, const char* line)
    {
        gprogramDefinition* p = programTable.crossReferenceElement(gstr(name), undefinedReferenceCount);
        if (line) {
            p->appendLine(gstr(line));
            p->defined = 1;
        }
        return p;
    }
    gregister& live(const char* name, const std::string& lines)
    {
        gregister& r = bistate(name, lines);
        // Clears the error by hand, so the register counts as valid before its first state change.
        r.error = 0;
        return r;
    }
    // Waits, within a limit, until no task is running. Before that the questions may still be
    // incomplete.
    static bool settled() { return sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)); }
};

TEST_F(registerEventTasks, OnControlRunsAsATaskOfTheRegister)
{
    scriptedAnswers user;
    program("Marche", "10 PRINT \"en marche\"");
    program("Jamais", nullptr);
    gregister& reg = live("X", "TITLE \"Pompe\"\nON_CONTROL Marche\nOFF_CONTROL Jamais\nEND\n");

    user.answer(messageAnswer::ok);
    reg.setState(1, 0, 0);
    ASSERT_TRUE(settled());
    auto asked = user.questions();
    ASSERT_EQ(1u, asked.size());
    // Position 0 means that the text begins with the printed words; more may follow them.
    EXPECT_EQ(0u, asked[0].text.find("en marche")) << asked[0].text;
    EXPECT_NE(std::this_thread::get_id(), asked[0].thread);

    // OFF_CONTROL names a program that was never defined: nothing starts.
    reg.setState(0, 0, 0);
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
    EXPECT_EQ(1u, user.questions().size());

    // Nor does anything start once the tasks are being ended.
    sclThreadTask::endTasks();
    reg.setState(1, 0, 0);
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
    EXPECT_EQ(1u, user.questions().size());

    gregisterEventTask task(reg.onControl, reg);
    EXPECT_STREQ("X", task.getTriggerName().c_str()) << "the name, not the title";
    struct row {
        int32_t category;
        int allowed;
    } rows[] = {{0, 1}, {1, 0}, {2, 1}, {6, 1}, {9, 1}, {10, 0}, {11, 1}, {12, 0}, {16, 0}, {17, 1}};
    for (const row& r : rows)
        EXPECT_EQ(r.allowed, task.allows(static_cast<sclCategory>(r.category))) << r.category;
}

TEST_F(registerEventTasks, RegisterProgramsKnowTheirRegisterAndHaveNoParent)
{
    scriptedAnswers user;
    // Nom sets N to 7 and Enfant stores 7 * 2 = 14 in M of its caller, so the PRINT gives the
    // trigger's name, a space and 14.
    program("Nom", "10 N = 7\n20 CALL \"Enfant\"\n30 PRINT TRIGGER$; \" \"; M");
    program("Enfant", "10 SETPVAR \"M\", PVAR(\"N\") * 2");
    program("Parent", "10 A = PVAR(\"N\")");
    gregister& reg = live("X", "ON_CONTROL Nom\nOFF_CONTROL Parent\nEND\n");

    user.answer(messageAnswer::ok);
    gregisterEventTask named(reg.onControl, reg);
    EXPECT_EQ(1, named.run());
    user.answer(messageAnswer::ok);
    // A program started by a register has no caller whose variables PVAR could read, so the run
    // fails with 0 and the user sees the error.
    gregisterEventTask parent(reg.offControl, reg);
    EXPECT_EQ(0, parent.run());

    auto asked = user.questions();
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ("X 14", asked[0].text) << "a called program reads and sets the caller's variables";
    EXPECT_NE(std::string::npos, asked[1].text.find("Inappropriate function")) << asked[1].text;
}

}
