// The driver statements and status functions in programs run as thread tasks of a station read
// from its file: a text device on a LINE_TERM LF port and a structured meter on a CR+LF port,
// both simulated behind pseudo-terminals. Each program tells what it saw in one PRINT (or its
// script error), which the scripted user collects.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "base/gwindowMessageLink.h"
#include "drivers/capturedTexts.h"
#include "drivers/gportTable.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "platform/textcodec.h"
#include "script/sclError.h"
#include "script/sclInteractiveTask.h"
#include "script/sclKeywordTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "stationobjects/g2device.h"
#include "drivers/gdriverResponse.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/deviceSimulator.h"
#include "support/recordingPoster.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

using enum sclCategory;

namespace {

// One SCL program to add to the station. The name serves twice: station() writes it after PROGRAM,
// and start() looks it up in programTable. It is not copied, and the tests give it string
// literals, which outlive every use.
struct program {
    const char* name;
    // Numbered source lines as the program would read them, with plain double quotes; station()
    // adds the escaping that the file needs.
    std::vector<std::string> lines;
};

// A pump whose state "S?" is answered "ST=" and two digits and CR, or "99" and CR for a fault
// (its error pattern, which completes on the same byte as a valid reply would), awaited 10 s as
// ETAT, or 0.3 s as BREF for the exchanges left unanswered on purpose; its commands
// ETAT (with the response), ARRET (without) and ATTENTE (with LENT, which waits a minute: longer
// than the bound of a forced end), its reply ACK and its message ALARME. A meter
// whose command LIRE takes a text A and a number B (1 is LOW) and answers "OK" (ATTENDRE sends
// the same and waits a minute for it); its driver's
// programs send LIRE with their arguments A$ and B to their own device and tell the outcome, by
// SETPVAR to a caller (LECTURE, which also calls the INTERNAL one) or by PRINT (AFFICHE).
std::string station(const std::string& pumpPath, const std::string& meterPath, const std::vector<program>& programs)
{
    // The raw strings put backslashes into the file as typed, so "\r" stays two characters for the
    // station reader to interpret. Each DEVICE_PATH opens its quote at the end of one raw string
    // and closes it at the start of the next, with the simulator's path joined in between.
    std::string s = R"(DRIVER POMPE
    COMMAND ETAT, "S?\r", ETAT
    COMMAND ARRET, "STOP\r"
    COMMAND ATTENTE, "W?\r", LENT
    REPLY ACK, "OK\r"
    RESPONSE ETAT, ETAT
    RESPONSE BREF, BREF
    RESPONSE LENT, LENT
    MESSAGE ALARME, AL
    SUFFIX "\r"
END
MASK ETAT
    PREFIX "ST="
    PATTERN "$$"
    ERROR_PATTERN "99\r"
    TIMEOUT 10
    BUFFER_SIZE 8
END
MASK BREF
    PREFIX "ST="
    PATTERN "$$"
    TIMEOUT 0.3
    BUFFER_SIZE 8
END
MASK LENT
    PREFIX "ST="
    PATTERN "$$"
    TIMEOUT 60
    BUFFER_SIZE 8
END
MASK AL
    PREFIX "<"
    PATTERN "ALARM"
    TIMEOUT 0.2
    BUFFER_SIZE 32
END
G2DRIVER COMPTEUR
    CR_TEMPLATE LECTURE
        COMMAND_ELEMENT FIXED STRING
            STRING "L\r"
        END
        RESPONSE_ELEMENT REGEXP
            PATTERN "OK"
        END
        BUFFER_SIZE 8
        DELAY 0.1
    END
    COMMAND LIRE
        CR_TEMPLATE LECTURE
        TIMEOUT 10
        PARAMETER A, STRING
        PARAMETER B, DIGITAL, 1, LOW
    END
    COMMAND ATTENDRE
        CR_TEMPLATE LECTURE
        TIMEOUT 60
    END
    PROGRAM LECTURE
        CODE "10 SENDCMD \"\", \"\", \"LIRE\", A$, B"
        CODE "20 SETPVAR \"R%\", DRVSUCCESS%"
        CODE "30 DRVCALL \"\", \"\", \"INTERNE\", \"K\", 6"
        CODE "40 SETPVAR \"N\", N"
    END
    PROGRAM INTERNE
        INTERNAL YES
        CODE "10 SETPVAR \"N\", K + 1"
    END
    PROGRAM AFFICHE
        CODE "10 SENDCMD \"\", \"\", \"LIRE\", A$, B"
        CODE "20 PRINT A$; \" \"; DRVSUCCESS%"
    END
END
PORT LIGNE
    TITLE "Ligne de la pompe"
    DEVICE_PATH ")" +
                    pumpPath + R"("
    SETTINGS 9600,8,NONE,1
    LINE_TERM LF
    DEVICE POMPE
        TITLE "Pompe"
    END
END
PORT LIGNE2
    DEVICE_PATH ")" +
                    meterPath + R"("
    SETTINGS 9600,8,NONE,1
    LINE_TERM CR+LF
    G2DEVICE M1
        TITLE "Compteur"
        DRIVER COMPTEUR
    END
END
)";
    for (const program& p : programs) {
        s += std::string("PROGRAM ") + p.name + "\n";
        for (const std::string& l : p.lines) {
            std::string quoted;
            // A CODE text is itself quoted, so a quote inside a program line has to become \" or
            // it would end the text early: PRINT "tenu" is written PRINT \"tenu\". Nothing else is
            // escaped; a backslash would go through as it stands.
            for (char c : l)
                quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
            s += "    CODE \"" + quoted + "\"\n";
        }
        s += "END\n";
    }
    return s;
}

class driverStatements : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both pointers are still null when open() stopped before its look-ups. A link bound by
        // capture() is undone first, while the station and its ports still exist.
        for (jserialPort* p : {pump, meter})
            if (p && p->windowLink.isBound())
                p->windowLink.unbind();
        if (opened)
            closeStation();
    }
    // Has to come first in every test of the fixture: it writes the station file with the paths of
    // the two simulators, reads it, and finds the ports that the other helpers and the tests use.
    void open(const std::vector<program>& programs)
    {
        const std::string path =
            journal.folder().write("pompe.stn", station(pumpDevice.devicePath(), meterDevice.devicePath(), programs));
        ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
        // Set as soon as the reader has succeeded, so that TearDown closes the station even if one
        // of the assertions below leaves this function early.
        opened = true;
        pump = gportTable.findElement(gstr("LIGNE"));
        meter = gportTable.findElement(gstr("LIGNE2"));
        ASSERT_NE(nullptr, pump);
        ASSERT_NE(nullptr, meter);
        // The devices are not necessarily open when the reader returns, so this waits for both; a
        // program started sooner could meet a closed line.
        ASSERT_TRUE(waitUntil([&] { return pump->device.isOpen() && meter->device.isOpen(); }));
    }
    // Makes the port post its traffic to two window numbers that the poster knows, from which
    // capturedTexts() later rebuilds the entries. It needs an open station, and must precede the
    // program whose exchanges are to be seen.
    void capture(jserialPort& port)
    {
        poster.addWindow(1);
        poster.addWindow(2);
        port.windowLink.bind(1, 2);
        port.capturing = 1;
    }
    // Starts a program without waiting for it, for the tests that act while it runs. One OK is
    // queued beforehand for the single dialog a program shows, be it its PRINT or its error
    // report. No pointer to the task is kept; the tests follow it through runningTaskCount().
    void start(const char* name)
    {
        user.answer(messageAnswer::ok);
        sclThreadTask::start(new sclInteractiveTask(*programTable.findElement(gstr(name)), nullptr, 0));
    }
    // What the program showed (its PRINT or its error report) once every task has ended.
    std::string run(const char* name)
    {
        // Earlier programs of the same test have left their questions in the list, so only growth
        // beyond this count proves that the new one showed something; otherwise the result is
        // "(rien)".
        const size_t before = user.questions().size();
        start(name);
        // The count covers every running task, including one that the program started with DRVRUN.
        // The last question is therefore that of whichever task spoke last.
        EXPECT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(20000)));
        std::vector<scriptedAnswers::question> q = user.questions();
        return q.size() > before ? cp1252ToUtf8(q.back().text.c_str()) : std::string("(rien)");
    }
    // Builds the expected report with the library's own scriptErrorMessage(), so the tests compare
    // the program name and error number without spelling out the wording. The conversion to UTF-8
    // matches the one made by run().
    static std::string error(const char* name, int32_t number)
    {
        return cp1252ToUtf8(scriptErrorMessage(gstr(name), number).c_str());
    }
    bool journaled(const std::string& text)
    {
        // The journal is read again at each try, since the line may be written after the program
        // has ended.
        return waitUntil([&] {
            for (const std::string& l : journal.lines())
                if (l.find(text) != std::string::npos)
                    return true;
            return false;
        });
    }

    // Members are built in this order and destroyed in reverse, so the environment is in place
    // before all the others and goes last.
    isolatedEnvironment env;
    testJournal journal;
    deviceSimulator pumpDevice;
    deviceSimulator meterDevice;
    scriptedAnswers user;
    recordingPoster poster;
    bool opened = false;
    // Not owned: both belong to the station's port table and stay null until open() has found
    // them.
    jserialPort* pump = nullptr;
    jserialPort* meter = nullptr;
};

} // namespace

TEST_F(driverStatements, TextsGoOutWithTheLineEndOfTheirPortAndBytesUnchanged)
{
    // A CR inside the text counts as a line end and is replaced by that of the port, and one more
    // is added at the end. On LIGNE, A CR B becomes A LF B LF, 4 bytes; on LIGNE2, A CR B NUL
    // becomes A CR LF B NUL CR LF, 7 bytes. SENDBIN neither replaces nor adds anything.
    open({{"LF", {R"(10 SENDSTR "LIGNE", "A" + CHR$(13) + "B")", R"(20 PRINT DRVSUCCESS%; "/"; DRVDATA$; "/")"}},
          {"CRLF", {R"(10 SENDSTR "LIGNE2", "A" + CHR$(13) + "B" + CHR$(0))", R"(20 PRINT DRVSUCCESS%)"}},
          {"BIN", {R"(10 SENDBIN "LIGNE", "A" + CHR$(0) + CHR$(13) + "B")", R"(20 PRINT DRVSUCCESS%)"}}});
    // With no response named, sending is enough for success, and DRVDATA$ stays empty.
    EXPECT_EQ("vrai//", run("LF"));
    ASSERT_TRUE(pumpDevice.waitForReceived(4, 5000));
    EXPECT_EQ(std::string("A\nB\n"), pumpDevice.received());

    EXPECT_EQ("vrai", run("CRLF"));
    ASSERT_TRUE(meterDevice.waitForReceived(7, 5000));
    // The explicit length is needed because a string built from the literal alone would stop at
    // the zero byte.
    EXPECT_EQ(std::string("A\r\nB\0\r\n", 7), meterDevice.received()) << "the zero byte kept";

    // The 4 bytes from the first program would otherwise satisfy the wait for 4 at once and spoil
    // the comparison.
    pumpDevice.clearReceived();
    EXPECT_EQ("vrai", run("BIN"));
    ASSERT_TRUE(pumpDevice.waitForReceived(4, 5000));
    EXPECT_EQ(std::string("A\0\rB", 4), pumpDevice.received());
}

TEST_F(driverStatements, RepliesAreAwaitedAndTheOutcomeRecorded)
{
    // Each row sends "S?" with the response ETAT (BREF where the pump stays silent) and prints
    // what the status functions tell.
    const std::string report =
        R"(PRINT DRVSUCCESS%; " "; DRVTIMEOUT%; " "; DRVERROR%; "/"; DRVDATA$; "/"; DRVERROR$; "/"; DRVERROR; "/"; DRVNDATA$(""); "/"; R$; "/"; DRVREADY%("LIGNE", "POMPE"))";
    // The printed text holds, between slashes: the three flags, DRVDATA$, DRVERROR$, DRVERROR,
    // DRVNDATA$(""), R$ and DRVREADY%. For "ST=99\r" the error pattern wins although "$$" would
    // fit 99 too: the flags read faux faux vrai, DRVERROR$ holds 99 and the CR, DRVDATA$ and R$
    // stay empty, and the device remains ready since it did answer. A time-out is the one outcome
    // here that makes it not ready.
    struct row {
        const char* name;
        const char* answer; // null: the pump stays silent
        // Without a variable the reply is still available through DRVDATA$, but R$ is left empty.
        bool withVariable;
        const char* printed;
    } rows[] = {
        {"VALID", "ST=04\r", true, "vrai faux faux/04//0//04/vrai"},
        {"NOVAR", "ST=05\r", false, "vrai faux faux/05//0///vrai"},
        {"LONG", "0123456789ST=07\r", true, "vrai faux faux/07//0//07/vrai"},
        {"ERROR", "ST=99\r", true, "faux faux vrai//99\r/0///vrai"},
        {"SILENT", nullptr, true, "faux vrai faux///0///faux"},
    };
    std::vector<program> programs;
    for (const row& r : rows)
        programs.push_back({r.name,
                            {std::string("10 SENDSTR \"LIGNE\", \"S?\", \"POMPE\", \"") + (r.answer ? "ETAT" : "BREF") + "\"" +
                                 (r.withVariable ? ", R$" : ""),
                             "20 " + report}});
    open(programs);
    // In the LONG row ten stray bytes come before the prefix, more than the mask's BUFFER_SIZE of
    // 8, and the reply is still recognised. The silent row comes last, so no other row begins with
    // a pump marked as not ready.
    for (const row& r : rows) {
        pumpDevice.clearReceived();
        // The simulator has to know its answer before the program sends the request.
        if (r.answer)
            pumpDevice.expect("S?\n").answer(r.answer);
        EXPECT_EQ(r.printed, run(r.name)) << r.name;
        EXPECT_EQ("S?\n", pumpDevice.received()) << r.name;
        if (r.answer) {
            EXPECT_TRUE(pumpDevice.waitForScript(5000)) << r.name;
        }
    }
}

TEST_F(driverStatements, AnExchangeThatCouldNotRunIsNoSuccess)
{
    open({{"OFF",
           {R"(10 DISABLEDRV "LIGNE", "POMPE")", R"(20 SENDSTR "LIGNE", "S?", "POMPE", "ETAT", R$)",
            R"(30 PRINT DRVSUCCESS%; " "; DRVTIMEOUT%; " "; DRVERROR%; " "; DRVENABLED%("LIGNE", "POMPE"); "/"; R$)"}},
          {"ON", {R"(10 ENABLEDRV "LIGNE", "POMPE")", R"(20 PRINT DRVENABLED%("LIGNE", "POMPE"))"}},
          {"CMDOFF",
           {R"(10 DISABLECMD "LIGNE", "POMPE", "ARRET")", R"(20 SENDCMD "LIGNE", "POMPE", "ARRET")", R"(30 A% = DRVSUCCESS%)",
            R"(40 ENABLECMD "LIGNE", "POMPE", "ARRET")", R"(50 PRINT A%; " "; CMDENABLED%("LIGNE", "POMPE", "ARRET"))"}}});
    // All three flags are false: an exchange that never ran is neither a success, nor a time-out,
    // nor an error reply.
    EXPECT_EQ("faux faux faux faux/", run("OFF"));
    EXPECT_TRUE(journaled("Contrôle de Pompe désactivé")) << testing::PrintToString(journal.lines());
    // The driver stays disabled after the program that did it has ended. ON must therefore run
    // before CMDOFF, where the disabled command alone should explain the refusal.
    EXPECT_EQ(0, pump->devices.findElement(gstr("POMPE"))->enabled);
    EXPECT_EQ("vrai", run("ON"));
    EXPECT_TRUE(journaled("Contrôle de Pompe activé"));
    EXPECT_EQ("faux vrai", run("CMDOFF"));
    EXPECT_EQ("", pumpDevice.received()) << "nothing was sent";
}

TEST_F(driverStatements, CommandsAndRepliesOfTheDevice)
{
    open({{"CMD",
           {R"(10 SENDCMD "LIGNE", "POMPE", "ETAT", R$)", R"(20 SENDREPLY "LIGNE", "POMPE", "ACK")",
            R"(30 PRINT R$; "/"; DRVSUCCESS%)"}}});
    // The command texts carry their own CR, which the port turns into its LF: "S?\r" arrives as
    // "S?\n" and "OK\r" as "OK\n", with no second line end added. DRVSUCCESS% tells of the last
    // exchange, here the SENDREPLY.
    pumpDevice.expect("S?\n").answer("ST=12\r").expect("OK\n");
    EXPECT_EQ("12/vrai", run("CMD"));
    EXPECT_TRUE(pumpDevice.waitForScript(5000));
}

TEST_F(driverStatements, GrabParksThePortsUntilReleaseOrTheEndOfTheTask)
{
    // HELD also shows that a task goes on using the ports it grabbed, first for an exchange with a
    // reply and then for plain bytes.
    open({{"HELD",
           {R"(10 GRAB "LIGNE", "LIGNE2")", R"(20 SENDSTR "LIGNE", "W?", "POMPE", "LENT", R$)", R"(30 SENDBIN "LIGNE", "Z")",
            R"(40 RELEASE)", R"(50 PRINT R$)"}},
          {"KEPT", {R"(10 GRAB "LIGNE")", R"(20 PRINT "tenu")"}}});
    capture(*pump);
    start("HELD");
    ASSERT_TRUE(pumpDevice.waitForText("W?\n", 10000));
    EXPECT_EQ(jserialPort::statusHeld, meter->snapshot().status) << "parked at its check point";
    pumpDevice.send("ST=33\r");
    EXPECT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(20000)));
    EXPECT_EQ("33", cp1252ToUtf8(user.questions().back().text.c_str()));
    // A port leaves the held state on its own time after the release, hence the polling instead of
    // a single look.
    EXPECT_TRUE(waitUntil([&] { return meter->snapshot().status != jserialPort::statusHeld; })) << "released";
    // The journal-like entries name the device by its title, Pompe, and show control characters
    // escaped. The bytes of SENDBIN get no line end and are marked as needing no reply.
    std::vector<std::string> entries = capturedTexts(poster);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(
        "Commande non standard avec réponse «\u00a0LENT\u00a0» envoyée à Pompe par la télécommande «\u00a0HELD\u00a0»|W?\\n",
        entries[0]);
    EXPECT_EQ("Réponse valide reçue|ST=33\\r", entries[1]);
    EXPECT_EQ("Commande non standard envoyée par la télécommande «\u00a0HELD\u00a0»|Z|(Pas de réponse requise)", entries[2]);

    EXPECT_EQ("tenu", run("KEPT"));
    EXPECT_TRUE(waitUntil([&] { return pump->snapshot().status != jserialPort::statusHeld; }))
        << "the task's end let the port go";
}

TEST_F(driverStatements, ATaskForcedToEndWhileGrabWaitsLeavesAtOnce)
{
    open({{"FIRST", {R"(10 GRAB "LIGNE")", R"(20 GOTO 20)"}}, {"SECOND", {R"(10 GRAB "LIGNE")", R"(20 PRINT "jamais")"}}});
    start("FIRST");
    // SECOND may start only once the port is held; otherwise it could win the GRAB and print.
    ASSERT_TRUE(waitUntil([&] { return pump->snapshot().status == jserialPort::statusHeld; }));
    start("SECOND");
    ASSERT_TRUE(waitUntil([] { return sclThreadTask::runningTaskCount().count == 2; }));
    EXPECT_EQ(1, sclThreadTask::queryQuit(1)) << "both tasks ended within the bound";
    // Neither program reached a PRINT, and being forced to end produced no error report.
    EXPECT_TRUE(user.questions().empty());
    EXPECT_TRUE(waitUntil([&] { return pump->snapshot().status != jserialPort::statusHeld; }));
}

TEST_F(driverStatements, ATaskForcedToEndWhileAnExchangeAwaitsItsReplyLeavesAtOnce)
{
    // The devices never answer, and the responses would wait a minute: a forced end that
    // waited for them would find the tasks still there at the end of its bound (30 s).
    struct row {
        // Four ways to wait for a reply: a free text, a command of the text device, an exchange on
        // a grabbed port, and a command of the structured device. Each program would print
        // "jamais" if its wait returned normally.
        program silent;
        bool onMeter;
        const char* sent;
    } rows[] = {
        {{"TEXTE", {R"(10 SENDSTR "LIGNE", "W?", "POMPE", "LENT", R$)", R"(20 PRINT "jamais")"}}, false, "W?\n"},
        {{"COMMANDE", {R"(10 SENDCMD "LIGNE", "POMPE", "ATTENTE", R$)", R"(20 PRINT "jamais")"}}, false, "W?\n"},
        {{"TENU", {R"(10 GRAB "LIGNE")", R"(20 SENDSTR "LIGNE", "W?", "POMPE", "LENT")", R"(30 PRINT "jamais")"}}, false, "W?\n"},
        {{"STRUCTURE", {R"(10 SENDCMD "LIGNE2", "M1", "ATTENDRE")", R"(20 PRINT "jamais")"}}, true, "L\r"},
    };
    std::vector<program> programs;
    for (const row& r : rows)
        programs.push_back(r.silent);
    // Uses both ports after each forced end. In "21/vrai" the 21 is the pump's reply and vrai the
    // success of the meter's command, which was the last exchange.
    programs.push_back({"APRES",
                        {R"(10 SENDSTR "LIGNE", "S?", "POMPE", "ETAT", R$)", R"(20 SENDCMD "LIGNE2", "M1", "LIRE", "x", 1)",
                         R"(30 PRINT R$; "/"; DRVSUCCESS%)"}});
    open(programs);
    for (const row& r : rows) {
        const char* name = r.silent.name;
        deviceSimulator& device = r.onMeter ? meterDevice : pumpDevice;
        jserialPort& port = r.onMeter ? *meter : *pump;
        device.clearReceived();
        const size_t asked = user.questions().size();
        start(name);
        ASSERT_TRUE(device.waitForText(r.sent, 10000)) << name;
        // Seeing the request on the line is not enough: the port may not have begun to wait yet,
        // and the forced end is meant to fall within the wait.
        ASSERT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusAwaitingReply; })) << name;
        EXPECT_EQ(1, sclThreadTask::queryQuit(1)) << name << ": ended before the reply's time-out";
        // No question was added, so the program neither went on to its PRINT nor reported an
        // error.
        EXPECT_EQ(asked, user.questions().size()) << name << ": the program stopped there";
        EXPECT_TRUE(waitUntil([&] { return port.snapshot().status != jserialPort::statusHeld; })) << name;

        // The ports are free and their reads work again, for the programs of the next station
        // (a forced end starts nothing more in the station it closes).
        sclThreadTask::resetBookkeeping();
        // The request of the exchange that was cut short is still among the received bytes.
        pumpDevice.clearReceived();
        meterDevice.clearReceived();
        pumpDevice.expect("S?\n").answer("ST=21\r");
        meterDevice.expect("L\r").answer("OK");
        EXPECT_EQ("21/vrai", run("APRES")) << name;
        EXPECT_TRUE(pumpDevice.waitForScript(5000)) << name;
        EXPECT_TRUE(meterDevice.waitForScript(5000)) << name;
    }
}

TEST_F(driverStatements, SuspendAndResumeThePortsPolling)
{
    // The second SUSPENDED% shows that the suspension concerns the named port alone.
    open({{"SUSP", {R"(10 SUSPEND "LIGNE")", R"(20 PRINT SUSPENDED%("LIGNE"); " "; SUSPENDED%("LIGNE2"))"}},
          {"RES", {R"(10 RESUME "LIGNE")", R"(20 PRINT SUSPENDED%("LIGNE"))"}}});
    EXPECT_EQ("vrai faux", run("SUSP"));
    EXPECT_EQ(1, pump->snapshot().suspendedByScript) << "until RESUME, whichever task set it";
    EXPECT_EQ("faux", run("RES"));
    EXPECT_EQ(0, pump->snapshot().suspendedByScript);
}

TEST_F(driverStatements, MessagesAreSwitchedLiveAndStale)
{
    open({{"MSG",
           {R"(10 DISABLEMSG "LIGNE", "POMPE", "ALARME")", R"(20 A% = MSGENABLED%("LIGNE", "POMPE", "ALARME"))",
            R"(30 ENABLEMSG "LIGNE", "POMPE", "ALARME")", R"(40 PRINT A%; " "; MSGENABLED%("LIGNE", "POMPE", "ALARME"))"}}});
    // Messages sit in the same table as the responses, which is why ALARME is found there.
    gdriverResponse* alarm = pump->devices.findElement(gstr("POMPE"))->responses.findElement(gstr("ALARME"));
    ASSERT_NE(nullptr, alarm);
    EXPECT_EQ("faux vrai", run("MSG"));
    EXPECT_EQ(1, alarm->active);
}

TEST_F(driverStatements, StructuredCommandsTakeTheirParameters)
{
    // SWITCH disables LIRE for "x" alone, so B takes its default, 0. The switch belongs to that
    // set of values: A% (B = 0) is faux while B% (B = LOW, which is 1) stays vrai. Sending with 0
    // then fails, and enabling it with 0 gives the last vrai.
    open({{"SEND", {R"(10 SENDCMD "LIGNE2", "M1", "LIRE", "x", 2.5)", R"(20 PRINT DRVSUCCESS%)"}},
          {"SWITCH",
           {R"(10 DISABLECMD "LIGNE2", "M1", "LIRE", "x")", R"(20 A% = CMDENABLED%("LIGNE2", "M1", "LIRE", "x", 0))",
            R"(30 B% = CMDENABLED%("LIGNE2", "M1", "LIRE", "x", "LOW"))", R"(40 SENDCMD "LIGNE2", "M1", "LIRE", "x", 0)",
            R"(50 C% = DRVSUCCESS%)", R"(60 ENABLECMD "LIGNE2", "M1", "LIRE", "x", 0)",
            R"(70 PRINT A%; " "; B%; " "; C%; " "; CMDENABLED%("LIGNE2", "M1", "LIRE", "x", 0))"}}});
    // The meter's command is the fixed "L\r" whatever its parameters, so only the captured entry
    // shows that they arrived; 2.5 is rounded to 3 for the DIGITAL one. The CR goes out as it is:
    // the port's CR+LF is not applied to structured commands.
    capture(*meter);
    meterDevice.expect("L\r").answer("OK");
    EXPECT_EQ("vrai", run("SEND"));
    EXPECT_TRUE(meterDevice.waitForScript(5000));
    std::vector<std::string> entries = capturedTexts(poster);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(
        "Commande «\u00a0LIRE (A = «\u00a0x\u00a0», B = 3)\u00a0» envoyée à Compteur par la télécommande «\u00a0SEND\u00a0»|L\\r",
        entries[0]);

    meterDevice.clearReceived();
    EXPECT_EQ("faux vrai faux vrai", run("SWITCH")) << "fewer values select the defaults; a disabled run is no success";
    EXPECT_EQ("", meterDevice.received());
}

TEST_F(driverStatements, WrongArgumentsAreScriptErrors)
{
    // Names are looked up by kind: a message is no response, a reply no command, and the other way
    // round. SENDCMD tells too few values from too many, while CMDENABLED% answers
    // tooManyParameters to both, and calls an unknown command an unknown message. A task that
    // holds a port may neither grab again nor send to a port it did not grab.
    struct row {
        const char* name;
        const char* code;
        int32_t error;
    } rows[] = {
        {"PORT", R"(SENDSTR "NUL", "x")", sclError::unknownSerialPort},
        {"DEVICE", R"(SENDSTR "LIGNE", "x", "NUL", "ETAT")", sclError::unknownDeviceDriver},
        {"RESPONSE", R"(SENDSTR "LIGNE", "x", "POMPE", "NUL")", sclError::unknownDeviceResponse},
        {"MESSAGEASRESPONSE", R"(SENDSTR "LIGNE", "x", "POMPE", "ALARME")", sclError::unknownDeviceResponse},
        {"COMMAND", R"(SENDCMD "LIGNE", "POMPE", "NUL")", sclError::unknownDeviceCommand},
        {"REPLYASCOMMAND", R"(SENDCMD "LIGNE", "POMPE", "ACK")", sclError::unknownDeviceCommand},
        {"REPLY", R"(SENDREPLY "LIGNE", "POMPE", "ETAT")", sclError::unknownDeviceReply},
        {"RESPONSEASMESSAGE", R"(ENABLEMSG "LIGNE", "POMPE", "ETAT")", sclError::unknownDeviceMessage},
        {"MESSAGE", R"(DISABLEMSG "LIGNE", "POMPE", "NUL")", sclError::unknownDeviceMessage},
        {"DRIVER", R"(ENABLEDRV "LIGNE", "NUL")", sclError::unknownDeviceDriver},
        {"SUSPENDPORT", R"(SUSPEND "NUL")", sclError::unknownSerialPort},
        {"PORTTWICE", R"(GRAB "LIGNE", "LIGNE")", sclError::duplicatePort},
        {"RELEASEALONE", R"(RELEASE)", sclError::releaseWithoutGrab},
        {"RELEASETWICE", R"(GRAB "LIGNE" : RELEASE : RELEASE)", sclError::releaseWithoutGrab},
        {"SECONDGRAB", R"(GRAB "LIGNE" : GRAB "LIGNE2")", sclError::secondGrab},
        {"NOTGRABBED", R"(GRAB "LIGNE" : SENDSTR "LIGNE2", "x")", sclError::portNotGrabbed},
        {"FEWER", R"(SENDCMD "LIGNE2", "M1", "LIRE", "x")", sclError::tooFewArguments},
        {"MORE", R"(SENDCMD "LIGNE2", "M1", "LIRE", "x", 3, 4)", sclError::tooManyArguments},
        {"VALUENAME", R"(SENDCMD "LIGNE2", "M1", "LIRE", "x", "HAUT")", sclError::illegalValue},
        {"G2COMMAND", R"(ENABLECMD "LIGNE2", "M1", "NUL")", sclError::unknownDeviceCommand},
        {"CMDFEWER", R"(A% = CMDENABLED%("LIGNE2", "M1", "LIRE", "x"))", sclError::tooManyParameters},
        {"CMDMORE", R"(A% = CMDENABLED%("LIGNE2", "M1", "LIRE", "x", 1, 2))", sclError::tooManyParameters},
        {"CMDSTRING", R"(A% = CMDENABLED%("LIGNE2", "M1", "LIRE", 1, 2))", sclError::stringExpected},
        {"CMDVALUE", R"(A% = CMDENABLED%("LIGNE2", "M1", "LIRE", "x", "HAUT"))", sclError::illegalValue},
        {"CMDTEXTMORE", R"(A% = CMDENABLED%("LIGNE", "POMPE", "ARRET", 1))", sclError::tooManyParameters},
        {"CMDREPLY", R"(A% = CMDENABLED%("LIGNE", "POMPE", "ACK"))", sclError::unknownDeviceMessage},
        {"READYDEVICE", R"(A% = DRVREADY%("LIGNE", "NUL"))", sclError::unknownDeviceDriver},
        {"MSGPORT", R"(A% = MSGENABLED%("NUL", "POMPE", "ALARME"))", sclError::unknownSerialPort},
    };
    std::vector<program> programs;
    for (const row& r : rows)
        programs.push_back({r.name, {std::string("10 ") + r.code}});
    open(programs);
    for (const row& r : rows) {
        EXPECT_EQ(error(r.name, r.error), run(r.name)) << r.name;
        // Several rows fail while they hold LIGNE, so the error itself must have freed the port by
        // the end of the task.
        EXPECT_NE(jserialPort::statusHeld, pump->snapshot().status) << r.name << ": nothing stays parked";
    }
    // Even the rows that give SENDSTR a valid port and text sent nothing to the pump: the device
    // and response names are checked before anything goes out.
    EXPECT_EQ("", pumpDevice.received());
}

TEST_F(driverStatements, DrvcallRunsTheDevicesProgramWithItsArgumentsAndWaits)
{
    open({{"APPEL", {R"(10 N = 0)", R"(20 DRVCALL "LIGNE2", "M1", "LECTURE", "A$", "x", "B", 2.5)", R"(30 PRINT R%; " "; N)"}}});
    capture(*meter);
    meterDevice.expect("L\r").answer("OK");
    EXPECT_EQ("vrai 7", run("APPEL"))
        << "the device's program, and the internal one it called in turn, set the caller's variables";
    EXPECT_TRUE(meterDevice.waitForScript(5000));
    std::vector<std::string> entries = capturedTexts(poster);
    ASSERT_FALSE(entries.empty());
    // The named arguments reached the called program, whose empty port and device name its own;
    // its exchange is its caller's, under the caller's name.
    EXPECT_EQ("Commande «\u00a0LIRE (A = «\u00a0x\u00a0», B = 3)\u00a0» envoyée à Compteur par la télécommande "
              "«\u00a0APPEL\u00a0»|L\\r",
              entries[0]);
}

TEST_F(driverStatements, DrvrunStartsTheDevicesProgramAsATaskOfItsOwn)
{
    // The value left over after the name and value pairs, 1, is the delay before the program
    // starts.
    open({{"LANCE", {R"(10 DRVRUN "LIGNE2", "M1", "AFFICHE", "A$", "y", "B", 0, 1)", R"(20 PRINT "suite")"}}});
    meterDevice.expect("L\r").answer("OK");
    // A second OK, since two tasks each show a dialog here; start() queues only one.
    user.answer(messageAnswer::ok);
    EXPECT_EQ("y vrai", run("LANCE")) << "the started task spoke last, after its delay";
    EXPECT_TRUE(meterDevice.waitForScript(5000));
    std::vector<scriptedAnswers::question> q = user.questions();
    ASSERT_EQ(2u, q.size());
    EXPECT_EQ("suite", cp1252ToUtf8(q[0].text.c_str())) << "the starter went on without waiting";
}

TEST_F(driverStatements, DriverProgramCallsNameAStructuredDeviceAndAProgramItOffers)
{
    // Programs are offered by structured devices alone, so the text device POMPE is reported as an
    // unknown driver even though it exists. INTERNE is hidden from the station's programs and
    // reported as unknown, although LECTURE, a program of the same driver, can call it.
    struct row {
        const char* name;
        const char* code;
        int32_t error;
    } rows[] = {
        {"CALLDEVICE", R"(DRVCALL "LIGNE2", "NUL", "LECTURE")", sclError::unknownDeviceDriver},
        {"CALLTEXTDEVICE", R"(DRVCALL "LIGNE", "POMPE", "LECTURE")", sclError::unknownDeviceDriver},
        {"RUNDEVICE", R"(DRVRUN "LIGNE2", "NUL", "AFFICHE", 0)", sclError::unknownDeviceDriver},
        {"RUNTEXTDEVICE", R"(DRVRUN "LIGNE", "POMPE", "AFFICHE")", sclError::unknownDeviceDriver},
        {"CALLPROGRAM", R"(DRVCALL "LIGNE2", "M1", "NUL")", sclError::unknownSclProgram},
        {"CALLINTERNAL", R"(DRVCALL "LIGNE2", "M1", "INTERNE", "K", 1)", sclError::unknownSclProgram},
        {"RUNINTERNAL", R"(DRVRUN "LIGNE2", "M1", "INTERNE")", sclError::unknownSclProgram},
    };
    std::vector<program> programs;
    for (const row& r : rows)
        programs.push_back({r.name, {std::string("10 ") + r.code}});
    open(programs);
    for (const row& r : rows)
        EXPECT_EQ(error(r.name, r.error), run(r.name)) << r.name;
    EXPECT_EQ("", meterDevice.received());
}

TEST(driverKeywords, EachIsBoundWithItsCategory)
{
    // Needs no station, only the keyword table. The queries about an enabled, ready or suspended
    // state are in commonCategory, except CMDENABLED%, which goes with the statements and outcome
    // functions. DRVNERROR and DRVNERROR$ appear in none of the programs above.
    struct row {
        const char* word;
        sclCategory category;
    } rows[] = {
        {"SENDSTR", driverStatusCategory},     {"SENDBIN", driverStatusCategory},    {"SENDCMD", driverStatusCategory},
        {"SENDREPLY", driverStatusCategory},   {"GRAB", driverStatusCategory},       {"RELEASE", driverStatusCategory},
        {"SUSPEND", driverStatusCategory},     {"RESUME", driverStatusCategory},     {"ENABLECMD", driverStatusCategory},
        {"DISABLECMD", driverStatusCategory},  {"ENABLEDRV", driverStatusCategory},  {"DISABLEDRV", driverStatusCategory},
        {"ENABLEMSG", driverStatusCategory},   {"DISABLEMSG", driverStatusCategory}, {"DRVSUCCESS%", driverStatusCategory},
        {"DRVTIMEOUT%", driverStatusCategory}, {"DRVERROR%", driverStatusCategory},  {"DRVERROR$", driverStatusCategory},
        {"DRVERROR", driverStatusCategory},    {"DRVDATA$", driverStatusCategory},   {"DRVNDATA$", driverStatusCategory},
        {"DRVNERROR", driverStatusCategory},   {"DRVNERROR$", driverStatusCategory}, {"CMDENABLED%", driverStatusCategory},
        {"DRVENABLED%", commonCategory},       {"MSGENABLED%", commonCategory},      {"DRVREADY%", commonCategory},
        {"SUSPENDED%", commonCategory},
    };
    for (const row& r : rows) {
        // An absent word gives a null entry, which must end the test before the entry is read.
        const sclKeywordEntry* e = sclKeywordTable::instance().findEntry(r.word, static_cast<int32_t>(strlen(r.word)));
        ASSERT_NE(nullptr, e) << r.word;
        EXPECT_EQ(r.category, e->description.category) << r.word;
        EXPECT_TRUE(e->bound) << r.word;
    }
}
