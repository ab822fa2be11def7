/*
 * Drives the commands of a serial driver against a simulated meter, from the parsing of command
 * lists to replies, time-outs, error codes, capture and subscriptions. The fixture loads one
 * station text and works in two ways. With read() the port is opened on the test's thread, so a
 * test calls processReply() or execute() itself and can check the counters after each step. With
 * open() the station polls by itself and the tests wait for results. Journal entries and register
 * changes pass through the request queue, which must be drained before they are checked.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/grequest.h"
#include "capturedTexts.h"
#include "definition/g2serialObjectSourceData.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gobserver.h"
#include "drivers/g2commandRequest.h"
#include "drivers/g2serialTransaction.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "drivers/jserialPortTable.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "drivers/gcustomPollInfo.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2driverObjectRefCore.h"
#include "stationobjects/g2driverObjectSubscription.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"
#include "support/deviceSimulator.h"
#include "support/drainRequests.h"
#include "support/keywordLines.h"
#include "support/recordingPoster.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

// A meter that answers "R" and its address in hex with a count of two bytes, low first, and ";",
// or with "ER", a fault code in hex and ";". Its driver greets it with "H" first. The greeting,
// always answered, is waited for long enough for any machine; a reading, which the tests leave
// unanswered to count time-outs, for half a second, still far more than the simulator takes.
const char* const meterDriver = R"(G2DRIVER METER
    PARAMETER ADDRESS, DIGITAL
    ERROR_CODE FAULT, NUMERICAL VALUE
    ERROR_HANDLING FAULT, NUMERICAL VALUE
        RETRY_ERRORS VALUES, 5
        REINIT_ERRORS VALUES, 9
        IGNORE_ERRORS DEFAULT
        RETRIES 2
        DELAY 0.05
    END
    CR_TEMPLATE READ_COUNT
        COMMAND_ELEMENT FIXED STRING
            STRING "R"
        END
        COMMAND_ELEMENT DIGITAL NUMBER
            DRIVER_PARAM ADDRESS
            TYPE HEX, A
            WIDTH 2, RIGHT, 0
        END
        COMMAND_ELEMENT FIXED STRING
            STRING "\r"
        END
        RESPONSE_ELEMENT NUMERICAL VALUE
            NAME COUNT
            TYPE MULTIBYTE LO-HI
            WIDTH 2
        END
        RESPONSE_ELEMENT REGEXP
            PATTERN ";"
        END
        ERROR_ELEMENT REGEXP
            PATTERN "ER"
        END
        ERROR_ELEMENT NUMERICAL ERROR CODE
            NAME FAULT
            TYPE HEX
            WIDTH 2
        END
        ERROR_ELEMENT REGEXP
            PATTERN ";"
        END
        BUFFER_SIZE 16
        DELAY 0.5
    END
    CR_TEMPLATE GREETING
        COMMAND_ELEMENT FIXED STRING
            STRING "H\r"
        END
        RESPONSE_ELEMENT REGEXP
            PATTERN "OK"
        END
        BUFFER_SIZE 8
        DELAY 10
    END
    COMMAND READ
        CR_TEMPLATE READ_COUNT
        PARAMETER A, DIGITAL, 3, HIGH
        PARAMETER B, STRING
    END
    COMMAND HELLO
        CR_TEMPLATE GREETING
    END
    INIT_SEQUENCE COMMON
        COMMAND HELLO
        END
    END
END
)";

// The address 26 is written as two hex digits, so a reading goes out as "R1A" and a carriage
// return. A and B take no part in that encoding; they tell runs and subscribers apart. The
// device's RETRIES 3 governs silence, while the RETRIES 2 of the driver's error handling governs
// error codes.
std::string meterStation(const std::string& devicePath)
{
    return std::string(meterDriver) + R"(PORT LINE
    DEVICE_PATH ")" +
           devicePath + R"("
    SETTINGS 9600,8,NONE,1
    LINE_TERM CR
    G2DEVICE M1
        TITLE "Compteur"
        DRIVER METER
        PARAMETER ADDRESS, DIGITAL 26
        RETRIES 3
    END
    POLLING_SEQUENCE
        COMMAND M1, METER, READ
            PARAMETER A, DIGITAL 3
            PARAMETER B, STRING "x"
        END
    END
END
BISTATE_REG M1_MUET
    SOURCE TIMEOUT
        G2DEVICE LINE, M1
    END
END
)";
}

// A reference that reads the command's replies: notes each notice it gets, kind 1 with the
// decoded count, kind 0 without.
class runRecorder : public g2driverObjectRefCore {
public:
    using g2driverObjectRefCore::update;
    // The count arrives low byte first: the bytes 34 and 12 in hex make 0x1234, noted as "1 4660".
    // A run without a COUNT value is noted as "1 -".
    void update(g2serialObjectSourceData&, const g2driverParameterValueHashtable&, const g2serialTransaction& run) override
    {
        const g2transactionValue* count = run.findValue(gstr("COUNT"));
        add("1 " + (count ? std::to_string(count->integer) : std::string("-")));
    }
    void lost(g2serialObjectSourceData&, const g2driverParameterValueHashtable&) override { add("0"); }
    void subscribe(gobserverGroup&, g2device&) override {}
    std::vector<std::string> heard()
    {
        // With the station open, notices can be added while the test's thread reads them, hence
        // the lock and the copy returned instead of a reference.
        std::lock_guard<std::mutex> g(lock);
        return notices;
    }

protected:
    const gparameterDeclarationList* referencedParameters() const override { return nullptr; }
    void autoMaskChanged(g2serialObjectSourceData&, const g2driverParameterValueHashtable&) override {}
    void reportNoValue(g2serialObjectSourceData&, const g2driverParameterValueHashtable&) override {}

private:
    void add(const std::string& s)
    {
        std::lock_guard<std::mutex> g(lock);
        notices.push_back(s);
    }
    std::mutex lock;
    std::vector<std::string> notices;
};

// The reading object's list: one record serves every notice.
class readerList : public gobserverGroup {
public:
    g2serialObjectSourceData* memberRecord(int32_t, const g2driverParameterValueHashtable&) override { return &record; }
    g2serialObjectSourceData record;
};

// Builds a set holding a single digital value. As a subscriber's fixed values it picks out runs;
// as a caller's values it is what the command runs with.
g2driverParameterValueHashtable digitalValue(const char* name, uint32_t n)
{
    g2driverParameterValueHashtable t;
    gtypedValue v(gtypedValue::digital);
    v.name = name;
    v.integer = n;
    t.setValue(v);
    return t;
}

// The meter station read (and its ports prepared) with the port open on the test's thread, or
// opened whole with its port thread.
class commandRequests : public ::testing::Test {
protected:
    // An opened station is closed whole. After read() there is just the request queue to stop;
    // what is left in it is flushed before the model goes, as queued requests may still refer to
    // model objects. The count of undefined references is global and would otherwise carry over
    // into the next test.
    void TearDown() override
    {
        if (opened) {
            closeStation();
            return;
        }
        stopRequestQueue();
        flushRequestQueue();
        destroyStationModel();
        undefinedReferenceCount = 0;
    }
    // Leaves the port open with no polling of its own, so nothing but the test reads the line. The
    // request queue is started because replies queue work on it.
    void read()
    {
        const std::string path = journal.folder().write("meter.stn", meterStation(meter.devicePath()));
        ASSERT_EQ(stationResult::opened, readStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
        port = gportTable.findElement(gstr("LINE"));
        ASSERT_NE(nullptr, port);
        m1 = port->structuredDevices.findElement(gstr("M1"));
        ASSERT_NE(nullptr, m1);
        // The cast holds because the station's polling sequence has a single entry, and that entry
        // is a COMMAND.
        read1 = static_cast<g2commandRequest*>(port->pollingSequence);
        ASSERT_EQ(1, port->device.open(gstr(meter.devicePath().c_str()), 9600, 8, 0, 1, 0));
        ASSERT_TRUE(startRequestQueue());
    }
    // Polling may begin before this returns, so a test must give the simulator its answers or
    // script beforehand.
    void open()
    {
        const std::string path = journal.folder().write("meter.stn", meterStation(meter.devicePath()));
        ASSERT_EQ(stationResult::opened, openStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
        opened = true;
        port = gportTable.findElement(gstr("LINE"));
        m1 = port->structuredDevices.findElement(gstr("M1"));
        read1 = static_cast<g2commandRequest*>(port->pollingSequence);
    }
    // The greeting that the driver's common list sends first.
    void initialise()
    {
        // The script is laid down before the greeting is sent. Tests that call this start from
        // initialisationMode 0, so a later 2 can be put down to the exchange under test.
        meter.expect("H\r").answer("OK");
        m1->runInitialisation();
        ASSERT_TRUE(meter.waitForScript(5000));
        ASSERT_EQ(0, m1->initialisationMode);
    }
    // The fixed values narrow what the recorder hears: an empty set takes any run, A = 3 takes the
    // runs made with that value. Recorders are held by pointer, so the reference returned stays
    // valid as the vector grows. They outlive the station, since TearDown runs before the
    // fixture's members are destroyed.
    runRecorder& subscribe(const g2driverParameterValueHashtable& fixedValues)
    {
        recorders.push_back(std::make_unique<runRecorder>());
        auto* node = new g2driverObjectSubscription(*recorders.back(), nullptr);
        list.add(node);
        m1->commands.findElement(gstr("READ"))->addSubscriber(*node, fixedValues);
        return *recorders.back();
    }
    // Read once the request queue has run what the port queued for it.
    static gregister& silentMeter() { return *gregisterTable.findElement(gstr("M1_MUET")); }
    bool journaled(const std::string& text)
    {
        // Compares what follows the first " - " of the line, so the text must match to its end and
        // whatever precedes the separator is ignored.
        for (const std::string& l : journal.lines())
            if (l.substr(l.find(" - ") + 3) == text)
                return true;
        return false;
    }

    // Members are destroyed in reverse order, so the environment declared first outlasts the
    // journal, the simulator and the recorders.
    isolatedEnvironment env;
    testJournal journal;
    deviceSimulator meter;
    bool opened = false;
    jserialPort* port = nullptr;
    g2device* m1 = nullptr;
    g2commandRequest* read1 = nullptr;
    readerList list;
    std::vector<std::unique_ptr<runRecorder>> recorders;
};

} // namespace

// Feeds keyword lines straight to the lists, with no file, simulator or request queue. The driver
// tables and the reference count are global, so the test resets the count at both ends and empties
// the tables when done.
TEST(commandEntries, ListsTakeCommandsOfTheirPortsStructuredDevices)
{
    undefinedReferenceCount = 0;
    jserialPort port;
    port.name = "LINE";
    gdriver* meter = g2driverTable.defineElement(gstr("METER"), undefinedReferenceCount);
    ASSERT_EQ(setter::accepted,
              feed(*meter, {{kwCOMMAND, "READ"}, {kwCR_TEMPLATE, "T"}, {kwPARAMETER, "X, ANALOG"}, {kwEND, ""}}));
    g2driverTable.defineElement(gstr("OTHER"), undefinedReferenceCount);

    gcommandList polling(gcommandList::portMode, &port);
    // The second entry quotes the device's name and must still find the same M1. M2 supplies X
    // with the declared ANALOG type.
    ASSERT_EQ(setter::accepted, feed(polling, {{kwCOMMAND, "M1, METER, READ"},
                                               {kwEND, ""},
                                               {kwCOMMAND, "\"M1\", METER, READ"},
                                               {kwKEEP_WITH_NEXT, "1"},
                                               {kwEND, ""},
                                               {kwCOMMAND, "M2, METER, READ"},
                                               {kwPARAMETER, "X, ANALOG 1.5"},
                                               {kwEND, ""}}));
    std::vector<std::pair<int32_t, int32_t>> entries;
    // Pairs the entry's position with its keep count. The three entries give {0, 0}, {1, 1} and
    // {2, 0}: numbering starts at zero, and a missing KEEP_WITH_NEXT counts as 0.
    for (g2portRequest* r = polling.first; r; r = r->next)
        entries.emplace_back(r->position[0], r->keepWithNext);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 1}, {2, 0}}), entries);
    g2device* m1 = port.structuredDevices.findElement(gstr("M1"));
    ASSERT_NE(nullptr, m1);
    EXPECT_EQ(meter, m1->driver) << "the first COMMAND gives the device its driver";
    EXPECT_EQ(&port, m1->port);
    EXPECT_EQ(m1->commands.findElement(gstr("READ")), static_cast<g2commandRequest*>(polling.first)->target);

    gcommandList init(gcommandList::deviceMode, &port);
    ASSERT_EQ(setter::accepted, feed(init, {{kwCOMMAND, "M1, METER, READ"}}));
    EXPECT_EQ(-1, init.first->position[0]) << "initialisation lists are not numbered";

    // Most rows stop without an END, so their fault must be found on the line that holds it. A
    // value of the wrong type is different: it is accepted as given and refused when END compares
    // it with the command's declaration.
    struct row {
        const char* name;
        keywordLines ls;
        int result;
    } rows[] = {
        {"two items", {{kwCOMMAND, "M1, READ"}}, setter::badValue},
        {"four items", {{kwCOMMAND, "M1, METER, READ, 2"}}, setter::badValue},
        {"an empty item", {{kwCOMMAND, "M1, \"\", READ"}}, setter::badValue},
        {"another driver for the device", {{kwCOMMAND, "M1, OTHER, READ"}}, setter::badValue},
        {"keep with a negative count", {{kwCOMMAND, "M1, METER, READ"}, {kwKEEP_WITH_NEXT, "-1"}}, setter::badValue},
        {"keep given twice",
         {{kwCOMMAND, "M1, METER, READ"}, {kwKEEP_WITH_NEXT, "1"}, {kwKEEP_WITH_NEXT, "2"}},
         setter::givenTwice},
        {"a value given twice",
         {{kwCOMMAND, "M1, METER, READ"}, {kwPARAMETER, "X, DIGITAL 5"}, {kwPARAMETER, "X, ANALOG 1.5"}},
         setter::givenTwice},
        {"a value of another type than declared",
         {{kwCOMMAND, "M1, METER, READ"}, {kwPARAMETER, "X, DIGITAL 5"}, {kwEND, ""}},
         setter::incomplete},
        {"no entry", {{kwEND, ""}}, setter::incomplete},
    };
    for (const row& r : rows) {
        // A new list for each row keeps a refused entry from affecting the next. The port is
        // shared on purpose: M1 already has the driver METER from the first list, which is why the
        // row naming OTHER is refused.
        gcommandList l(gcommandList::portMode, &port);
        EXPECT_EQ(r.result, feed(l, r.ls)) << r.name;
    }
    emptyStationTables();
    undefinedReferenceCount = 0;
}

TEST_F(commandRequests, APolledCommandSendsItsEncodingAndItsRunReachesTheSubscribersOfItsValues)
{
    // Both answers stand for as long as the test runs, unlike a script, because the number of
    // polls is not known in advance.
    meter.respond("H\r", "OK");
    meter.respond("R1A\r", "\x34\x12;");
    open();
    runRecorder& any = subscribe(g2driverParameterValueHashtable());
    runRecorder& high = subscribe(digitalValue("A", 3));
    runRecorder& other = subscribe(digitalValue("A", 4));
    // Waiting for two notices guarantees that at least two readings went out, which the check of
    // the received bytes below relies on.
    ASSERT_TRUE(waitUntil([&] { return any.heard().size() >= 2 && high.heard().size() >= 2; }));
    EXPECT_EQ("1 4660", any.heard().front());
    EXPECT_EQ("1 4660", high.heard().front());
    EXPECT_TRUE(other.heard().empty()) << "not a run of its values";
    const std::string received = meter.received();
    // Position 0 shows that the greeting came before any reading and was not repeated between the
    // first two.
    EXPECT_EQ(0u, received.find("H\rR1A\rR1A\r")) << received;
    // A is shown as HIGH because the command's declaration gives that label to the value 3; B has
    // no label and is shown as its text in quotes.
    EXPECT_EQ("READ (A = HIGH, B = «\u00a0x\u00a0»)", cp1252ToUtf8(read1->commandName().c_str()));
}

TEST_F(commandRequests, TimeOutsCountAgainstTheDevicesRetriesAndMakeAReinitialisationDue)
{
    read();
    initialise();
    // The device allows 3 tries. The first two silences ask for a retry and raise the count to 1
    // and 2; the third ends the exchange as noReply, puts the count back to 0 and sets
    // initialisationMode to 2.
    struct step {
        exchangeOutcome result;
        int32_t timeouts;
        int32_t initialisation;
    } steps[] = {
        {exchangeOutcome::retry, 1, 0},
        {exchangeOutcome::retry, 2, 0},
        {exchangeOutcome::noReply, 0, 2},
    };
    for (const step& s : steps) {
        // Nothing is sent here: the simulator stays silent, so each call waits out the template's
        // half second and ends as a time-out.
        read1->processReply();
        EXPECT_EQ(s.result, read1->result);
        EXPECT_EQ(s.timeouts, read1->timeouts);
        EXPECT_EQ(s.initialisation, m1->initialisationMode);
    }
    EXPECT_EQ(1, m1->timedOut);
    // The journal entry and the register change are queued by the port, so neither can be checked
    // until the queue has run.
    drainRequests();
    EXPECT_TRUE(journaled("Défaut de communications avec Compteur"));
    EXPECT_EQ(1, silentMeter().state) << "a register follows the device's communication";

    // A valid reply after two time-outs starts the count again.
    m1->initialisationMode = 0;
    // Two more silences bring the count to 2, one short of the limit. The reply sent next must
    // clear both the count and the device's timedOut flag.
    read1->processReply();
    read1->processReply();
    meter.send("\x34\x12;");
    read1->processReply();
    EXPECT_EQ(exchangeOutcome::validReply, read1->result);
    EXPECT_EQ(0, read1->timeouts);
    EXPECT_EQ(0, m1->timedOut);
    drainRequests();
    EXPECT_TRUE(journaled("Rétablissement des communications avec Compteur"));
    EXPECT_EQ(0, silentMeter().state);
}

TEST_F(commandRequests, ARetriedCommandIsSentAgainAndTheDeviceInitialisesBeforePollingResumes)
{
    // The script must be met in this order: greeting, three unanswered readings, greeting again,
    // then a reading that is answered. Three silences use up the device's RETRIES 3, which makes
    // the second greeting due. They take about 1.5 seconds, well within the 10 allowed.
    meter.expect("H\r").answer("OK");
    meter.expect("R1A\r").expect("R1A\r").expect("R1A\r");
    meter.expect("H\r").answer("OK");
    meter.expect("R1A\r").answer("\x34\x12;");
    open();
    EXPECT_TRUE(meter.waitForScript(10000)) << testing::PrintToString(meter.faults());
}

TEST_F(commandRequests, ErrorRepliesFollowTheDriversErrorHandling)
{
    read();
    initialise();
    // The rows form a sequence and can't be reordered, since the counters carry over. The first
    // ER05 raises errorReplies to 1; the second reaches the handling's limit of 2, so it ends as
    // errorReply with the count back at 0. ER09 sets initialisationMode to 2, and the last row
    // still sees that 2 because ER07 leaves it alone.
    struct row {
        const char* name;
        const char* reply;
        exchangeOutcome result;
        int32_t errorReplies;
        int32_t initialisation;
    } rows[] = {
        {"a code to retry", "ER05;", exchangeOutcome::retry, 1, 0},
        {"retried up to the handling's RETRIES, then ignored", "ER05;", exchangeOutcome::errorReply, 0, 0},
        {"a code that re-initialises", "ER09;", exchangeOutcome::errorReply, 0, 2},
        {"any other code is ignored", "ER07;", exchangeOutcome::errorReply, 0, 2},
    };
    for (const row& r : rows) {
        // The reply is sent without a command before it, then read by processReply(), so each row
        // tests the handling of the reply alone.
        meter.send(r.reply);
        read1->processReply();
        EXPECT_EQ(r.result, read1->result) << r.name;
        EXPECT_EQ(r.errorReplies, read1->errorReplies) << r.name;
        EXPECT_EQ(r.initialisation, m1->initialisationMode) << r.name;
        EXPECT_EQ(0, m1->timedOut) << r.name << ": an error reply is an answer";
    }
    drainRequests();
    EXPECT_TRUE(journaled("L'erreur FAULT «\u00a05\u00a0» de Compteur persiste après 2 reprises\u00a0: elle est ignorée"));
    EXPECT_FALSE(journaled("Défaut de communications avec Compteur"));
}

TEST_F(commandRequests, TheCaptureNamesTheCommandWithItsValuesAndHowItsReplyEnded)
{
    read();
    initialise();
    recordingPoster poster;
    // The capture is posted to windows, so the poster must know both of them before the port is
    // bound to them and capturing is switched on.
    poster.addWindow(1);
    poster.addWindow(2);
    port->windowLink.bind(1, 2);
    port->capturing = 1;
    // In the captured text a printable byte appears as itself and others as an escape: 0x34 shows
    // as 4 and 0x12 as \x12. The silent row has no bar, as there are no received bytes to show.
    struct row {
        const char* name;
        const char* reply; // null: silent
        std::string captured;
        bool fault; // the label shows in red
    } rows[] = {
        {"a valid reply", "\x34\x12;", "Réponse valide reçue|4\\x12;", false},
        {"an error reply", "ER07;", "Réponse d'erreur reçue\u00a0: FAULT = 7|ER07;", true},
        {"no reply", nullptr, "Dépassement du temps imparti", true},
    };
    // With one try allowed, the silent row ends at its first time-out and gives a single reply
    // entry, with no repeated command.
    m1->retries = 1;
    for (const row& r : rows) {
        meter.clearReceived();
        meter.expect("R1A\r");
        if (r.reply)
            meter.answer(r.reply);
        read1->execute(g2portRequest::pollingSequence);
        EXPECT_TRUE(meter.waitForScript(5000)) << r.name;
        // The entries are collected after the exchange has completed; before that, the one for the
        // reply could still be missing.
        EXPECT_TRUE(read1->completionEvent.wait(5000)) << r.name;
        std::vector<bool> faults;
        std::vector<std::string> entries = capturedTexts(poster, &faults);
        // One entry for the command and one for how it ended. The command's label is never red, so
        // the first fault flag is false in each row.
        ASSERT_EQ(2u, entries.size()) << r.name;
        EXPECT_EQ("Commande «\u00a0READ (A = HIGH, B = «\u00a0x\u00a0»)\u00a0» envoyée à Compteur|R1A\\r", entries[0]) << r.name;
        EXPECT_EQ(r.captured, entries[1]) << r.name;
        EXPECT_EQ((std::vector<bool>{false, r.fault}), faults) << r.name;
    }
    port->windowLink.unbind();
}

TEST_F(commandRequests, ADisabledDeviceOrRunIsNotSent)
{
    read();
    initialise();
    // Drops the greeting from the record, so that an empty record at the end proves nothing was
    // sent since.
    meter.clearReceived();
    g2deviceCommand* command = m1->commands.findElement(gstr("READ"));
    // A copy of the polled entry's own values, A = 3 and B = "x". Disabling applies to that exact
    // set, so a set with A = 3 and no B stays enabled.
    g2driverParameterValueHashtable values(read1->parameters);
    command->setEnabledFor(values, 0);
    EXPECT_EQ(0, read1->isEnabled());
    EXPECT_EQ(1, command->isEnabledFor(digitalValue("A", 3))) << "B differs";
    command->setEnabledFor(values, 1);
    EXPECT_EQ(1, read1->isEnabled());
    // The run has just been enabled again, so the 0 that follows comes from the device's flag
    // alone.
    m1->enabled = 0;
    EXPECT_EQ(0, read1->isEnabled());
    g2portRequest* after = nullptr;
    // The chain returns 0 and marks the request as skipped, which keeps it distinct from a device
    // that was asked and did not reply.
    EXPECT_EQ(0, read1->executeChain(g2portRequest::pollingSequence, after, nullptr));
    EXPECT_EQ(exchangeOutcome::skipped, read1->result);
    EXPECT_TRUE(meter.received().empty());
}

TEST_F(commandRequests, RunningACommandNowTakesTheCallersValues)
{
    read();
    initialise();
    runRecorder& four = subscribe(digitalValue("A", 4));
    runRecorder& three = subscribe(digitalValue("A", 3));
    // The bytes are the same as for the polled reading, though A is now 4, because the template
    // encodes the device's address and not A.
    meter.expect("R1A\r").answer("\x34\x12;");
    g2driverParameterValueHashtable values = digitalValue("A", 4);
    const gstr program("RELEVE");
    gcustomPollInfo info;
    // The info keeps a pointer to the name, so the local string has to outlive the run. The name
    // ends up in the captured command's label.
    info.programName = &program;
    recordingPoster poster;
    poster.addWindow(1);
    poster.addWindow(2);
    port->windowLink.bind(1, 2);
    port->capturing = 1;
    // Runs on the test's thread and returns once the exchange is over. The values are handed over,
    // which leaves the caller's table empty, and the reply fields come back in the info.
    EXPECT_EQ(exchangeOutcome::validReply, runCommandNow(*port, *m1->commands.findElement(gstr("READ")), values, &info));
    EXPECT_TRUE(meter.waitForScript(5000));
    std::vector<std::string> entries = capturedTexts(poster);
    port->windowLink.unbind();
    ASSERT_FALSE(entries.empty());
    // A shows as 4 because the declaration labels the value 3 and no other. B is absent since the
    // caller did not supply it.
    EXPECT_EQ("Commande «\u00a0READ (A = 4)\u00a0» envoyée à Compteur par la télécommande «\u00a0RELEVE\u00a0»|R1A\\r",
              entries[0]);
    EXPECT_EQ(0, values.countEntries()) << "taken over";
    EXPECT_EQ(jserialPort::statusHeld, port->snapshot().status);
    // Checked without waiting or draining: the subscriber for A = 4 has its notice by the time the
    // call returns, and the one for A = 3 has none.
    EXPECT_EQ(std::vector<std::string>{"1 4660"}, four.heard()) << "told before the run returned";
    EXPECT_TRUE(three.heard().empty());
    EXPECT_EQ(exchangeOutcome::validReply, info.outcome);
    ASSERT_NE(nullptr, info.findReply(gstr("COUNT")));
    // The reply's text keeps the two raw bytes as received, while subscribers get the decoded
    // number 4660.
    EXPECT_EQ("\x34\x12", std::string(info.findReply(gstr("COUNT"))->text.c_str()));
}
