#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "definition/gstationDatabase.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gmessageField.h"

namespace {

struct line {
    int32_t token;
    const char* value;
};

void define(gparseObject& o, std::initializer_list<line> lines)
{
    for (const line& l : lines)
        ASSERT_GE(setter::complete, o.parseAttribute(l.token, gstr(l.value))) << l.value;
}

class recordingField : public gmessageField {
public:
    std::vector<std::string> heard;
    void process(const gstr& text) override { heard.push_back("text " + std::string(text.c_str())); }
    void setResponseActivity(int32_t flag) override { heard.push_back("stale " + std::to_string(flag)); }
    void valueFailure() override { heard.push_back("failure"); }
};

// A port NORTH with the device PUMP, whose DRIVER block is read into the driver table.
class textDevice : public ::testing::Test {
protected:
    jserialPort* port = nullptr;
    gtextDevice* pump = nullptr;

    void SetUp() override
    {
        port = gportTable.defineElement(gstr("NORTH"), undefinedReferenceCount);
        define(*port, {{kwDEVICE, "PUMP"}, {kwEND, ""}});
        pump = port->devices.findElement(gstr("PUMP"));
    }
    void TearDown() override
    {
        emptyStationTables();
        undefinedReferenceCount = 0;
    }
    void readDriver(std::initializer_list<line> lines)
    {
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

TEST_F(textDevice, BindingMakesCommandsAndResponsesAndDefinesWhatTheFileNamed)
{
    // A field of the station named the response before the driver was read.
    recordingField statusField, idleField;
    pump->responses.crossReferenceElement(gstr("STATUS"), undefinedReferenceCount)->addListener(&statusField);
    pump->responses.crossReferenceElement(gstr("IDLE"), undefinedReferenceCount)->addListener(&idleField);
    readDriver({{kwCOMMAND, "STATUS, \"S?\\r\", STATUS"},
                {kwRESPONSE, "STATUS, STMASK"},
                {kwRESPONSE, "IDLE, STMASK"},
                {kwREPLY, "ACK, \"\\x06\""},
                {kwMESSAGE, "ALARM, ALMASK, ACK"},
                {kwEND, ""}});
    readMask("STMASK", {{kwPATTERN, "OK"}, {kwTIMEOUT, "1"}, {kwBUFFER_SIZE, "16"}, {kwEND, ""}});
    readMask("ALMASK", {{kwPATTERN, "AL"}, {kwTIMEOUT, "0.2"}, {kwBUFFER_SIZE, "80"}, {kwEND, ""}});
    ASSERT_EQ(2, undefinedReferenceCount);

    ASSERT_EQ(1, port->prepare());
    EXPECT_EQ(0, undefinedReferenceCount);
    gdriverCommand* status = pump->commands.findElement(gstr("STATUS"));
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(2, status->kind);
    EXPECT_EQ(pump, status->owner);
    ASSERT_EQ(1u, status->parts.size());
    EXPECT_EQ(gstr("S?\r"), status->parts[0]);
    gdriverResponse* response = pump->responses.findElement(gstr("STATUS"));
    EXPECT_EQ(response, status->response);
    EXPECT_EQ(1, response->enabledCommands);
    EXPECT_TRUE(response->isLive());
    gdriverResponse* alarm = pump->responses.findElement(gstr("ALARM"));
    EXPECT_EQ(gdriverResponse::message, alarm->kind);
    EXPECT_EQ(pump->commands.findElement(gstr("ACK")), alarm->reply);
    EXPECT_EQ(maskTable.findElement(gstr("ALMASK")), alarm->mask);
    EXPECT_EQ(port, alarm->port);
    EXPECT_EQ(80, port->receiveBufferSize);
    EXPECT_EQ(200, port->messageByteTimeout);
    // No command feeds IDLE: its fields learn at once that it stays stale.
    EXPECT_EQ(std::vector<std::string>{"stale 1"}, idleField.heard);
    EXPECT_TRUE(statusField.heard.empty());

    status->setEnabled(0);
    EXPECT_EQ(std::vector<std::string>{"stale 1"}, statusField.heard);
    status->setEnabled(1);
    EXPECT_EQ((std::vector<std::string>{"stale 1", "stale 0"}), statusField.heard);
}

TEST_F(textDevice, BindingRefusesAnUndefinedDriverAndKindClashes)
{
    EXPECT_EQ(0, port->prepare());  // the DRIVER block was never read

    // The station file used REPLY as the kind that the driver makes a COMMAND.
    pump->commands.crossReferenceElement(gstr("GO"), undefinedReferenceCount)->kind = 1;
    readDriver({{kwCOMMAND, "GO, \"G\""}, {kwEND, ""}});
    EXPECT_EQ(0, pump->bindDriver());

    gtextDevice other;
    other.driver = driverTable.findElement(gstr("PUMP"));
    other.responses.crossReferenceElement(gstr("M"), undefinedReferenceCount)->kind = gdriverResponse::response;
    ASSERT_EQ(setter::accepted, other.driver->setAttribute(kwMESSAGE, gstr("M, ALMASK")));
    EXPECT_EQ(0, other.bindDriver());
}
