/*
 * Exercises the poll entries of a serial port, from keyword lines to bytes on a simulated device.
 * Feeding the lines defines the port and its device, readDriver supplies the command and the reply
 * mask, and prepare or bindDriver joins them. Once the device is open and the request queue runs,
 * executing an entry sends its command, matches the reply and has the result passed to the
 * response's listeners on the queue's thread. Ports, drivers and masks live in global tables, so
 * they are emptied after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "drivers/gportTable.h"
#include "drivers/gtextCommandRequest.h"
#include "drivers/jserialPort.h"
#include "drivers/gcustomPollInfo.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gdriverDefinitionTable.h"
#include "stationobjects/gmaskTable.h"
#include "stationobjects/gmessageField.h"
#include "capturedTexts.h"
#include "recordingField.h"
#include "support/deviceSimulator.h"
#include "support/keywordLines.h"
#include "support/recordingPoster.h"
#include "support/testRequests.h"
#include "support/waitUntil.h"

namespace {

class pollEntries : public ::testing::Test {
protected:
    // The order matters: the queue's thread is stopped and what is still queued is dropped before
    // the tables it may refer to are emptied.
    void TearDown() override
    {
        stopRequestQueue();
        flushRequestQueue();
        emptyStationTables();
        undefinedReferenceCount = 0;
    }
    jserialPort& makePort(const keywordLines& polling)
    {
        jserialPort* port = gportTable.defineElement(gstr("NORTH"), undefinedReferenceCount);
        keywordLines ls{{kwDEVICE_PATH, "\"" + device.devicePath() + "\""},
                        {kwSETTINGS, "9600,8,NONE,1"},
                        {kwLINE_TERM, "CR"},
                        {kwDEVICE, "PUMP"},
                        {kwEND, ""},
                        {kwPOLLING_SEQUENCE, ""}};
        ls.insert(ls.end(), polling.begin(), polling.end());
        ls.push_back({kwEND, ""});
        // This feed ends with the polling sequence closed and the port still open, hence accepted;
        // the single END after it closes the port and gives complete.
        EXPECT_EQ(setter::accepted, feed(*port, ls));
        EXPECT_EQ(setter::complete, feed(*port, {{kwEND, ""}}));
        return *port;
    }
    // The command, S? and a carriage return, is answered through mask M: OK with two digits is a
    // valid reply, NAK an error. One mask serves each driver read.
    void readDriver(const char* name = "PUMP")
    {
        gdriverDefinition* d = driverTable.defineElement(gstr(name), undefinedReferenceCount);
        EXPECT_EQ(
            setter::complete,
            feed(*d, {{kwCOMMAND, "STATUS, \"S?\\r\", STATUS"}, {kwRESPONSE, "STATUS, M"}, {kwSUFFIX, "\"\\r\""}, {kwEND, ""}}));
        gmaskDefinition* m = maskTable.findElement(gstr("M"));
        // M may already be in the table, named by the driver's RESPONSE but not defined, so its
        // presence alone is not enough. A second driver finds it defined and must not define it
        // again.
        if (m && m->defined)
            return;
        m = maskTable.defineElement(gstr("M"), undefinedReferenceCount);
        EXPECT_EQ(
            setter::complete,
            feed(*m,
                 {{kwPATTERN2, "OK[0-9]{2}"}, {kwERROR_PATTERN, "NAK"}, {kwTIMEOUT, "0.3"}, {kwBUFFER_SIZE, "32"}, {kwEND, ""}}));
    }

    deviceSimulator device;
};

} // namespace

TEST_F(pollEntries, PollingSequenceNumbersItsEntriesAndRefusesBadOnes)
{
    jserialPort& port = makePort({{kwPOLL, "PUMP, STATUS"}, {kwPOLL, "PUMP, STATUS, 4"}, {kwPOLL, "\"PUMP\", LEVEL"}});
    int32_t expected = 0;
    // Positions count from 0 in list order, so three entries give 0, 1, 2 and leave expected at 3.
    for (g2portRequest* r = port.pollingSequence; r; r = r->next)
        EXPECT_EQ(expected++, r->position[0]);
    EXPECT_EQ(3, expected);
    EXPECT_EQ(4, static_cast<gtextCommandRequest*>(port.pollingSequence->next)->callerValue);

    gtextDevice* pump = port.devices.findElement(gstr("PUMP"));
    // Naming ACK in advance and marking it as a reply makes it a command that may not be polled,
    // for the case "a reply" below.
    pump->commands.crossReferenceElement(gstr("ACK"), undefinedReferenceCount)->kind = gdriverCommandText::reply;
    struct badCase {
        const char* name;
        keywordLines ls;
        int expected;
    } cases[] = {
        {"an empty device", {{kwPOLL, "\"\", STATUS"}}, setter::badValue},
        {"an empty command", {{kwPOLL, "PUMP, \"\""}}, setter::badValue},
        {"one item", {{kwPOLL, "PUMP"}}, setter::badValue},
        {"a reply", {{kwPOLL, "PUMP, ACK"}}, setter::badValue},
        {"no entry", {{kwEND, ""}}, setter::incomplete},
    };
    for (const badCase& c : cases) {
        // Each case gets a new list: an entry kept from an earlier case could turn the incomplete
        // of a bare END into another answer.
        gcommandList list(gcommandList::portMode, &port);
        EXPECT_EQ(c.expected, feed(list, c.ls)) << c.name;
    }
    gcommandList initList(gcommandList::deviceMode, &port);
    ASSERT_EQ(setter::accepted, feed(initList, {{kwPOLL, "PUMP, STATUS"}}));
    // A device's list is numbered only when the port is prepared, since its positions run on
    // across devices; until then an entry holds -1.
    EXPECT_EQ(-1, initList.first->position[0]);
}

TEST_F(pollEntries, APollWritesTheCommandAndDeliversTheReplyOrItsAbsence)
{
    jserialPort& port = makePort({{kwPOLL, "PUMP, STATUS"}});
    readDriver();
    recordingField field;
    gtextDevice* pump = port.devices.findElement(gstr("PUMP"));
    pump->responses.crossReferenceElement(gstr("STATUS"), undefinedReferenceCount)->addListener(&field);
    ASSERT_EQ(1, port.prepare());
    ASSERT_EQ(0, undefinedReferenceCount);
    ASSERT_EQ(1, port.device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
    ASSERT_TRUE(startRequestQueue());
    g2portRequest& poll = *port.pollingSequence;
    recordingPoster poster;
    poster.addWindow(1);
    // Capture entries go as posted messages to the bound windows, so the link needs windows that
    // the poster knows, and capturing must be on.
    poster.addWindow(2);
    port.windowLink.bind(1, 2);
    port.capturing = 1;

    struct exchange {
        const char* name;
        const char* reply; // null: the device stays silent
        exchangeOutcome result;
        // What the listener last recorded: "text " and the matched text, or "failure" for an error
        // reply as for silence.
        std::string heard;
        std::string captured; // the label of the reply's capture entry, and what came
        bool fault;           // the label shows in red
    } exchanges[] = {
        {"a valid reply after noise", "xxOK42\r", exchangeOutcome::validReply, "text OK42", "Réponse valide reçue|xxOK42", false},
        {"an error reply", "NAK\r", exchangeOutcome::errorReply, "failure", "Réponse d'erreur reçue|NAK", true},
        {"no reply", nullptr, exchangeOutcome::noReply, "failure", "Dépassement du temps imparti", true},
    };
    size_t count = 0;
    for (const exchange& e : exchanges) {
        device.clearReceived();
        device.expect("S?\r");
        if (e.reply)
            device.answer(e.reply);
        poll.execute(g2portRequest::pollingSequence);
        EXPECT_TRUE(device.waitForScript(5000)) << e.name;
        // execute returns after the exchange, so the result can be read at once, whereas the
        // listener is called from the queue's thread and must be waited for.
        EXPECT_EQ(e.result, poll.result) << e.name;
        ++count;
        ASSERT_TRUE(waitUntil([&] { return field.heard().size() >= count; })) << e.name;
        EXPECT_EQ(e.heard, field.heard().back()) << e.name;
        EXPECT_TRUE(poll.completionEvent.wait(5000));
        std::vector<bool> faults;
        std::vector<std::string> entries = capturedTexts(poster, &faults);
        // The command, then how its reply ended (after what an error reply left in the buffer).
        ASSERT_LE(2u, entries.size()) << e.name;
        // Only the start is compared, so further text may follow the label. For the first row the
        // capture shows xxOK42, noise included, while the listener hears OK42.
        EXPECT_EQ(0u, entries.back().find(e.captured)) << entries.back();
        EXPECT_EQ(e.fault, faults.back()) << e.name;
    }
    // The port outlives the local poster, since it is dropped in TearDown, so the link is cut
    // here.
    port.windowLink.unbind();
}

TEST_F(pollEntries, InitialisationRunsFirstAndAgainAfterAReportedFailureUnlessNo)
{
    for (const char* initOnTimeout : {"", "NO"}) {
        SCOPED_TRACE(initOnTimeout);
        jserialPort* port = gportTable.defineElement(gstr("NORTH"), undefinedReferenceCount);
        keywordLines ls{{kwDEVICE_PATH, "\"" + device.devicePath() + "\""},
                        {kwSETTINGS, "9600,8,NONE,1"},
                        {kwLINE_TERM, "CR"},
                        {kwDEVICE, "PUMP"},
                        {kwINIT_SEQUENCE, ""},
                        {kwPOLL, "PUMP, STATUS"},
                        {kwEND, ""}};
        if (*initOnTimeout)
            ls.push_back({kwINIT_ON_TIMEOUT, initOnTimeout});
        ls.push_back({kwEND, ""});
        ASSERT_EQ(setter::accepted, feed(*port, ls));
        // The refusal concerns a second INIT_SEQUENCE within one device; TANK's first is accepted
        // although PUMP has one already.
        EXPECT_EQ(
            setter::givenTwice,
            feed(*port, {{kwDEVICE, "TANK"}, {kwINIT_SEQUENCE, ""}, {kwPOLL, "TANK, A"}, {kwEND, ""}, {kwINIT_SEQUENCE, ""}}));
        readDriver();
        gtextDevice* pump = port->devices.findElement(gstr("PUMP"));
        ASSERT_EQ(1, pump->bindDriver());
        port->pollingList.reset();
        pump->initialisationSequence->prepareCommands();
        ASSERT_EQ(1, port->device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
        ASSERT_TRUE(startRequestQueue());
        EXPECT_EQ(1, pump->initialisationMode);

        device.expect("S?\r").answer("OK01\r");
        pump->runInitialisation();
        EXPECT_TRUE(device.waitForScript(5000));
        EXPECT_EQ(0, pump->initialisationMode);
        EXPECT_EQ(1, pump->reportResult(1));
        // The reported failure asks for a new initialisation, mode 2, only when INIT_ON_TIMEOUT is
        // left out. With NO the mode stays 0, and the device is not initialised again.
        EXPECT_EQ(*initOnTimeout ? 0 : 2, pump->initialisationMode);

        // The entry's completion is awaited before its port is closed and the tables are emptied;
        // the second round then defines NORTH anew.
        EXPECT_TRUE(pump->initialisationSequence->first->completionEvent.wait(5000));
        port->device.close();
        stopRequestQueue();
        flushRequestQueue();
        emptyStationTables();
        undefinedReferenceCount = 0;
    }
}

TEST_F(pollEntries, InitialisationPositionsAreUniqueAcrossThePort)
{
    jserialPort* port = gportTable.defineElement(gstr("NORTH"), undefinedReferenceCount);
    ASSERT_EQ(setter::complete, feed(*port, {{kwDEVICE_PATH, "\"" + device.devicePath() + "\""},
                                             {kwSETTINGS, "9600,8,NONE,1"},
                                             {kwLINE_TERM, "CR"},
                                             {kwDEVICE, "PUMP"},
                                             {kwINIT_SEQUENCE, ""},
                                             {kwPOLL, "PUMP, STATUS"},
                                             {kwPOLL, "PUMP, STATUS"},
                                             {kwEND, ""},
                                             {kwINIT_ON_TIMEOUT, "NO"},
                                             {kwEND, ""},
                                             {kwDEVICE, "TANK"},
                                             {kwINIT_SEQUENCE, ""},
                                             {kwPOLL, "TANK, STATUS"},
                                             {kwEND, ""},
                                             {kwEND, ""},
                                             {kwEND, ""}}));
    readDriver("PUMP");
    readDriver("TANK");
    ASSERT_EQ(1, port->prepare());
    // Each pair holds an entry's place in the first initialisation and in a re-initialisation, -1
    // where it takes no part. PUMP's two entries and TANK's one share a single count: 0, 1, 2.
    std::vector<std::pair<int32_t, int32_t>> positions;
    for (const char* name : {"PUMP", "TANK"})
        for (g2portRequest* r = port->devices.findElement(gstr(name))->initialisationSequence->first; r; r = r->next)
            positions.emplace_back(r->position[g2portRequest::firstInitialisation], r->position[g2portRequest::reinitialisation]);
    // PUMP does not re-initialise (INIT_ON_TIMEOUT NO): only TANK's entry counts there.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, -1}, {1, -1}, {2, 0}}), positions);
}

TEST_F(pollEntries, AScriptThatLeavesBeforeItsReplyIsHandedOnLeavesTheReplyWhole)
{
    jserialPort& port = makePort({{kwPOLL, "PUMP, STATUS"}});
    readDriver();
    recordingField field;
    gtextDevice* pump = port.devices.findElement(gstr("PUMP"));
    gdriverResponse* status = pump->responses.crossReferenceElement(gstr("STATUS"), undefinedReferenceCount);
    status->addListener(&field);
    ASSERT_EQ(1, port.prepare());
    ASSERT_EQ(1, port.device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
    ASSERT_TRUE(startRequestQueue());

    // The request-queue thread is busy elsewhere when the reply is queued.
    gevent gate{true, false};
    std::atomic<bool> entered{false};
    (new gateRequest(gate, entered))->queue(grequestWait::senderGoesOn);

    device.expect("S?\r").answer("OK42\r");
    gevent stop{true, false};
    // Both start as notEnabled, so finding aborted in each proves that the returned and the
    // recorded outcome were set.
    exchangeOutcome outcome = exchangeOutcome::notEnabled;
    exchangeOutcome recorded = exchangeOutcome::notEnabled;
    {
        // The caller's command and record are gone once it has left.
        auto command = std::make_unique<gdriverCommand>(0, status);
        auto info = std::make_unique<gcustomPollInfo>();
        std::thread caller([&] {
            const gstr bytes("S?\r");
            outcome = runTextCommandNow(port, pump, *command, *info, &bytes, &stop);
            recorded = info->outcome;
        });
        ASSERT_TRUE(device.waitForScript(5000));
        // statusHeld shows that the reply has come in and the port waits for it to be handed on,
        // which the blocked queue prevents. Stopping at this point, not earlier, puts the caller's
        // departure between reception and delivery.
        ASSERT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusHeld; }));
        stop.set();
        caller.join();
    }
    EXPECT_EQ(exchangeOutcome::aborted, outcome);
    EXPECT_EQ(exchangeOutcome::aborted, recorded);
    EXPECT_TRUE(field.heard().empty());

    gate.set();
    ASSERT_TRUE(waitUntil([&] { return !field.heard().empty(); })) << "the reply ran after its caller left";
    // The text is whole although command and info were destroyed at the end of the block, so the
    // queued reply must not depend on them.
    EXPECT_EQ("text OK42", field.heard().back());
}
