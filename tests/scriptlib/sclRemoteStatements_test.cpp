/*
 * Runs small programs with the remote-call and link-server statements and checks what reaches the
 * link, what the program's variables hold and where errors point. A fake link installs itself for
 * its own lifetime, so a test or block without one runs with no link at all. A program's text goes
 * through testProgram and testTask, the fake notes each start as one string, and numberOf reads
 * the results back. The fake has to be set up before the run, because it answers during the start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/garray.h"
#include "script/gargument.h"
#include "script/sclRemoteCommands.h"
#include "script/testTask.h"
#include "support/recordingJournal.h"

namespace {

// The link's service as a test sees it: each start answers the next of its answers; a waiting
// call ends well when endsWell says so.
class fakeRemoteCommands : public sclRemoteCommands {
public:
    // The installed link is shared by the whole process. Removing it in the destructor keeps a
    // later test from calling a dead object.
    fakeRemoteCommands() { install(this); }
    ~fakeRemoteCommands() override { install(nullptr); }

    startAnswer startRemoteProgram(uint32_t address, const gstr& program, const gptrArray<gargument>& arguments, bool,
                                   sclTask* waiter) override
    {
        const auto* b = reinterpret_cast<const unsigned char*>(&address);
        std::string call = std::to_string(b[0]) + "." + std::to_string(b[3]) + " " + program.c_str();
        // Argument names are noted without their values: "A", 1, "B$", "x" gives "A B$".
        for (int32_t i = 0; i < arguments.count; ++i)
            call += std::string(" ") + arguments.data[i]->name.c_str();
        call += waiter ? " waits" : "";
        calls.push_back(call);
        // The result is posted during the start itself, so no second thread is needed. With
        // endsWell false nothing is posted.
        if (waiter && endsWell)
            waiter->remoteMailbox().postResult(1);
        return answer;
    }
    void startServer() override { running = true; }
    void stopServer() override { running = false; }
    bool isServerRunning() override { return running; }

    startAnswer answer = started;
    bool endsWell = true;
    bool running = false;
    std::vector<std::string> calls;
};

// Answers -1 for a variable the program did not create, which is how the tests see that a line was
// not reached. A boolean comes back as 0 or 1.
double numberOf(sclTask& task, const char* name)
{
    sclValue v;
    sclVariable* variable = task.findVariable(name, static_cast<int32_t>(std::strlen(name)));
    if (!variable)
        return -1;
    variable->getValueDirect(v);
    return v.kindOf() == sclValue::booleanKind ? v.truth : v.number;
}

TEST(CALLRMT, WithoutTheLinkTheResultIsFalseOrTheProgramEndsWithAJournalLine)
{
    recordingJournal journal;
    testProgram withResult("CALLRMT \"10.0.0.7\", \"DISTANT\", OK%\nN = 1", "LOCAL");
    testTask first(withResult);
    EXPECT_EQ(1, first.run());
    EXPECT_EQ(-1, first.error());
    EXPECT_EQ(0, numberOf(first, "OK%"));
    EXPECT_EQ(1, numberOf(first, "N")) << "with a result variable the program goes on";
    EXPECT_EQ(0u, journal.size());

    // Without a result variable the failure has nowhere to go: the run still returns 1 with no
    // error number, but N is not assigned and the journal gets one entry.
    testProgram without("RUNRMT \"10.0.0.7\", \"DISTANT\"\nN = 1", "LOCAL");
    testTask second(without);
    EXPECT_EQ(1, second.run());
    EXPECT_EQ(-1, second.error());
    EXPECT_EQ(-1, numberOf(second, "N")) << "without one it ends";
    auto entries = journal.snapshot();
    ASSERT_EQ(1u, entries.size());
    EXPECT_NE(std::string::npos, entries[0].text.find("LOCAL")) << entries[0].text;
    EXPECT_NE(std::string::npos, entries[0].text.find("DISTANT")) << entries[0].text;
    EXPECT_NE(std::string::npos, entries[0].text.find("10.0.0.7")) << entries[0].text;
}

TEST(CALLRMT, ARemoteCallWaitsForItsOwnEnd)
{
    fakeRemoteCommands link;
    // Arguments come in name and value pairs. The last OK% has no partner and takes the result, so
    // it is absent from the noted call.
    testProgram program("CALLRMT \"10.0.0.7\", \"P\", \"A\", 1, \"B$\", \"x\", OK%\nN = 1\n"
                        "RUNRMT \"10.0.0.8\", \"Q\"\nCALLRMT \"10.0.0.9\", \"R\"\nM = 1");
    link.endsWell = true;
    testProgram endsBadly("CALLRMT \"10.0.0.7\", \"P\", OK%\nN = 1");
    testTask good(program);
    EXPECT_EQ(1, good.run());
    EXPECT_EQ(-1, good.error());
    EXPECT_EQ(1, numberOf(good, "OK%"));
    EXPECT_EQ(1, numberOf(good, "M"));
    EXPECT_EQ((std::vector<std::string>{"10.7 P A B$ waits", "10.8 Q", "10.9 R waits"}), link.calls);

    link.endsWell = false;
    testTask bad(endsBadly);
    // If the call took this old result for its own, the run would return 1 and N would be set.
    bad.remoteMailbox().postResult(1); // left by an earlier call
    EXPECT_EQ(0, bad.run()) << "a remote program that did not end well stops the caller";
    EXPECT_EQ(-1, numberOf(bad, "N"));
}

TEST(CALLRMT, BadCallsRaiseTheirErrors)
{
    fakeRemoteCommands link;
    struct {
        const char* text;
        sclRemoteCommands::startAnswer answer;
        int32_t error;
        long offset;
    } cases[] = {
        {"CALLRMT \"0.1.2.3\", \"P\"", sclRemoteCommands::started, sclError::illegalValue, 8},
        {"CALLRMT \"10.0.0.1 x\", \"P\"", sclRemoteCommands::started, sclError::illegalValue, 8},
        {"RUNRMT \"10.0.0.1\", \"P\", \"A\", 1, \"A\", 2", sclRemoteCommands::started, sclError::duplicateProgramArgument, 32},
        {"RUNRMT \"10.0.0.1\", \"INCONNU\"", sclRemoteCommands::unknownProgram, sclError::unknownSclProgram, 19},
    };
    for (const auto& c : cases) {
        // The first three rows fail although the link would answer started; in the last one the
        // error comes from the link's answer.
        link.answer = c.answer;
        testProgram program(c.text);
        testTask task(program);
        EXPECT_EQ(0, task.run()) << c.text;
        EXPECT_EQ(c.error, task.error()) << c.text;
        EXPECT_EQ(c.offset, task.errorOffset()) << c.text;
    }
}

TEST(STARTNET, StartsAndStopsTheLinkServerThatNetupWatches)
{
    testProgram program("A% = NETUP%\nSTARTNET\nB% = NETUP%\nSTOPNET\nC% = NETUP%");
    {
        testTask task(program);
        EXPECT_EQ(1, task.run()) << "without the link nothing happens";
        EXPECT_EQ(0, numberOf(task, "B%"));
    }
    // The same program now meets a link, so NETUP% reads 0, then 1 after STARTNET, then 0 after
    // STOPNET.
    fakeRemoteCommands link;
    testTask task(program);
    EXPECT_EQ(1, task.run());
    EXPECT_EQ(0, numberOf(task, "A%"));
    EXPECT_EQ(1, numberOf(task, "B%"));
    EXPECT_EQ(0, numberOf(task, "C%"));
}

}
