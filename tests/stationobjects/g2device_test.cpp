/*
 * Follows structured devices from their keyword block, through binding to a driver, to
 * initialisation against a simulated serial device. The first tests build devices directly in
 * memory; the fixture tests write a complete station file, read it, and look up the resulting port
 * and its devices D1, D2 and D3. Binding gives a device its own instances of the driver's commands
 * and data objects and copies of the driver's default lists. Initialisation needs the request
 * queue running and the port open. Station model, request queue, station path and registry are
 * shared state, so each fixture test tears them down in a fixed order.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/gregistryKey.h"
#include "base/grequest.h"
#include "base/gstationPath.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2commandRequest.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "drivers/jserialPortTable.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "stationobjects/g2command.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/g2serialObject.h"
#include "stationobjects/gdriver.h"
#include "support/deviceSimulator.h"
#include "support/keywordLines.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

namespace {

using line = std::pair<int32_t, const char*>;

// A driver whose commands each send their own name and expect "OK"; its default lists hold
// DF (first time, with a value), DR (re-initialisation) and DC (common). A reply is waited for
// a second: the simulator answers in far less on any machine, and the one command a test leaves
// unanswered costs that second.
std::string sequenceStation(const std::string& devicePath)
{
    // SEND transmits the value of TEXT followed by a carriage return, so command DF puts "DF\r" on
    // the line, which is the text the simulator is told to expect. The driver's DELAY and RETRIES
    // are there to be compared with the port's and the devices' own.
    std::string text = R"(G2DRIVER SEQ
    DELAY 0.05
    RETRIES 2
    CR_TEMPLATE SEND
        PARAMETER TEXT, STRING
        COMMAND_ELEMENT STRING
            TEMPLATE_PARAM TEXT
        END
        COMMAND_ELEMENT FIXED STRING
            STRING "\r"
        END
        RESPONSE_ELEMENT REGEXP
            PATTERN "OK"
        END
        BUFFER_SIZE 8
        DELAY 1
    END
)";
    // Names starting with D are used by the driver's default lists, those with O by the devices'
    // own. DF alone declares a parameter, so that a copied list entry can be seen to carry its
    // value.
    for (const char* name : {"DF", "DR", "DC", "OF", "OR", "OC"})
        text += std::string("    COMMAND ") + name + "\n        CR_TEMPLATE SEND\n        TEMPLATE_PARAM TEXT, STRING \"" + name +
                "\"\n" + (name == std::string("DF") ? "        PARAMETER P, DIGITAL\n" : "") + "    END\n";
    // The three devices differ in their lists: D1 has its own three besides the defaults, D2 turns
    // the defaults off and has just a re-initialisation list, D3 turns them off and has none. PUMP
    // is a plain text device on the same port, for comparing where the enabled state is stored.
    text += R"(    INIT_SEQUENCE FIRST TIME
        COMMAND DF
            PARAMETER P, DIGITAL 7
        END
    END
    INIT_SEQUENCE REINIT
        COMMAND DR
        END
    END
    INIT_SEQUENCE COMMON
        COMMAND DC
        END
    END
END
DRIVER PUMP
    COMMAND STATUS, "S?\r", STATUS
    RESPONSE STATUS, M
END
MASK M
    PATTERN "OK"
    TIMEOUT 1
    BUFFER_SIZE 8
END
PORT LINE
    DEVICE_PATH ")" +
            devicePath + R"("
    SETTINGS 9600,8,NONE,1
    LINE_TERM CR
    DELAY 0.01
    G2DEVICE D1
        DRIVER SEQ
        RETRIES 1
        INIT_SEQUENCE FIRST TIME
            COMMAND D1, SEQ, OF
            END
        END
        INIT_SEQUENCE REINIT
            COMMAND D1, SEQ, OR
            END
        END
        INIT_SEQUENCE COMMON
            COMMAND D1, SEQ, OC
            END
        END
    END
    G2DEVICE D2
        DRIVER SEQ
        DEFAULT_INIT NO
        INIT_SEQUENCE REINIT
            COMMAND D2, SEQ, OR
            END
        END
    END
    G2DEVICE D3
        DRIVER SEQ
        DEFAULT_INIT NO
    END
    DEVICE PUMP
    END
END
)";
    return text;
}

class structuredDevices : public ::testing::Test {
protected:
    // The order matters: the queue is stopped and emptied before the model goes, because requests
    // point to command instances that belong to the devices. The registry is closed last.
    void TearDown() override
    {
        stopRequestQueue();
        flushRequestQueue();
        destroyStationModel();
        undefinedReferenceCount = 0;
        gstationPath::set(gstr());
        registryClose();
    }
    // Writes the station with the simulator's port path in it, reads it and collects the devices
    // in the order D1, D2, D3. It appends to the vector, so a test that reads a second time must
    // clear it first.
    void read()
    {
        const std::string path = journal.folder().write("Nord.stn", sequenceStation(device.devicePath()));
        // Set before reading; the file name Nord.stn later appears in the registry keys that hold
        // the enabled state.
        gstationPath::set(gstr(path.c_str()));
        ASSERT_EQ(stationResult::opened, readStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
        port = gportTable.findElement(gstr("LINE"));
        ASSERT_NE(nullptr, port);
        for (const char* name : {"D1", "D2", "D3"})
            devices.push_back(port->structuredDevices.findElement(gstr(name)));
    }
    // Walks the linked list from its first request, so the order of the result is the order in the
    // list. An entry's text includes its parameter values, as in "DF (P = 7)".
    static std::vector<std::string> names(const gcommandList& list)
    {
        std::vector<std::string> out;
        for (g2portRequest* r = list.first; r; r = r->next)
            out.push_back(cp1252ToUtf8(r->commandName().c_str()));
        return out;
    }

    // Members are destroyed in reverse order, so the isolated environment outlives the journal and
    // the simulator declared after it.
    isolatedEnvironment env;
    testJournal journal;
    deviceSimulator device;
    jserialPort* port = nullptr;
    // Plain pointers into the station model; they are void once destroyStationModel has run.
    std::vector<g2device*> devices;
};

} // namespace

TEST(g2deviceBlock, KeywordAnswers)
{
    undefinedReferenceCount = 0;
    jserialPort port;
    // A and B go into the global driver table, where the DRIVER lines look them up. A declares X
    // as analog, which gives the PARAMETER rows something to agree or clash with.
    gdriver* a = g2driverTable.defineElement(gstr("A"), undefinedReferenceCount);
    ASSERT_EQ(setter::accepted, a->setAttribute(kwPARAMETER, gstr("X, ANALOG")));
    gdriver* b = g2driverTable.defineElement(gstr("B"), undefinedReferenceCount);
    // A row may need several lines to reach the state under test. In the last row the first END
    // closes the COMMAND and the second closes the list, so the repeated INIT_SEQUENCE reaches the
    // device itself.
    struct row {
        const char* name;
        std::initializer_list<line> lines; // the answer to the last one counts
        int result;
        gdriver* boundBefore; // a COMMAND of the polling sequence gave the device this driver
    } rows[] = {
        {"complete",
         {{kwDRIVER, "A"}, {kwPARAMETER, "X, ANALOG 1.5"}, {kwRETRIES, "2"}, {kwDEFAULT_INIT, "NO"}, {kwEND, ""}},
         setter::complete,
         nullptr},
        {"no DRIVER", {{kwRETRIES, "2"}, {kwEND, ""}}, setter::incomplete, nullptr},
        {"a PARAMETER of another type than the driver's",
         {{kwDRIVER, "A"}, {kwPARAMETER, "X, DIGITAL 5"}, {kwEND, ""}},
         setter::incomplete,
         nullptr},
        {"DRIVER of two names", {{kwDRIVER, "A, B"}}, setter::badValue, nullptr},
        {"DRIVER twice", {{kwDRIVER, "A"}, {kwDRIVER, "A"}}, setter::givenTwice, nullptr},
        {"DRIVER the device's own", {{kwDRIVER, "A"}, {kwEND, ""}}, setter::complete, a},
        {"DRIVER other than a COMMAND's", {{kwDRIVER, "A"}}, setter::badValue, b},
        {"RETRIES 0", {{kwRETRIES, "0"}}, setter::badValue, nullptr},
        {"RETRIES twice", {{kwRETRIES, "2"}, {kwRETRIES, "3"}}, setter::givenTwice, nullptr},
        {"DEFAULT_INIT of another word", {{kwDEFAULT_INIT, "MAYBE"}}, setter::badValue, nullptr},
        {"DEFAULT_INIT twice", {{kwDEFAULT_INIT, "YES"}, {kwDEFAULT_INIT, "NO"}}, setter::givenTwice, nullptr},
        {"PARAMETER twice", {{kwPARAMETER, "X, ANALOG 1"}, {kwPARAMETER, "X, ANALOG 2"}}, setter::givenTwice, nullptr},
        {"PARAMETER without a name", {{kwPARAMETER, ", DIGITAL 4"}}, setter::badValue, nullptr},
        {"INIT_SEQUENCE of another word", {{kwINIT_SEQUENCE, "SOME"}}, setter::badValue, nullptr},
        {"INIT_SEQUENCE with more", {{kwINIT_SEQUENCE, "COMMON, REINIT"}}, setter::badValue, nullptr},
        {"an empty list", {{kwINIT_SEQUENCE, "REINIT"}, {kwEND, ""}}, setter::incomplete, nullptr},
        {"a list given twice",
         {{kwDRIVER, "A"},
          {kwINIT_SEQUENCE, "COMMON"},
          {kwCOMMAND, "D, A, C"},
          {kwEND, ""},
          {kwEND, ""},
          {kwINIT_SEQUENCE, "COMMON"}},
         setter::givenTwice,
         nullptr},
    };
    for (const row& r : rows) {
        // A new device per row keeps an earlier row's fields from answering givenTwice.
        g2device d;
        d.port = &port;
        // A device may already have a driver before its DRIVER line. The line then has to name
        // that same driver: A after A completes, A after B is a bad value.
        d.driver = r.boundBefore;
        EXPECT_EQ(r.result, feed(d, r.lines)) << r.name;
    }
    g2device defaults;
    ASSERT_EQ(setter::complete, feed(defaults, {{kwDRIVER, "B"}, {kwEND, ""}}));
    EXPECT_EQ(g2device::defaultInitMode::driverListsRun, defaults.defaultInit) << "the driver's lists are used";
    // Removes A and B from the global tables, which would otherwise carry them into later tests.
    emptyStationTables();
    undefinedReferenceCount = 0;
}

TEST(g2deviceBlock, BindingMakesAnInstancePerCommandAndStartsEveryDataObject)
{
    undefinedReferenceCount = 0;
    gdriver driver;
    g2device device;
    device.driver = &driver;
    // The driver exists as an object but its defined flag is not set, so binding reports 0. The
    // same call gives 1 further down, once the flag is set.
    EXPECT_EQ(0, device.bindDriver()) << "a driver never defined";

    // The template T is named and never defined; the commands still complete, and binding works
    // with them.
    ASSERT_EQ(
        setter::accepted,
        feed(driver,
             {{kwCOMMAND, "READ"}, {kwCR_TEMPLATE, "T"}, {kwEND, ""}, {kwCOMMAND, "WRITE"}, {kwCR_TEMPLATE, "T"}, {kwEND, ""}}));
    // The data objects are put together by hand instead of from lines, with neither of them given
    // a parameter.
    for (const char* name : {"LEVEL", "STATE"}) {
        g2serialObject* o = driver.dataObjects.defineElement(gstr(name), undefinedReferenceCount);
        o->parseType("DIGITAL");
        o->setOwner(&driver);
        o->setDefaults();
    }
    // Stands in for the driver's END line, which this test does not send.
    driver.defined = 1;
    ASSERT_EQ(1, device.bindDriver());
    for (const char* name : {"READ", "WRITE"}) {
        g2deviceCommand* c = device.commands.findElement(gstr(name));
        ASSERT_NE(nullptr, c) << name;
        // The instance refers to the driver's definition instead of copying it, while its device
        // pointer ties it to this one device.
        EXPECT_EQ(driver.commands.findElement(gstr(name)), c->definition) << name;
        EXPECT_EQ(&device, c->device) << name;
    }
    for (const char* name : {"LEVEL", "STATE"}) {
        g2deviceDataObject* o = device.dataObjects.findElement(gstr(name));
        ASSERT_NE(nullptr, o) << name;
        EXPECT_EQ(driver.dataObjects.findElement(gstr(name)), o->definition) << name;
        EXPECT_EQ(1, o->observersEnabled) << name << ": started";
        // Without parameters there is one combination of values, hence a single leaf.
        EXPECT_EQ(1, o->leafCount()) << name;
    }
    // Exactly READ and WRITE, so binding added no further entry.
    EXPECT_EQ(2, device.commands.countEntries());
    undefinedReferenceCount = 0;
}

TEST_F(structuredDevices, TheDriversListsAreCopiedAheadOfTheDevicesOwnUnlessDefaultInitNo)
{
    read();
    g2device& d1 = *devices[0];
    g2device& d2 = *devices[1];
    g2device& d3 = *devices[2];
    EXPECT_EQ(std::vector<std::string>{"DF (P = 7)"}, names(d1.driverFirstTime));
    EXPECT_EQ(std::vector<std::string>{"DR"}, names(d1.driverReinit));
    EXPECT_EQ(std::vector<std::string>{"DC"}, names(d1.driverCommon));
    // Comparing with the device's own table shows that the copied request no longer refers to
    // anything shared by the devices of this driver.
    EXPECT_EQ(d1.commands.findElement(gstr("DF")), static_cast<g2commandRequest*>(d1.driverFirstTime.first)->target)
        << "the copy runs the device's own instance";
    EXPECT_EQ(std::vector<std::string>{"OR"}, names(d2.reinit));
    for (g2device* d : {&d2, &d3})
        for (gcommandList* l : {&d->driverFirstTime, &d->driverReinit, &d->driverCommon})
            EXPECT_EQ(nullptr, l->first) << d->name.c_str();

    // Due at the start only with a first-time or common list; able to re-initialise only with a
    // re-initialisation or common list.
    EXPECT_EQ(1, d1.initialisationMode);
    // D2 has just a re-initialisation list, which is nothing to run at the start, yet enough for a
    // later request.
    EXPECT_EQ(0, d2.initialisationMode);
    EXPECT_TRUE(d2.canReinitialise());
    EXPECT_EQ(0, d3.initialisationMode);
    EXPECT_FALSE(d3.canReinitialise());
    // With no list to run the request is dropped; otherwise D3 would stay due for an
    // initialisation that cannot do anything.
    d3.requestReinitialisation();
    EXPECT_EQ(0, d3.initialisationMode);

    // D1 gives RETRIES 1 itself, which overrides the driver's 2.
    EXPECT_EQ(1, d1.retries);
    EXPECT_EQ(2, d2.retries) << "the driver's count";
    // 0.05 s is 50 ms against the port's own 0.01 s, or 10 ms; the longer of the two is kept.
    EXPECT_EQ(50, port->delay) << "the driver's DELAY, longer than the port's";

    // Positions are unique across the port: first-time and re-initialisation counted apart.
    std::vector<std::pair<int32_t, int32_t>> positions;
    for (g2device* d : {&d1, &d2})
        for (gcommandList* l : {&d->driverFirstTime, &d->driverReinit, &d->driverCommon, &d->firstTime, &d->reinit, &d->common})
            for (g2portRequest* r = l->first; r; r = r->next)
                positions.emplace_back(r->position[g2portRequest::firstInitialisation],
                                       r->position[g2portRequest::reinitialisation]);
    // Each pair holds the first-time and the re-initialisation position, with -1 for a run the
    // entry is not part of. For D1: DF 0/-1, DR -1/0, DC 1/1, OF 2/-1, OR -1/2, OC 3/3. The common
    // entries count in both runs, and D2's OR continues the port's numbering with 4.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, -1}, {-1, 0}, {1, 1}, {2, -1}, {-1, 2}, {3, 3}, {-1, 4}}), positions);
}

TEST_F(structuredDevices, AnInitialisationRunsItsListsInOrderAndStartsAgainAfterAFailure)
{
    read();
    g2device& d1 = *devices[0];
    // This test does not start the stations's polling; it opens the port itself, since
    // runInitialisation needs a line to send on.
    ASSERT_EQ(1, port->device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
    ASSERT_TRUE(startRequestQueue());
    // OF goes unanswered the first time.
    for (const char* name : {"DF", "DC"})
        device.expect(std::string(name) + "\r").answer("OK");
    // Expected without an answer. D1 has RETRIES 1, so OF is sent once, waits out its second and
    // fails; the run ends there without sending OC.
    device.expect("OF\r");
    for (const char* name : {"DF", "DC", "OF", "OC"})
        device.expect(std::string(name) + "\r").answer("OK");
    // Gets as far as OF. The next call begins again at DF instead of resuming at the failed
    // command, which is why the script lists all four names a second time.
    d1.runInitialisation();
    EXPECT_EQ(1, d1.initialisationMode) << "still due";
    d1.runInitialisation();
    EXPECT_TRUE(device.waitForScript(5000)) << testing::PrintToString(device.faults());
    // The mode returns to 0 only after a run in which the whole script was answered.
    EXPECT_EQ(0, d1.initialisationMode);

    for (const char* name : {"DR", "DC", "OR", "OC"})
        device.expect(std::string(name) + "\r").answer("OK");
    // The expected order is DR, DC, OR, OC: the driver's lists come before the device's own, and
    // within each pair the common list comes last.
    d1.requestReinitialisation();
    EXPECT_EQ(2, d1.initialisationMode);
    d1.runInitialisation();
    EXPECT_TRUE(device.waitForScript(5000)) << testing::PrintToString(device.faults());
    EXPECT_EQ(0, d1.initialisationMode);

    d1.enabled = 0;
    d1.requestReinitialisation();
    // Empties the record of earlier traffic, so that the check below speaks for this run alone.
    device.clearReceived();
    d1.runInitialisation();
    // The request is remembered although nothing is sent, so the mode stays 2.
    EXPECT_EQ(2, d1.initialisationMode) << "a disabled device waits";
    EXPECT_TRUE(device.received().empty());
}

TEST_F(structuredDevices, TheEnabledStateIsKeptUnderDevicesAndSurvivesARestart)
{
    read();
    ASSERT_TRUE(startRequestQueue());
    g2device& d1 = *devices[0];
    d1.setEnabled(0, 1);
    port->devices.findElement(gstr("PUMP"))->setEnabled(0, 1);
    // The fallback 7 differs from both states, so a 0 here must come from a stored value.
    EXPECT_EQ(0, gregistryKey(gstr("Devices\\Nord.stn\\LINE")).readInt(gstr("D1"), 7));
    EXPECT_EQ(0, gregistryKey(gstr("Drivers\\Nord.stn\\LINE")).readInt(gstr("PUMP"), 7));
    // The two kinds of device use separate keys, and neither may leave a value under the other's.
    EXPECT_EQ(0, gregistryKey(gstr("Drivers\\Nord.stn\\LINE")).valueExists(gstr("D1")));
    EXPECT_EQ(0, gregistryKey(gstr("Devices\\Nord.stn\\LINE")).valueExists(gstr("PUMP")));

    // The station is read again: the device takes its stored flag before any poll.
    stopRequestQueue();
    flushRequestQueue();
    destroyStationModel();
    // The old pointers went with the model, and read() appends; without this, devices[0] would
    // still be the destroyed D1.
    devices.clear();
    read();
    ASSERT_TRUE(startRequestQueue());
    EXPECT_TRUE(initialiseAllDevices());
    EXPECT_EQ(0, devices[0]->enabled);
    // D2 was never switched off, so no stored flag touches it.
    EXPECT_EQ(1, devices[1]->enabled);
    EXPECT_EQ(0, port->devices.findElement(gstr("PUMP"))->enabled) << "text devices too";
    devices[0]->setEnabled(1, 1);
    // Enabled is the default and is expressed by the absence of the value, so enabling deletes it
    // instead of writing 1.
    EXPECT_EQ(0, gregistryKey(gstr("Devices\\Nord.stn\\LINE")).valueExists(gstr("D1"))) << "enabling restores the default";
    // The journal must hold a line for the switching-off; its position among the lines does not
    // matter.
    bool journaled = false;
    for (const std::string& l : journal.lines())
        journaled |= l.find(" - Contrôle de D1 désactivé") != std::string::npos;
    EXPECT_TRUE(journaled);
}
