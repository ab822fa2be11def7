/*
 * Runs small scripts in the different kinds of script task and checks what each kind allows, which
 * names and data it offers the script, and where its messages and errors end up. The fixture holds
 * the objects that tasks refer to, while recording objects take the place of the user, the serial
 * bus, the link and the main window. Tests that start tasks or prompt the user call
 * resetBookkeeping first, since after endTasks no task starts, asks or shows a dialog. Tasks on
 * threads are waited for before their results are read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "definition/gqlbusRequest.h"
#include "drivers/gdevice.h"
#include "drivers/jserialPort.h"
#include "screens/gscreen.h"
#include "screens/gscreenControls.h"
#include "script/sclChildTask.h"
#include "script/sclDialog.h"
#include "stationobjects/g2device.h"
#include "script/sclDriverMessageTask.h"
#include "script/sclIndicatorProgramTask.h"
#include "script/sclInteractiveTask.h"
#include "script/sclProcessorTask.h"
#include "script/sclQlbusProgramTask.h"
#include "script/sclRemoteCommandTask.h"
#include "script/sclRemoteProgramTask.h"
#include "stationobjects/g2driverParameterValueHashtable.h"
#include "stationobjects/gargumentList.h"
#include "support/recordingLinkSession.h"
#include "support/recordingPoster.h"
#include "support/recordingQlbusChannel.h"
#include "support/recordingReports.h"
#include "support/scriptedAnswers.h"
#include "support/scriptedDialogs.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"
#include "testTask.h"

namespace {

// The categories 0 to 17 a task allows, as a row of Y and N.
std::string allowed(sclTask& task)
{
    std::string row;
    // The character at index c belongs to category c, so rows can be compared position by
    // position.
    for (int32_t c = 0; c <= 17; ++c)
        row += task.allows(static_cast<sclCategory>(c)) ? 'Y' : 'N';
    return row;
}

class taskKinds : public ::testing::Test {
protected:
    // Tests that open the task bookkeeping close it again, as a station close would.
    ~taskKinds() override
    {
        // This body runs before the members are destroyed, so tasks still running are ended while
        // the fixture's device, bus and control exist.
        sclThreadTask::endTasks();
        sclThreadTask::queryQuit(1);
    }
    taskKinds()
    {
        // Driver message and serial-bus tasks take their program from an argument list, not as a
        // parameter of their own.
        call.program = &program;
        port.name = "COM1";
        device.name = "Pompe";
        device.port = &port;
        message.name = "Alarme";
        command.name = "LIRE";
        // Comes back as the value byte of an acknowledgement on the bus.
        command.opcode = 0x41;
    }

    testProgram program{"10 A = 1", "PRG"};
    gargumentList call;
    jserialPort port;
    gdevice device;
    gobject message;
    gqlbusRequest command;
    recordingQlbusChannel bus;
    recordingLinkSession session;
    gevent completion;
    // Must stand before control, which is built from it: members are initialised in the order of
    // their declaration.
    gscreen screen;
    gscreenControlProgram control{screen};
};

TEST_F(taskKinds, EachKindAllowsItsCategories)
{
    gstr buffer("AB"), trigger("X"), none;
    g2driverParameterValueHashtable values;
    sclInteractiveTask interactive(program, nullptr, 0);
    sclIndicatorProgramTask indicator(program, nullptr, control);
    // These two differ in text and message: with both given, category 13 is allowed; with neither
    // it is refused, while 11 and 12 stay open.
    sclDriverMessageTask withText(call, device, gstr("msg"), &message);
    sclDriverMessageTask withoutText(call, device, gstr(), nullptr);
    sclQlbusProgramTask qlbus(call, bus, command, completion);
    // The caller's name and the closing 1 open categories 1 and 6, which the anonymous program
    // below lacks.
    sclRemoteProgramTask namedCaller(program, nullptr, session, 7, gstr("APPELANT"), 1);
    sclRemoteProgramTask anonymous(program, nullptr, session, 7, gstr(), 0);
    sclRemoteCommandTask remoteCommand(program, session, 9, {});
    // Without data a processor allows 0, 2, 4 and 17; with buffer, trigger and values it gains 10,
    // 11 and 14.
    sclProcessorTask bareProcessor(program, none, none);
    sclProcessorTask fullProcessor(program, trigger, buffer, nullptr, &values);
    // Built on the full processor, the child has that processor's row plus category 1. It is
    // declared after the processor and so destroyed before it.
    sclChildTask child(program, nullptr, fullProcessor, fullProcessor.driver());
    struct row {
        const char* kind;
        sclTask& task;
        const char* categories; // 0 to 17
    } rows[] = {
        {"interactive", interactive, "YNYYYYYYYYNNNNNNNY"},
        {"indicator program", indicator, "YNYYYYYYYYNNNNNNNY"},
        {"driver message with text", withText, "YNYYYYYYYYNYYYNNNY"},
        {"driver message without text", withoutText, "YNYYYYYYYYNYYNNNNY"},
        {"serial-bus program", qlbus, "YNYYYYNYYYNYNNNNYY"},
        {"remote program with caller and user", namedCaller, "YYYYYYYYYYNNNNNNNY"},
        {"remote program without either", anonymous, "YNYYYYNYYYNNNNNNNY"},
        {"remote command", remoteCommand, "YNYYYYNYYYNNNNNYNY"},
        {"processor without data", bareProcessor, "YNYNYNNNNNNNNNNNNY"},
        {"processor with buffer, trigger and values", fullProcessor, "YNYNYNNNNNYYNNYNNY"},
        {"child of that processor", child, "YYYNYNNNNNYYNNYNNY"},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.categories, allowed(r.task)) << r.kind;
}

TEST_F(taskKinds, RefusedCategoriesAreScriptErrorsAtTheKeyword)
{
    // The offset is that of the refused keyword, not of the line or statement: in 10 X = BUFFER(1)
    // the B stands at character 7. A refused statement and a refused function give different error
    // numbers.
    struct row {
        const char* text;
        int32_t error;
        long offset;
    } rows[] = {
        {"10 PRINT 1", sclError::inappropriateCommand, 3},
        {"10 X = BUFFER(1)", sclError::inappropriateFunction, 7},
        {"10 X$ = TRIGGERDRV$", sclError::inappropriateFunction, 8},
        {"10 RTSSEND \"a\"", sclError::inappropriateCommand, 3},
    };
    gstr none;
    for (const row& r : rows) {
        testProgram p(r.text, "P");
        // A processor task reports its errors without waiting; a plain task keeps the count.
        struct reportingProcessor : sclProcessorTask {
            using sclProcessorTask::sclProcessorTask;
            // Takes the place of the processor's own reporting and keeps the number and the
            // offset, which is the error's pointer into the program text less the start of that
            // text.
            void reportError(const sclError& e, sclSource& s) override
            {
                number = e.number;
                offset = e.position - s.code.data;
            }
            int32_t number = -1;
            // Starts at an offset no row expects, so a run that reports nothing fails the
            // comparison.
            long offset = -1;
        } task(p, none, none);
        EXPECT_EQ(0, task.run()) << r.text;
        EXPECT_EQ(r.error, task.number) << r.text;
        EXPECT_EQ(r.offset, task.offset) << r.text;
    }
}

TEST_F(taskKinds, BaseOperationsReachedByMistakeAreJournaledFaults)
{
    testJournal journal;
    // A kind that allows every category but provides nothing: the statement reaches the base.
    testProgram p("10 X$ = TRIGGER$\n20 A = 1", "P");
    testTask task(p);
    EXPECT_EQ(0, task.run());
    EXPECT_TRUE(task.reports.empty());
    EXPECT_EQ(nullptr, task.findVariable("A", 1)) << "the run ended at the fault";
    ASSERT_FALSE(journal.lines().empty());
    EXPECT_NE(std::string::npos, journal.lines().back().find("sclTask::getTriggerName() was called")) << journal.lines().back();
}

TEST_F(taskKinds, DriverProgramsReachNoRegisters)
{
    g2device owner;
    struct row {
        const char* text;
        int32_t error;
        long offset;
    } rows[] = {
        {"10 SETPARAM \"A\", 1", sclError::illegalCommandInDriverProgram, 3},
        {"10 X = PARAM(\"A\")", sclError::illegalFunctionInDriverProgram, 7},
    };
    for (const row& r : rows) {
        testProgram p(r.text, "P");
        testTask task(p);
        // The owner makes the task count as running a driver program, so it must be set before the
        // run, where the keyword is refused.
        task.setDriver(&owner);
        EXPECT_EQ(0, task.run()) << r.text;
        EXPECT_EQ(r.error, task.error()) << r.text;
        EXPECT_EQ(r.offset, task.errorOffset()) << r.text;
    }
}

TEST_F(taskKinds, InteractiveTasksStayQuietOnceTheStationCloses)
{
    scriptedAnswers user;
    sclThreadTask::resetBookkeeping();
    sclInteractiveTask task(program, nullptr, 0);
    user.answer(messageAnswer::ok);
    EXPECT_EQ(1, task.doPrint(sclTask::informationMessage, gstr("ouvert")));

    // From here on prompts return 0 without reaching the user, so no further answers are queued.
    sclThreadTask::endTasks();
    gstr text("x");
    EXPECT_EQ(0, task.doPrint(sclTask::informationMessage, gstr("ferme")));
    EXPECT_EQ(0, task.doConfirm(sclTask::yesNoQuestion, gstr("vraiment ?")));
    EXPECT_EQ(0, task.doInput(gstr("valeur"), text));
    // The input text keeps the value it had before the refused question.
    EXPECT_EQ(gstr("x"), text);
    ASSERT_EQ(1u, user.questions().size());
    EXPECT_EQ("ouvert", user.questions()[0].text);
}

TEST_F(taskKinds, InteractiveTasksAskUnderTheProgramsNameWithTheIconOfTheKind)
{
    scriptedAnswers user;
    sclThreadTask::resetBookkeeping();
    sclInteractiveTask task(program, nullptr, 0);
    struct row {
        int32_t kind;
        uint32_t icon;
    };
    // A plain message has no icon, so its style is the OK button alone.
    for (row r : {row{sclTask::informationMessage, messageStyle::iconInformation}, row{sclTask::plainMessage, 0u},
                  row{sclTask::errorMessage, messageStyle::iconStop}}) {
        user.answer(messageAnswer::ok);
        EXPECT_EQ(1, task.doPrint(r.kind, gstr("texte")));
        EXPECT_EQ(messageStyle::ok | r.icon, user.questions().back().style) << "kind " << r.kind;
    }
    user.answer(messageAnswer::yes);
    EXPECT_EQ(1, task.doConfirm(sclTask::yesNoQuestion, gstr("vraiment ?")));
    EXPECT_EQ(messageStyle::yesNo, user.questions().back().style);
    // The answer must be the button that belongs to the question: Yes confirms yesNoQuestion but
    // gives 0 for okCancelQuestion.
    user.answer(messageAnswer::yes);
    EXPECT_EQ(0, task.doConfirm(sclTask::okCancelQuestion, gstr("vraiment ?"))) << "Yes is no OK";
    EXPECT_EQ(messageStyle::okCancel, user.questions().back().style);
    for (const auto& q : user.questions()) {
        EXPECT_EQ("PRG", q.caption);
        EXPECT_EQ(q.text == "texte" || q.text == "vraiment ?", true) << q.text;
    }
}

TEST_F(taskKinds, InteractiveTasksShowDialogsWhileTasksMayRun)
{
    scriptedDialogs user;
    bool alive = false;
    // The callback runs while the dialog is open, so the owner is asked about at that moment and
    // the result kept for the check after doDialog returns.
    user.then([&alive](scriptedDialogs& u) {
        alive = u.session->ownerAlive();
        u.press(1);
    });
    sclThreadTask::resetBookkeeping();
    sclInteractiveTask task(program, nullptr, 0);
    sclDialog shown(task);
    EXPECT_EQ(1, task.doDialog(shown));
    EXPECT_TRUE(alive);

    sclThreadTask::endTasks();
    sclDialog later(task);
    EXPECT_EQ(0, task.doDialog(later));
    // The count is still one because the second dialog was refused before it opened. The first
    // dialog, made before the close, now reports its owner as gone.
    EXPECT_EQ(1u, user.opened.size());
    EXPECT_FALSE(shown.isOwnerAlive());
}

TEST_F(taskKinds, DriverMessageTaskKnowsItsPortDeviceAndMessage)
{
    scriptedAnswers user;
    sclThreadTask::resetBookkeeping();
    // The script joins three names with slashes, giving port, device and message in that order:
    // COM1/Pompe/Alarme.
    testProgram shows("10 PRINT TRIGGER$; \"/\"; TRIGGERDRV$; \"/\"; TRIGGERMSG$", "MSG");
    gargumentList messageCall;
    messageCall.program = &shows;
    user.answer(messageAnswer::ok);
    startDriverMessageTask(messageCall, device, gstr("ALARME 3"), &message);
    // The program runs as a thread task, so the questions are read only after the running count
    // has dropped to zero.
    ASSERT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)));
    ASSERT_EQ(1u, user.questions().size());
    EXPECT_EQ("COM1/Pompe/Alarme", user.questions()[0].text);

    sclDriverMessageTask task(messageCall, device, gstr("ALARME 3"), &message);
    EXPECT_EQ(gstr("ALARME 3"), task.getBuffer());
    // A task made without text and message still answers for the message name, with an empty text.
    sclDriverMessageTask enabled(messageCall, device, gstr(), nullptr);
    EXPECT_EQ(gstr(""), enabled.getTriggerMessageName());

    // Nothing starts once the tasks are being ended, nor for a program never defined.
    sclThreadTask::endTasks();
    startDriverMessageTask(messageCall, device, gstr("x"), &message);
    // The start was refused, so no task is counted and the number of questions stays at one.
    EXPECT_EQ(0, sclThreadTask::runningTaskCount());
    EXPECT_EQ(1u, user.questions().size());
}

TEST_F(taskKinds, SerialBusProgramAnswersOnceAndReleasesItsRequester)
{
    scriptedAnswers user;
    sclThreadTask::resetBookkeeping();
    // The first reply goes out with its two values joined by a blank, as OK 12. The second is a
    // script error that is shown to the user but not sent, because the requester already has its
    // answer.
    testProgram replies("10 QLBUSREPLY \"OK\", 12\n20 QLBUSREPLY \"encore\"", "BUS");
    gargumentList busCall;
    busCall.program = &replies;
    {
        sclQlbusProgramTask task(busCall, bus, command, completion);
        // A timeout of 0 only polls. Making the task leaves the event unsignalled, and it must be
        // signalled by the time run returns, before the task is destroyed.
        EXPECT_FALSE(completion.wait(gtimeout(0)));
        EXPECT_EQ(gstr("LIRE"), task.getTriggerName());
        user.answer(messageAnswer::ok);
        EXPECT_EQ(0, task.run());
        EXPECT_TRUE(completion.wait(gtimeout(0)));
    }
    // The message may appear after run has returned and the task is gone, so the test polls for
    // it.
    ASSERT_TRUE(waitUntil([&] { return user.questions().size() == 1; }));
    EXPECT_NE(std::string::npos, user.questions()[0].text.find("Second \"QLBUSREPLY\"")) << user.questions()[0].text;
    auto sent = bus.sent();
    ASSERT_EQ(1u, sent.size()) << "an error after the reply sends nothing more";
    EXPECT_EQ(sclQlbusReplyChannel::acknowledgement, sent[0].kind);
    EXPECT_EQ(0x41, sent[0].valueByte);
    EXPECT_EQ("OK 12", sent[0].text);

    // A program that never answers still releases the requester when its task goes.
    testProgram silent("10 A = 1", "SILENCE");
    gargumentList silentCall;
    silentCall.program = &silent;
    sclThreadTask::start(new sclQlbusProgramTask(silentCall, bus, command, completion));
    // Making the new task left the event unsignalled again, so this wait succeeds only if that
    // task signals it. The silent program sends nothing, and the bus still holds just the earlier
    // reply.
    EXPECT_TRUE(completion.wait(gtimeout(10000)));
    EXPECT_EQ(1u, bus.sent().size());
}

TEST_F(taskKinds, SerialBusProgramErrorRepliesWithItsLine)
{
    scriptedAnswers user;
    struct row {
        int lines; // the error stands on this line
        const char* reply;
    } rows[] = {{12, "PRG0012Division by zero"}, {12000, "PRG9999Division by zero"}};
    for (const row& r : rows) {
        std::string text(static_cast<size_t>(r.lines - 1), '\n');
        text += "X = 1 / 0";
        testProgram failing("", "BUS");
        failing.code.assign(text.data(), static_cast<int32_t>(text.size()));
        gargumentList failingCall;
        failingCall.program = &failing;
        recordingQlbusChannel channel;
        user.answer(messageAnswer::ok);
        // The user is shared by the rows, so messages are counted from here, while each row has a
        // fresh channel.
        size_t shown = user.questions().size();
        sclThreadTask::resetBookkeeping(); // thread tasks run while a station is open
        {
            sclQlbusProgramTask task(failingCall, channel, command, completion);
            EXPECT_EQ(0, task.run());
        }
        ASSERT_TRUE(waitUntil([&] { return user.questions().size() == shown + 1; }));
        auto sent = channel.sent();
        ASSERT_EQ(1u, sent.size()) << r.lines;
        EXPECT_EQ(sclQlbusReplyChannel::refusal, sent[0].kind);
        EXPECT_EQ(r.reply, sent[0].text);
    }
}

// Every kind of task journals its program's script error, once for the two failed runs, and
// still reports it its own way: shown here and waited for, handed to the main window, or told
// to the computer that asked.
TEST_F(taskKinds, EveryKindJournalsItsScriptErrorOnceAndStillReportsIt)
{
    recordingReports reports;
    sclThreadTask::resetBookkeeping();
    // A processor program that failed is disabled: its second run stops before it starts, and
    // its error is reported once.
    enum class report { shown, posted, postedOnce, toThePeer };
    struct row {
        const char* kind;
        // Receives the program in both forms, as some kinds are made from the program itself and
        // others from an argument list.
        std::function<std::unique_ptr<sclTask>(testProgram&, gargumentList&)> make;
        report reported;
    } rows[] = {
        {"a station's program (start-up, INTERVAL, SCHEDULE, RUN)",
         [](testProgram& p, gargumentList&) { return std::make_unique<sclInteractiveTask>(p, nullptr, 0); }, report::shown},
        {"a driver's message program",
         [&](testProgram&, gargumentList& c) { return std::make_unique<sclDriverMessageTask>(c, device, gstr("x"), &message); },
         report::shown},
        {"an indicator's program",
         [&](testProgram& p, gargumentList&) { return std::make_unique<sclIndicatorProgramTask>(p, nullptr, control); },
         report::shown},
        {"a serial-bus master's program",
         [&](testProgram&, gargumentList& c) { return std::make_unique<sclQlbusProgramTask>(c, bus, command, completion); },
         report::posted},
        {"a remote request's program",
         [&](testProgram& p, gargumentList&) {
             return std::make_unique<sclRemoteCommandTask>(p, session, 12, std::vector<gstr>{});
         },
         report::posted},
        {"a value processor",
         [](testProgram& p, gargumentList&) { return std::make_unique<sclProcessorTask>(p, gstr("T"), gstr("b")); },
         report::postedOnce},
        {"a program run for another computer's program",
         [&](testProgram& p, gargumentList&) {
             return std::make_unique<sclRemoteProgramTask>(p, nullptr, session, 7, gstr("APPELANT"), 1);
         },
         report::toThePeer},
    };
    for (const row& r : rows) {
        // A fresh journal for each row, so that the one expected entry cannot come from an earlier
        // kind.
        testJournal journal;
        testProgram failing("10 A = 1\n20 X = A / 0", "PRG");
        gargumentList failingCall;
        failingCall.program = &failing;
        // The reports and the session collect across the rows, so each row compares with the
        // counts taken before its own runs.
        const size_t before = reports.all().size();
        const size_t told = session.writtenBytes().size();
        // Each run uses a new task on the same program, so a single journal entry means that the
        // first failure is remembered beyond the life of a task.
        for (int run = 0; run < 2; ++run)
            EXPECT_EQ(0, r.make(failing, failingCall)->run()) << r.kind;
        EXPECT_EQ((std::vector<std::string>{"R Le programme SCL \u00ab\u00a0PRG\u00a0\u00bb s'est arr\u00eat\u00e9 sur une "
                                            "erreur \u00e0 la ligne 2\u00a0: Division by zero"}),
                  journal.messages())
            << r.kind;
        const auto seen = reports.all();
        // A program run for another computer reports nothing here; its error goes out as bytes on
        // the session.
        if (r.reported == report::toThePeer) {
            EXPECT_EQ(before, seen.size()) << r.kind << ": nothing shows here";
            EXPECT_LT(told, session.writtenBytes().size()) << r.kind;
        } else {
            // Two failed runs give two reports, except for the processor, which gives one. The
            // posted flag of the last report then tells a message handed on from one shown
            // directly.
            ASSERT_EQ(before + (r.reported == report::postedOnce ? 1 : 2), seen.size()) << r.kind;
            EXPECT_EQ(r.reported != report::shown, seen.back().posted) << r.kind;
        }
    }
}

// Notes, as each message shows, whether the control was running then.
class watchingAnswers : public scriptedAnswers {
public:
    explicit watchingAnswers(const gwindowDefinition& control) : control(control) {}
    // Notes the flag before the base class takes its answer, so the value is the one at the moment
    // the message appears.
    messageAnswer show(const char* text, uint32_t style) override
    {
        runningWhenShown.push_back(control.running.load());
        return scriptedAnswers::show(text, style);
    }
    // Only referred to, so the control must outlive this object, as the fixture's does.
    const gwindowDefinition& control;
    // Read once the task is gone.
    std::vector<int32_t> runningWhenShown;
};

TEST_F(taskKinds, IndicatorProgramRunsWithItsControlRunningAndRepaintsItsButtonTwice)
{
    watchingAnswers user(control);
    recordingPoster poster;
    constexpr gwindowHandle button = 7;
    control.button = button;
    sclThreadTask::resetBookkeeping();
    struct row {
        const char* kind;
        const char* text;
        // The start of the expected message. In the failing row a program name beginning with a
        // hexadecimal digit, such as A or F, would be absorbed by the escape before it.
        const char* shown;
    } rows[] = {
        {"a program that ends", "10 PRINT \"en marche\"", "en marche"},
        {"a program that fails, reported to the local user", "10 X = 1 / 0",
         "Il y a eu l'erreur suivante dans le programme SCL \xab\xa0MARCHE\xa0\xbb\xa0:\n\n\tDivision by zero"},
    };
    for (const row& r : rows) {
        testProgram p(r.text, "MARCHE");
        size_t repaints = poster.invalidated(button);
        size_t shown = user.questions().size();
        user.answer(messageAnswer::ok);
        sclThreadTask::start(new sclIndicatorProgramTask(p, nullptr, control));
        // The recorded answers and the flag are read only after the task's thread has finished,
        // when the end of the task has had its effect too.
        ASSERT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000))) << r.kind;
        ASSERT_EQ(shown + 1, user.questions().size()) << r.kind;
        // Position 0 means that the message begins with the expected text; more may follow.
        EXPECT_EQ(0u, user.questions().back().text.find(r.shown)) << r.kind << ": " << user.questions().back().text;
        EXPECT_EQ(1, user.runningWhenShown.back()) << r.kind;
        EXPECT_EQ(0, control.running.load()) << r.kind;
        EXPECT_EQ(repaints + 2, poster.invalidated(button)) << r.kind << ": as it began and as it ended";
    }

    control.button = noWindow;
    {
        // This task is never run: the flag rises when it is made and falls when it is destroyed,
        // so it follows the task's life and not the program's run.
        sclIndicatorProgramTask windowless(program, nullptr, control);
        EXPECT_EQ(1, control.running.load());
    }
    EXPECT_EQ(0, control.running.load());
    EXPECT_EQ(0u, poster.invalidated(noWindow)) << "a control without a button repaints nothing";
}

TEST_F(taskKinds, IndicatorProgramEndsWithTheStationClose)
{
    scriptedAnswers user;
    recordingPoster poster;
    constexpr gwindowHandle button = 7;
    control.button = button;
    sclThreadTask::resetBookkeeping();
    // N only grows from 0, so the loop has no end of its own. The PRINT before it lets the test
    // see that the program is under way before the close begins.
    testProgram endless("PRINT \"boucle\"\nN = 0\nWHILE N >= 0 DO\nN = N + 1\nENDDO", "BOUCLE");
    user.answer(messageAnswer::ok);
    sclThreadTask::start(new sclIndicatorProgramTask(endless, nullptr, control));
    ASSERT_TRUE(waitUntil([&] { return user.questions().size() == 1; }));

    // The checks straight after this need endTasks to return only when the busy task is gone, with
    // the flag down and the repaints for its start and end both counted.
    EXPECT_EQ(1, sclThreadTask::endTasks()) << "the busy program ends with the close";
    EXPECT_EQ(0, control.running.load());
    EXPECT_EQ(2u, poster.invalidated(button));
}

}
