/*
 * Exercises text devices on a serial port from their keywords to their running state: binding to a
 * driver block, tolerating failed exchanges, and being enabled or disabled. The fixtures build
 * port NORTH with device PUMP by feeding token and value pairs to the parser, and tests add DRIVER
 * and MASK blocks before binding resolves the names. Results are read back from recording fields,
 * a recording journal, the registry and the played sounds. The station tables, the undefined
 * reference count, the registry and the clock are global, so whatever a test changes there must be
 * put back before the next one runs.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/gbyteStream.h"
#include "base/gdateTime.h"
#include "base/glinkCode.h"
#include "base/glinkConnection.h"
#include "base/gregistryKey.h"
#include "base/grequest.h"
#include "base/gstationPath.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "drivers/gportTable.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "drivers/jserialPortTable.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/textcodec.h"
#include "recordingField.h"
#include "registers/gsoundEvents.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gdriverDefinitionTable.h"
#include "stationobjects/gmaskTable.h"
#include "stationobjects/gmessageField.h"
#include "support/heldSettingsStore.h"
#include "support/recordingJournal.h"
#include "support/tempdir.h"

namespace {

// One line of a block as parseAttribute() takes it: the keyword's token and the text after it. The
// text is not owned, so it must outlive the parse; the tests pass string literals.
struct line {
    int32_t token;
    const char* value;
};

// Feeds the lines in order to one object, which passes them on to whatever nested block is open.
// An answer greater than setter::complete stops the feeding, but ASSERT_GE returns from this
// helper alone, so the calling test carries on after the recorded failure.
void define(gparseObject& o, std::initializer_list<line> lines)
{
    for (const line& l : lines)
        ASSERT_GE(setter::complete, o.parseAttribute(l.token, gstr(l.value))) << l.value;
}

// Notes the sound files played.
class soundNotes : public gsoundOutput {
public:
    // install() hands back the output it replaces, which the destructor reinstalls, so these
    // objects must be destroyed in the reverse order of their creation. The list of played files
    // is declared before previous and therefore already exists when this object becomes reachable.
    soundNotes() : previous(install(this)) {}
    ~soundNotes() override { install(previous); }
    bool playFile(const std::string& path) override
    {
        played.push_back(path);
        return true;
    }
    // Noted under a word of its own, so a bell rung in place of a sound file shows up as a
    // difference in the compared list.
    void ringBell() override { played.push_back("bell"); }
    void beep(uint32_t, uint32_t) override {}
    void pause(uint32_t) override {}
    std::vector<std::string> played;

private:
    gsoundOutput* previous;
};

// A port NORTH with the device PUMP, whose DRIVER block is read into the driver table.
class textDevice : public ::testing::Test {
protected:
    jserialPort* port = nullptr;
    gtextDevice* pump = nullptr;

    void SetUp() override
    {
        port = gportTable.defineElement(gstr("NORTH"), undefinedReferenceCount);
        // The END closes the DEVICE block, not the port's, so later tests can still add devices to
        // the same port.
        define(*port, {{kwDEVICE, "PUMP"}, {kwEND, ""}});
        pump = port->devices.findElement(gstr("PUMP"));
    }
    // Emptying the tables leaves port and pump dangling, so nothing may use them afterwards. The
    // count is reset because some tests refer to names they never define, such as mask M, and
    // another test compares the count exactly.
    void TearDown() override
    {
        emptyStationTables();
        undefinedReferenceCount = 0;
    }
    void readDriver(std::initializer_list<line> lines)
    {
        // The block carries the device's own name, which is how PUMP finds its driver. The DEVICE
        // line has already referred to that name, so this defines the entry the device points to.
        gdriverDefinition* d = driverTable.defineElement(gstr("PUMP"), undefinedReferenceCount);
        define(*d, lines);
    }
    void readMask(const char* name, std::initializer_list<line> lines)
    {
        gmaskDefinition* m = maskTable.defineElement(gstr(name), undefinedReferenceCount);
        define(*m, lines);
    }
};

} // namespace

// Follows one binding from names that are merely referred to up to live commands and responses,
// then checks that switching a command off and on reaches the fields of its response.
TEST_F(textDevice, BindingMakesCommandsAndResponsesAndDefinesWhatTheFileNamed)
{
    // A field of the station named the response before the driver was read.
    recordingField statusField, idleField;
    // Referring to a response creates its entry, so a listener can be attached before the driver
    // says what the response is. Binding must fill in this same entry, or the field would be left
    // listening to an orphan.
    pump->responses.crossReferenceElement(gstr("STATUS"), undefinedReferenceCount)->addListener(&statusField);
    pump->responses.crossReferenceElement(gstr("IDLE"), undefinedReferenceCount)->addListener(&idleField);
    // The backslashes are doubled so that the driver's parser receives the escape as text and
    // decodes it itself: S?\r arrives as four characters and is stored as three, the last a
    // carriage return.
    readDriver({{kwCOMMAND, "STATUS, \"S?\\r\", STATUS"},
                {kwRESPONSE, "STATUS, STMASK"},
                {kwRESPONSE, "IDLE, STMASK"},
                {kwREPLY, "ACK, \"\\x06\""},
                {kwMESSAGE, "ALARM, ALMASK, ACK"},
                {kwEND, ""}});
    readMask("STMASK", {{kwPATTERN, "OK"}, {kwTIMEOUT, "1"}, {kwBUFFER_SIZE, "16"}, {kwEND, ""}});
    readMask("ALMASK", {{kwPATTERN, "AL"}, {kwTIMEOUT, "0.2"}, {kwBUFFER_SIZE, "80"}, {kwEND, ""}});
    // STATUS and IDLE are still only referred to at this point. Preparing the port binds the
    // driver, which defines both and brings the count to 0.
    ASSERT_EQ(2, undefinedReferenceCount);

    ASSERT_EQ(1, port->prepare());
    EXPECT_EQ(0, undefinedReferenceCount);
    gdriverCommand* status = pump->commands.findElement(gstr("STATUS"));
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(gdriverCommandText::command, status->kind);
    EXPECT_EQ(pump, status->owner);
    ASSERT_EQ(1u, status->parts.size());
    EXPECT_EQ(gstr("S?\r"), status->parts[0]);
    gdriverResponse* response = pump->responses.findElement(gstr("STATUS"));
    EXPECT_EQ(response, status->response);
    // The count of enabled commands decides whether a response is live: STATUS has one command
    // feeding it, IDLE has none.
    EXPECT_EQ(1, response->enabledCommands);
    EXPECT_TRUE(response->isLive());
    gdriverResponse* alarm = pump->responses.findElement(gstr("ALARM"));
    EXPECT_EQ(gdriverResponse::message, alarm->kind);
    EXPECT_EQ(pump->commands.findElement(gstr("ACK")), alarm->reply);
    EXPECT_EQ(maskTable.findElement(gstr("ALMASK")), alarm->mask);
    EXPECT_EQ(port, alarm->port);
    // The port takes its receive settings from the masks: 80 is ALMASK's buffer size rather than
    // STMASK's 16, and its timeout of 0.2 becomes 200, where STMASK's 1 would have given 1000.
    EXPECT_EQ(80, port->snapshot().receiveBufferSize);
    EXPECT_EQ(200, port->snapshot().messageByteTimeout);
    // No command feeds IDLE: its fields learn at once that it stays stale.
    EXPECT_EQ(std::vector<std::string>{"stale 1"}, idleField.heard());
    EXPECT_TRUE(statusField.heard().empty());

    // STATUS is the response's one command, so disabling it takes the count from 1 to 0 and the
    // field hears that its value is stale. Enabling it brings the count back to 1 and lifts the
    // staleness.
    status->setEnabled(0);
    EXPECT_EQ(std::vector<std::string>{"stale 1"}, statusField.heard());
    status->setEnabled(1);
    EXPECT_EQ((std::vector<std::string>{"stale 1", "stale 0"}), statusField.heard());
}

// Binding answers 0 both when the driver was never defined and when a name already has a kind that
// the driver contradicts.
TEST_F(textDevice, BindingRefusesAnUndefinedDriverAndKindClashes)
{
    EXPECT_EQ(0, port->prepare()); // the DRIVER block was never read

    // The station file used REPLY as the kind that the driver makes a COMMAND.
    pump->commands.crossReferenceElement(gstr("GO"), undefinedReferenceCount)->kind = gdriverCommandText::reply;
    readDriver({{kwCOMMAND, "GO, \"G\""}, {kwEND, ""}});
    EXPECT_EQ(0, pump->bindDriver());

    // This device belongs to no port and gets its driver by hand. It has no GO of its own to
    // clash, so the refusal comes from M, referred to as a response while the driver makes it a
    // message.
    gtextDevice other;
    other.driver = driverTable.findElement(gstr("PUMP"));
    other.responses.crossReferenceElement(gstr("M"), undefinedReferenceCount)->kind = gdriverResponse::response;
    ASSERT_EQ(setter::accepted, other.driver->setAttribute(kwMESSAGE, gstr("M, ALMASK")));
    EXPECT_EQ(0, other.bindDriver());
}

// Runs the same refusals through a whole station file, where they must surface as the result of
// the read. No fixture is used, so the test clears the global state itself.
TEST(textDeviceStation, ADeviceThatCannotBindFailsTheReadWithIncompletePorts)
{
    const std::string ports = R"(PORT NORTH
    DEVICE_PATH "/dev/null"
    SETTINGS 9600,8,NONE,1
    LINE_TERM CR
    DEVICE PUMP
    END
    POLLING_SEQUENCE
        POLL PUMP, ACK
    END
END
)";
    const std::string driver = R"(DRIVER PUMP
    COMMAND STATUS, "S?\r", STATUS
    RESPONSE STATUS, M
    REPLY ACK, "\x06"
END
MASK M
    PATTERN "OK"
    TIMEOUT 1
    BUFFER_SIZE 8
END
)";
    // The second text puts the driver first, so PUMP is defined when the port is read; what fails
    // is POLL naming ACK, which the driver declares as a REPLY.
    struct row {
        const char* what;
        std::string text;
    } rows[] = {
        {"a DRIVER block never given", ports},
        {"a command polled that the driver makes a reply", driver + ports},
    };
    tempDir dir;
    for (const row& r : rows) {
        EXPECT_EQ(stationResult::incompletePorts, readStationFile(gstr(dir.write("station.stn", r.text).c_str())))
            << r.what << ", line " << lastStationReadFault().line << " " << lastStationReadFault().text.c_str();
        // The model is destroyed between the rows; otherwise the names left by one read would
        // still be in the tables when the next file is read.
        EXPECT_TRUE(destroyStationModel());
    }
    undefinedReferenceCount = 0;
}

// A device reports a failure only once its consecutive failures exceed its tolerance, and journal
// and sound follow the change of state, not each exchange.
TEST_F(textDevice, ToleranceDelaysTheFailureReportAndRecoveryFollows)
{
    isolatedEnvironment env;
    registryClose();
    // Each event's key is given the event's own name as its sound file, so the list of played
    // files tells which events sounded.
    for (int32_t event : {soundTimeout, soundTimeoutClear})
        gregistryKey::atPath(soundEventKeyPath(event), registryHive::user).writeString("", soundEventName(event));
    soundNotes sounds;
    recordingJournal journal;
    define(*port, {{kwDEVICE, "TANK"}, {kwTOLERANCE, "2"}, {kwEND, ""}, {kwDEVICE, "VALVE"}, {kwEND, ""}});
    gtextDevice* tank = port->devices.findElement(gstr("TANK"));
    gtextDevice* valve = port->devices.findElement(gstr("VALVE"));
    // The driver's title replaces the device name in the journal: the expected line says Vanne,
    // not VALVE.
    valve->driver->title = gstr("Vanne");
    EXPECT_EQ(0, valve->tolerance);

    // With a tolerance of 2, TANK's first two failures in a row return 0 and the third returns 1
    // and marks it failing. The success in the second step restarts the count; without that, the
    // fourth step would already be the third failure. VALVE has tolerance 0 and reports its first
    // failure.
    struct step {
        gtextDevice* device;
        int32_t failed;
        int reported;
        int failing;
    } steps[] = {
        {tank, 1, 0, 0}, {tank, 0, 1, 0}, // one tolerated failure, then a success: no journal line
        {tank, 1, 0, 0}, {tank, 1, 0, 0}, {tank, 1, 1, 1}, {tank, 1, 1, 1}, {tank, 0, 1, 0}, {valve, 1, 1, 1},
    };
    for (const step& s : steps) {
        EXPECT_EQ(s.reported, s.device->reportResult(s.failed));
        EXPECT_EQ(s.failing, s.device->isFailing());
    }
    std::vector<std::pair<std::string, int>> lines;
    for (const recordingJournal::entry& e : journal.snapshot())
        lines.emplace_back(cp1252ToUtf8(e.text), plogKindNumber(e.kind));
    // Eight steps give three lines: TANK's fourth failure in a row adds none, and neither does the
    // success that followed a single tolerated failure.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{
                  {"Défaut de communications avec TANK sur NORTH", 5},
                  {"Rétablissement des communications avec TANK sur NORTH", 6},
                  {"Défaut de communications avec Vanne sur NORTH", 5},
              }),
              lines);
    EXPECT_EQ((std::vector<std::string>{"MORVIK_Timeout", "MORVIK_TimeoutClear", "MORVIK_Timeout"}), sounds.played);
    registryClose();
}

TEST_F(textDevice, DeviceKeywords)
{
    // The lists may be kept as members because the braces initialise them in place, which keeps
    // their arrays alive as long as cases. Copying a row elsewhere would copy just the pointer to
    // its array.
    struct keywordCase {
        const char* name;
        std::initializer_list<line> lines;
        int expected;
    } cases[] = {
        {"tolerance", {{kwTOLERANCE, "3"}}, setter::accepted},
        {"negative tolerance", {{kwTOLERANCE, "-1"}}, setter::badValue},
        {"tolerance and more", {{kwTOLERANCE, "1, 2"}}, setter::badValue},
        {"tolerance twice", {{kwTOLERANCE, "1"}, {kwTOLERANCE, "1"}}, setter::givenTwice},
        {"init on timeout", {{kwINIT_ON_TIMEOUT, "NO"}}, setter::accepted},
        {"init on timeout word", {{kwINIT_ON_TIMEOUT, "MAYBE"}}, setter::badValue},
        {"init on timeout twice", {{kwINIT_ON_TIMEOUT, "NO"}, {kwINIT_ON_TIMEOUT, "YES"}}, setter::givenTwice},
        {"enable control", {{kwENABLE_CONTROL, ""}, {kwPROGRAM, "P"}, {kwARGUMENT, "N, 1"}, {kwEND, ""}}, setter::accepted},
        {"enable control without a program", {{kwENABLE_CONTROL, ""}, {kwEND, ""}}, setter::incomplete},
        {"enable control with a value", {{kwENABLE_CONTROL, "P"}}, setter::badValue},
        {"disable control twice",
         {{kwDISABLE_CONTROL, ""}, {kwPROGRAM, "P"}, {kwEND, ""}, {kwDISABLE_CONTROL, ""}},
         setter::givenTwice},
        {"message control twice",
         {{kwMESSAGE_CONTROL, ""}, {kwPROGRAM, "P"}, {kwEND, ""}, {kwMESSAGE_CONTROL, ""}},
         setter::givenTwice},
        {"message control with a value", {{kwMESSAGE_CONTROL, "P"}}, setter::badValue},
    };
    for (const keywordCase& c : cases) {
        gtextDevice d;
        int result = setter::accepted;
        // Each answer overwrites the one before, so the last line's answer is compared. The
        // control rows need this: a missing PROGRAM shows at the END that closes the block.
        for (const line& l : c.lines)
            result = d.parseAttribute(l.token, gstr(l.value));
        EXPECT_EQ(c.expected, result) << c.name;
    }
}

// Adds a private environment and a station path, since a device's enable state is stored under the
// station's file name. The environment is a member, so it exists before SetUp() and outlasts
// TearDown().
class enableState : public textDevice {
protected:
    isolatedEnvironment env;
    void SetUp() override
    {
        textDevice::SetUp();
        registryClose();
        // Just the last part of the path, Nord.stn, appears in the registry key that the tests
        // read back.
        gstationPath::set("/home/op/stations/Nord.stn");
    }
    void TearDown() override
    {
        gstationPath::set(gstr());
        registryClose();
        textDevice::TearDown();
    }
};

TEST_F(enableState, DisablingJournalsStoresAndTellsTheFields)
{
    recordingJournal journal;
    recordingField field;
    readDriver({{kwCOMMAND, "STATUS, \"S?\", STATUS"}, {kwRESPONSE, "STATUS, M"}, {kwEND, ""}});
    pump->responses.crossReferenceElement(gstr("STATUS"), undefinedReferenceCount)->addListener(&field);
    ASSERT_EQ(1, pump->bindDriver());

    pump->setEnabled(0, 1);
    // Repeating the same state must change nothing: one journal line and one call to the field are
    // expected for both calls together.
    pump->setEnabled(0, 1);
    EXPECT_EQ(0, loadStoredEnableState(gstr("NORTH"), gstr("PUMP")));
    // The default of 7 tells a stored 0 from a missing value.
    EXPECT_EQ(0, gregistryKey(gstr("Drivers\\Nord.stn\\NORTH")).readInt(gstr("PUMP"), 7));
    pump->setEnabled(1, 1);
    int32_t stored = 0;
    // Enabling removes the value instead of storing 1, so a device without a stored value counts
    // as enabled.
    EXPECT_FALSE(gregistryKey(gstr("Drivers\\Nord.stn\\NORTH")).queryInt(gstr("PUMP"), stored));
    // Disabled, its values are not current (unknown, as without a reply), not masked.
    EXPECT_EQ((std::vector<std::string>{"failure", "stale 0"}), field.heard());
    auto lines = journal.snapshot();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("Contrôle de PUMP sur NORTH désactivé", cp1252ToUtf8(lines[0].text));
    EXPECT_EQ("Contrôle de PUMP sur NORTH activé", cp1252ToUtf8(lines[1].text));
    EXPECT_EQ(plogKind::ordinary, lines[0].kind);
    EXPECT_TRUE(lines[0].forwarded && lines[1].forwarded) << "the consoles that follow the station journal them too";
}

namespace {
// A computer logging on: what it is sent, kept.
class loggingOnViewer : public gregisterLinkSession {
public:
    // Starts out logged on, so entries can be sent to it without a log-on exchange.
    loggingOnViewer() { state = loggedOn; }
    gbyteStream& stream() override { return out; }
    void closeSocket() override {}
    gmemoryStream out;
};
}

// The entry sent to a late viewer must carry the time of the disabling, not the time of sending. A
// manual clock puts an hour between the two.
TEST_F(enableState, AComputerLoggingOnLaterHearsWhenTheDeviceWasDisabled)
{
    recordingJournal journal;
    readDriver({{kwCOMMAND, "STATUS, \"S?\", STATUS"}, {kwRESPONSE, "STATUS, M"}, {kwEND, ""}});
    ASSERT_EQ(1, pump->bindDriver());
    gmanualClock clock;
    clock.wall = fileTimeFromUnix(1700000000, 0);
    gclock* previous = gclock::install(&clock);
    pump->setEnabled(0, 1);
    // Taken before the clock advances, so it is the moment at which setEnabled() ran.
    const gdateTime disabled = gdateTime::fromFileTimeOrNow(static_cast<uint64_t>(clock.now()));
    clock.advance(3600000);
    loggingOnViewer viewer;
    sendDisabledDeviceEntries(viewer);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // keep the global clock pointing at a destroyed local.
    gclock::install(previous);

    viewer.out.flush();
    gmemoryStream in;
    in.setBytes(viewer.out.bytes(), viewer.out.size());
    // The fields must be read in the order they were sent: the code, two bytes this test does not
    // compare, the time, then the text.
    ASSERT_EQ(linkCode::journalEntry, in.readByte());
    in.readByte();
    in.readByte();
    gdateTime time;
    time.readFrom(in);
    gstr text;
    text.readFrom(in, gbadData::throws);
    EXPECT_EQ("Contrôle de PUMP sur NORTH désactivé", cp1252ToUtf8(text.c_str()));
    EXPECT_TRUE(disabled == time) << "not the log-on's hour later";
}

namespace {
// The hook's lambda captures nothing, so it reaches the journal and hands back its count through
// these two variables.
recordingJournal* journalAtCommit = nullptr;
size_t linesAtCommit = 0;
}

TEST_F(enableState, TheChangeIsJournaledOnceStoredAndSaysWhenItCouldNotBe)
{
    recordingJournal journal;
    journalAtCommit = &journal;
    // A starting value that cannot be mistaken for the expected 0, so a hook that never ran fails
    // the test.
    linesAtCommit = 99;
    setRegistryWriteStepHook([](const char* step) {
        if (std::string(step) == "committed")
            linesAtCommit = journalAtCommit->size();
    });
    pump->setEnabled(0, 1);
    // The hook reads the journal through a pointer to a local, so it must be removed before the
    // test ends.
    setRegistryWriteStepHook(nullptr);
    EXPECT_EQ(0u, linesAtCommit) << "journaled before it was stored";
    EXPECT_EQ(1u, journal.size());

    {
        // While this object lives the settings store is held and the change cannot be saved. The
        // inner block releases it before the stored state is read back, which must still be the 0
        // of the first change.
        heldSettingsStore held;
        ASSERT_TRUE(held.holding());
        pump->setEnabled(1, 1);
    }
    EXPECT_EQ(1, pump->enabled) << "the operator's choice holds while the station is open";
    EXPECT_EQ(0, loadStoredEnableState(gstr("NORTH"), gstr("PUMP")));
    auto lines = journal.snapshot();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("Contrôle de PUMP sur NORTH activé ; ce réglage n'a pas pu être enregistré : il ne vaut que "
              "jusqu'à la fermeture de la station.",
              cp1252ToUtf8(lines[1].text));
}

TEST_F(enableState, StationOpenAppliesTheStoredFlagsBeforeAnyPolling)
{
    recordingJournal journal;
    define(*port, {{kwDEVICE, "TANK"}, {kwEND, ""}});
    // Stored directly, without setEnabled(), so the one journal line expected below comes from the
    // opening of the station. TANK has nothing stored and stays enabled.
    storeEnableState(0, gstr("NORTH"), gstr("PUMP"));
    ASSERT_TRUE(startRequestQueue());
    EXPECT_TRUE(initialiseAllDevices());
    // Applied by the time the open goes on to start the port threads.
    EXPECT_EQ(0, pump->enabled);
    EXPECT_EQ(1, port->devices.findElement(gstr("TANK"))->enabled);
    stopRequestQueue();
    auto lines = journal.snapshot();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("Contrôle de PUMP sur NORTH désactivé", cp1252ToUtf8(lines[0].text));
}

namespace {
// Disables a command on the request-queue thread.
class disableCommandRequest : public grequest {
public:
    // Keeps a reference, so the command must outlive the request. The test queues it with
    // senderWaits and goes on after it has run.
    explicit disableCommandRequest(gdriverCommand& command) : command(command) {}
    void execute() override { command.setEnabled(0); }

private:
    gdriverCommand& command;
};
} // namespace

// Removing a command from a response that counts none is an error raised on the queue's thread. It
// must fail that one request, be journaled, and leave the thread able to run the next.
TEST_F(textDevice, DisablingACommandOnAResponseThatCountsNoneIsJournaledAndTheQueueGoesOn)
{
    recordingJournal journal;
    readDriver({{kwCOMMAND, "STATUS, \"S?\", STATUS"}, {kwRESPONSE, "STATUS, M"}, {kwEND, ""}});
    ASSERT_EQ(1, pump->bindDriver());
    gdriverCommand* status = pump->commands.findElement(gstr("STATUS"));
    status->response->enabledCommands = 0; // a count that went wrong elsewhere
    ASSERT_TRUE(startRequestQueue());
    EXPECT_EQ(grequestResult::failed, (new disableCommandRequest(*status))->queue(grequestWait::senderWaits));
    // The failed request leaves the command enabled, so its flag does not claim a change the
    // response never took.
    EXPECT_EQ(1, status->enabled);
    EXPECT_EQ(grequestResult::ran, (new gdeviceEnableRequest(*pump, 0, 0))->queue(grequestWait::senderWaits));
    EXPECT_EQ(0, pump->enabled);
    stopRequestQueue();
    bool journaled = false;
    // Searched for among all lines, because disabling the device may add lines of its own.
    for (const recordingJournal::entry& e : journal.snapshot())
        journaled |= e.text.find("no enabled commands in gdriverResponse::removeCommand()") != std::string::npos;
    EXPECT_TRUE(journaled);
}
