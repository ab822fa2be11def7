/*
 * Plays remote calls against a recordingLinkSession and compares what the tasks send byte for
 * byte. Replies are queued before a run and used in the order of the requests; requests to the
 * caller appear in asked(), while errors, stops and ends go to the session's own stream. The end
 * message is written when a task is destroyed, so the scopes around tasks matter. sclThreadTask
 * keeps static bookkeeping that must be reset before tasks run and is closed by endTasks, after
 * which a started task is only told stopped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "script/sclKeywordTable.h"
#include "script/sclRemoteCommandTask.h"
#include "script/sclRemoteProgramTask.h"
#include "support/recordingLinkSession.h"
#include "support/scriptedAnswers.h"
#include "support/waitUntil.h"
#include "testTask.h"

using enum sclCategory;

namespace {

// Given to the program tasks and expected again in their messages, so a message that loses its
// call is noticed.
constexpr int32_t callNumber = 77;

// The remote kinds are thread tasks, which run while a station is open: the bookkeeping is open
// for the test and closed after it, as a station's close leaves it.
struct openBookkeeping {
    // The bookkeeping is static and an earlier test may have closed it, which would keep this
    // test's tasks from running.
    openBookkeeping() { sclThreadTask::resetBookkeeping(); }
    ~openBookkeeping() { sclThreadTask::endTasks(); }
};

double numberOf(sclTask& task, const char* name)
{
    double x = 0;
    // The variable must exist, as the result is used unchecked; the length counts a suffix if the
    // name has one.
    task.findVariable(name, static_cast<int32_t>(std::char_traits<char>::length(name)))->getNumber(x);
    return x;
}

// Five statements send a request: PRINT, CONFIRM, INPUT, PVAR and SETPVAR, in the order of the
// queued answers. PROMPT sends none of its own; its text travels with the INPUT that follows.
TEST(sclRemoteProgramTask, TalksToTheCallersUserThroughLinkRequests)
{
    openBookkeeping station;
    recordingLinkSession session;
    testProgram p("10 PRINT \"bonjour\"\n20 PROMPT \"sûr ?\"\n25 CONFIRM OUI%\n30 X$ = \"vieux\"\n"
                  "35 PROMPT \"nom\"\n40 INPUT X$\n50 N = PVAR(\"COMPTE\")\n60 SETPVAR \"FAIT%\", TRUE%",
                  "DISTANT");
    session.answer({});  // the message box
    session.answer({0}); // Yes
    // A leading 0 accepts the input here, as it means Yes for CONFIRM, whereas PVAR and SETPVAR
    // below report success with 1.
    session.answer(bytesOf([](gbyteStream& s) {
        s.writeByte(0);
        gstr("neuf").writeTo(s);
    }));
    session.answer(bytesOf([](gbyteStream& s) {
        s.writeByte(1);
        s.writeDouble(5);
    }));
    session.answer({1});
    {
        sclRemoteProgramTask task(p, nullptr, session, callNumber, gstr("APPELANT"), 1);
        ASSERT_EQ(1, task.run());
        int32_t yes = 0;
        task.findVariable("OUI%", 4)->getBoolean(yes);
        EXPECT_EQ(1, yes);
        gstr text;
        task.findVariable("X$", 2)->getString(text);
        EXPECT_EQ(gstr("neuf"), text);
        EXPECT_EQ(5, numberOf(task, "N"));
    }
    auto asked = session.asked();
    ASSERT_EQ(5u, asked.size());
    gstr caller("APPELANT");
    EXPECT_EQ(42, asked[0].code);
    EXPECT_EQ(callNumber, asked[0].number);
    EXPECT_EQ(bytesOf([&](gbyteStream& s) {
                  caller.writeTo(s);
                  gstr("bonjour").writeTo(s);
              }),
              asked[0].payload);
    EXPECT_EQ(15, asked[1].code);
    EXPECT_EQ(16, asked[2].code);
    // The request carries the current content of X$ after the prompt, so the caller's user sees
    // "vieux" before "neuf" replaces it.
    EXPECT_EQ(bytesOf([&](gbyteStream& s) {
                  caller.writeTo(s);
                  gstr("nom").writeTo(s);
                  gstr("vieux").writeTo(s);
              }),
              asked[2].payload);
    EXPECT_EQ(83, asked[3].code);
    // Variable requests carry no caller name, unlike the dialogue requests above.
    EXPECT_EQ(bytesOf([](gbyteStream& s) { gstr("COMPTE").writeTo(s); }), asked[3].payload);
    EXPECT_EQ(84, asked[4].code);
    // The suffix travels in the name, and the truth value follows as a single byte.
    EXPECT_EQ(bytesOf([](gbyteStream& s) {
                  gstr("FAIT%").writeTo(s);
                  s.writeByte(1);
              }),
              asked[4].payload);
    // Only the end travels on the session's own stream.
    EXPECT_EQ(bytesOf([](gbyteStream& s) {
                  s.writeByte(31);
                  s.writeInt32(callNumber);
              }),
              session.writtenBytes());
    // Checked after the inner scope, because the task reports its end to the session when it is
    // destroyed.
    EXPECT_EQ(1, session.tasksEnded);
}

TEST(sclRemoteProgramTask, RefusedOrFailedParentVariablesAreScriptErrors)
{
    openBookkeeping station;
    struct row {
        const char* program;
        // True queues a single 0 byte, with which the caller refuses the assignment; the
        // successful SETPVAR of the test above got a 1.
        bool answered;
        int32_t error;
    } rows[] = {
        {"N = PVAR(\"A$\")", false, sclError::illegalValue}, {"N = PVAR(\"PRINT\")", false, sclError::illegalValue},
        {"N = PVAR(\"A\")", false, sclError::illegalValue},  {"SETPVAR \"A%\", 1", false, sclError::typeMismatch},
        {"SETPVAR \"A\", 1", true, sclError::illegalValue},
    };
    for (const row& r : rows) {
        recordingLinkSession session;
        if (r.answered)
            session.answer({0});
        testProgram p(r.program, "P");
        sclRemoteProgramTask task(p, nullptr, session, callNumber, gstr("APPELANT"), 0);
        EXPECT_EQ(0, task.run()) << r.program;
        linkBytes written = session.writtenBytes();
        // The code byte and the four-byte call number make 5, so anything longer has an error
        // body.
        ASSERT_GT(written.size(), 5u) << r.program;
        EXPECT_EQ(32, written[0]) << r.program;
        // The error number is last only because the task still exists; its destruction would
        // append the end message.
        EXPECT_EQ(r.error, written.back()) << r.program;
    }
}

// The program passes X twice to SOUS. A peer of version 510 receives the duplicate argument error
// under its own number, one of version 509 receives 73 instead.
TEST(sclRemoteProgramTask, ErrorsTravelByNumberAndOldPeersGetTheirs)
{
    openBookkeeping station;
    testProgram called("10 A = 1", "SOUS");
    testProgram p("10 A = 1\n20 CALL \"SOUS\", \"X\", 1, \"X\", 2", "MAITRE");
    // Lets CALL find SOUS by name; the library holds a pointer, so called must outlive the runs of
    // p.
    p.library.push_back(&called);
    struct row {
        int32_t version;
        uint8_t number;
    } rows[] = {{509, 73}, {510, sclError::duplicateProgramArgument}};
    for (const row& r : rows) {
        recordingLinkSession session;
        session.written.version = r.version;
        {
            sclRemoteProgramTask task(p, nullptr, session, callNumber, gstr(), 0);
            EXPECT_EQ(0, task.run());
        }
        linkBytes expected = bytesOf(
            [&](gbyteStream& s) {
                s.writeByte(32);
                s.writeInt32(callNumber);
                // The position is that of the line in the text, not its label: the CALL labelled
                // 20 is the second line. The name after it is that of the calling program, not of
                // SOUS.
                s.writeInt32(2);
                gstr("MAITRE").writeTo(s);
                s.writeByte(r.number);
                s.writeByte(31);
                s.writeInt32(callNumber);
            },
            r.version);
        // The expected bytes are written under the same stream version as the session's, so both
        // sides follow the same format.
        EXPECT_EQ(expected, session.writtenBytes()) << r.version;
    }

    // A session that is gone hears nothing.
    recordingLinkSession gone;
    // With the connection gone neither error nor end is written, but the session must still be
    // told that its task ended, or its count would never come down.
    gone.setConnected(false);
    {
        sclRemoteProgramTask task(p, nullptr, gone, callNumber, gstr(), 0);
        task.run();
    }
    EXPECT_TRUE(gone.writtenBytes().empty());
    EXPECT_EQ(1, gone.tasksEnded);
}

TEST(sclRemoteProgramTask, AStopIsToldBeforeTheEnd)
{
    recordingLinkSession session;
    session.answer({});
    testProgram endless("10 PRINT \"en route\"\n20 GOTO 20", "BOUCLE");
    sclThreadTask::resetBookkeeping();
    // The test never deletes the task: start takes it over. The empty caller name does not hinder
    // PRINT, which needs only the final 1.
    sclThreadTask::start(new sclRemoteProgramTask(endless, nullptr, session, callNumber, gstr(), 1));
    ASSERT_TRUE(waitUntil([&] { return session.asked().size() == 1; })) << "the program runs";
    // The 1 is checked here, so this test closes the bookkeeping itself. The bytes are compared
    // right after, which relies on endTasks returning only once the task has written its end.
    EXPECT_EQ(1, sclThreadTask::endTasks());
    EXPECT_EQ(bytesOf([](gbyteStream& s) {
                  s.writeByte(85);
                  s.writeInt32(callNumber);
                  s.writeByte(31);
                  s.writeInt32(callNumber);
              }),
              session.writtenBytes());
}

// A program that the station's close keeps from running was stopped, not ended: its caller
// must not take it for a success.
TEST(sclRemoteProgramTask, AProgramTheCloseKeepsFromRunningIsToldStopped)
{
    const linkBytes stoppedThenEnded = bytesOf([](gbyteStream& s) {
        s.writeByte(85);
        s.writeInt32(callNumber);
        s.writeByte(31);
        s.writeInt32(callNumber);
    });
    testProgram endless("10 PRINT \"en route\"\n20 GOTO 20", "BOUCLE");
    const struct {
        const char* name;
        std::function<void(sclRemoteProgramTask*)> startAndEnd;
    } rows[] = {
        {"started once the close began",
         [](sclRemoteProgramTask* task) {
             sclThreadTask::endTasks();
             sclThreadTask::start(task);
         }},
        {"waiting for the station's start-up",
         [](sclRemoteProgramTask* task) {
             sclThreadTask::holdStarts();
             // The start is held back, the close comes while it waits, and only then is the hold
             // released; releasing earlier would let the program run.
             sclThreadTask::start(task);
             sclThreadTask::endTasks();
             sclThreadTask::releaseStarts();
         }},
        {"in its start delay",
         [](sclRemoteProgramTask* task) {
             // Keeps the task waiting long enough for endTasks to arrive before its first line.
             task->startDelay = 600000;
             sclThreadTask::start(task);
             sclThreadTask::endTasks();
         }},
    };
    for (const auto& row : rows) {
        recordingLinkSession session;
        // Each row ends with the bookkeeping closed, so without this the later rows would all
        // repeat the first case.
        sclThreadTask::resetBookkeeping();
        row.startAndEnd(new sclRemoteProgramTask(endless, nullptr, session, callNumber, gstr(), 1));
        // The end may come from another thread, and the session is local to this turn of the loop:
        // it must not go away before the task has finished with it.
        ASSERT_TRUE(waitUntil([&] { return session.tasksEnded == 1; })) << row.name;
        EXPECT_TRUE(session.asked().empty()) << row.name << ": nothing ran";
        EXPECT_EQ(stoppedThenEnded, session.writtenBytes()) << row.name;
    }
}

// Request 12 brings two parameters, counted from 1, so the first RTSSEND joins "a" and "p1" to
// "ap1". The bare RTSSEND adds no reply, and RTSERROR sends its text without ending the program,
// as the later value of X$ shows. The division by zero is reported twice, to the session and to
// the local user.
TEST(sclRemoteCommandTask, RepliesCarryTheRequestNumberAndParameters)
{
    openBookkeeping station;
    scriptedAnswers user;
    recordingLinkSession session;
    session.written.version = 2; // a session that serves several requests
    testProgram p("10 RTSSEND \"a\"; RTSPRM$(1)\n20 RTSSEND\n30 RTSERROR \"mauvais\"\n40 X$ = RTSPRM$(3)\n"
                  "50 X$ = X$ + RTSPRM$(2)\n60 Y = 1 / 0",
                  "DEMANDE");
    // Queued before the run, since the closing error also opens a message here.
    user.answer(messageAnswer::ok);
    {
        sclRemoteCommandTask task(p, session, 12, {gstr("p1"), gstr("p2")});
        EXPECT_EQ(0, task.run());
        gstr text;
        task.findVariable("X$", 2)->getString(text);
        EXPECT_EQ(gstr("p2"), text) << "a parameter beyond the list reads as empty";
    }
    ASSERT_TRUE(waitUntil([&] { return user.questions().size() == 1; }));
    // The layout shared by the three replies: they differ in status, 0 for sent text, 5 for
    // RTSERROR, 4 for a script error, and in text.
    auto reply = [](gbyteStream& s, uint8_t status, const char* text) {
        s.writeByte(3);
        s.writeInt32(12);
        s.writeByte(status);
        gstr(text).writeTo(s);
        s.writeByte(0);
    };
    EXPECT_EQ(bytesOf(
                  [&](gbyteStream& s) {
                      reply(s, 0, "ap1");
                      reply(s, 5, "mauvais");
                      // The literal is split after the second \xe9 because a hex escape takes as
                      // many hex digits as follow, and the c of "commande" is one.
                      reply(s, 4,
                            "Il y a eu l'erreur suivante dans la ligne 6 de la t\xe9l\xe9"
                            "commande DEMANDE : Division by zero");
                      s.writeByte(2);
                      s.writeInt32(12);
                  },
                  2),
              session.writtenBytes());
    EXPECT_EQ(1, session.tasksEnded);
}

// The three tasks are only asked what they allow and never run, so no bookkeeping is opened.
TEST(sclRemoteTasks, EachRemoteKindRefusesWhatItsCallerCannotServe)
{
    recordingLinkSession session;
    testProgram p("10 A = 1", "P");
    sclRemoteProgramTask bare(p, nullptr, session, callNumber, gstr(), 0);
    sclRemoteProgramTask full(p, nullptr, session, callNumber, gstr("APPELANT"), 1);
    sclRemoteCommandTask request(p, session, callNumber, {});
    for (int32_t number = 0; number <= static_cast<int32_t>(qlbusReplyCategory); ++number) {
        SCOPED_TRACE(number);
        const auto category = static_cast<sclCategory>(number);
        // Relies on the order of the enumeration: the categories from bufferCategory on belong to
        // other callers and are refused, apart from the one exception for request.
        const bool callContext = category >= bufferCategory;
        // These two depend on how the call was made: bare, without caller name and with a final 0,
        // refuses them, while full allows them.
        const bool perCall = category == parentVariableCategory || category == userDialogueCategory;
        EXPECT_EQ(!callContext && !perCall, bare.allows(category) != 0);
        EXPECT_EQ(!callContext, full.allows(category) != 0);
        // A request never has parent variables or a user dialogue, but it alone is granted
        // remoteRequestCategory, wherever that stands in the order.
        EXPECT_EQ(category == remoteRequestCategory || (!callContext && !perCall), request.allows(category) != 0);
    }
}

}
