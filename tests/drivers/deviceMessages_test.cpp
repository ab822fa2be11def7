#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationFeatures.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "drivers/jserialPortTable.h"
#include "platform/clock.h"
#include "script/sclError.h"
#include "script/sclThreadTask.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gdriverDefinitionTable.h"
#include "stationobjects/gmaskTable.h"
#include "stationobjects/gmessageField.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "capturedTexts.h"
#include "recordingField.h"
#include "support/deviceSimulator.h"
#include "support/keywordLines.h"
#include "support/recordingPoster.h"
#include "support/scriptedAnswers.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {
// A WAIT_FOR_DATA port P with DELAY 0.5 and the device PUMP, whose driver announces the message
// ALARM ("<" prefix, driver suffix CR, reply ACK) unless told otherwise, on a manual clock.
class deviceMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = gclock::install(&clock);
        poster.addWindow(1);
        poster.addWindow(2);
        ASSERT_TRUE(startRequestQueue());
    }
    void TearDown() override
    {
        if (port)
            port->windowLink.unbind();
        EXPECT_TRUE(stopAllPorts(10000));
        stopRequestQueue();
        flushRequestQueue();
        emptyStationTables();
        clearStationFeatures();
        undefinedReferenceCount = 0;
        gclock::install(previous);
    }
    // portLines and deviceLines go into the PORT and DEVICE blocks.
    void start(bool withMessage = true, const keywordLines& portLines = {}, const keywordLines& deviceLines = {})
    {
        port = gportTable.defineElement(gstr("P"), undefinedReferenceCount);
        keywordLines block{{kwDEVICE_PATH, "\"" + device.devicePath() + "\""},
                           {kwSETTINGS, "9600,8,NONE,1"},
                           {kwLINE_TERM, "CR"},
                           {kwWAIT_FOR_DATA, "YES"},
                           {kwDELAY, "0.5"}};
        block.insert(block.end(), portLines.begin(), portLines.end());
        block.push_back({kwDEVICE, "PUMP"});
        block.insert(block.end(), deviceLines.begin(), deviceLines.end());
        block.push_back({kwEND, ""});
        block.push_back({kwEND, ""});
        ASSERT_EQ(setter::complete, feed(*port, block));
        gdriverDefinition* d = driverTable.defineElement(gstr("PUMP"), undefinedReferenceCount);
        keywordLines driverLines{{kwSUFFIX, "\"\\r\""}, {kwERROR_PATTERN, "\"ERR\""}, {kwREPLY, "ACK, \"OK\\r\""}};
        if (withMessage)
            driverLines.push_back({kwMESSAGE, "ALARM, AL, ACK"});
        else
            driverLines.push_back({kwRESPONSE, "ALARM, AL"});
        driverLines.push_back({kwEND, ""});
        ASSERT_EQ(setter::complete, feed(*d, driverLines));
        gmaskDefinition* m = maskTable.defineElement(gstr("AL"), undefinedReferenceCount);
        ASSERT_EQ(setter::complete, feed(*m, {{kwPREFIX, "\"<\""},
                                              {kwPATTERN, "ALARM"},
                                              {kwERROR_PATTERN, "FAIL"},
                                              {kwTIMEOUT, "0.2"},
                                              {kwBUFFER_SIZE, "32"},
                                              {kwEND, ""}}));
        ASSERT_EQ(setter::accepted, field.setAttribute(kwRESPONSE, gstr("P, PUMP, ALARM")));
        ASSERT_EQ(1, prepareAllPorts());
        ASSERT_EQ(0, undefinedReferenceCount);
        port->windowLink.bind(1, 2);
        port->capturing = 1;
        ASSERT_EQ(0, startPortThreads());
        ASSERT_TRUE(waitUntil([&] { return !port->snapshot().idle; }));
    }
    bool capturedCount(size_t n)
    {
        return waitUntil([&] { return poster.count(gwindowMessageLink::captureMessage) >= n; });
    }

    gmanualClock clock;
    gclock* previous = nullptr;
    testJournal journal;
    recordingPoster poster;
    deviceSimulator device;
    recordingField field{false};
    jserialPort* port = nullptr;
};
} // namespace

TEST_F(deviceMessages, AMessageIsCapturedDeliveredAndRepliedAfterThePortsDelay)
{
    start();
    device.send("xx<ALARM\r");
    ASSERT_TRUE(waitUntil([&] { return field.heard().size() == 1; }));
    EXPECT_EQ(std::vector<std::string>{"text ALARM"}, field.heard());

    // The reply waits for the port's DELAY.
    ASSERT_TRUE(waitUntil([&] { return port->snapshot().pausedUntil == 500; }));
    EXPECT_EQ(jserialPort::statusSendDelay, port->snapshot().status);
    EXPECT_EQ("", device.received());
    clock.advance(500);
    ASSERT_TRUE(device.waitForText("OK\r", 5000));
    ASSERT_TRUE(capturedCount(2));
    std::vector<std::string> entries = capturedTexts(poster);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Message «\u00a0ALARM\u00a0» reçu de PUMP|xx<ALARM\\r", entries[0]);
    EXPECT_EQ("Réplique envoyée|OK\\r", entries[1]);

    // An error pattern of the message's mask: the message's fields hear that no value came.
    device.send("FAIL");
    ASSERT_TRUE(waitUntil([&] { return field.heard().size() == 2; }));
    EXPECT_EQ("failure", field.heard().back());
    // The driver's error pattern: no message, so no arrival.
    device.send("ERR");
    ASSERT_TRUE(capturedCount(2));
    entries = capturedTexts(poster);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Message d'erreur reçu de PUMP|FAIL", entries[0]);
    EXPECT_EQ("Message d'erreur reçu de PUMP|ERR", entries[1]);

    // Bytes that match nothing are unknown once the byte time-out has passed.
    device.send("zz");
    ASSERT_TRUE(waitUntil([&] { return port->snapshot().receiveLength == 2 && port->snapshot().pausedUntil == 700; }));
    clock.advance(200);
    ASSERT_TRUE(capturedCount(1));
    EXPECT_EQ(std::vector<std::string>{"Message inconnu reçu|zz"}, capturedTexts(poster));
    EXPECT_EQ(2u, field.heard().size());
}

TEST_F(deviceMessages, EndlessNoiseIsCutToTheBufferAndDropped)
{
    start();
    // Capitals, then 32 bytes found nowhere else: a message that ends with the last of them
    // can only be the noise's end.
    std::string noise;
    for (int i = 0; i < 4000 - 32; ++i)
        noise += static_cast<char>('A' + i % 26);
    noise += "abcdefghijklmnopqrstuvwxyz012345";
    device.send(noise);
    ASSERT_TRUE(waitUntil([&] { return port->snapshot().pausedUntil == 200 && port->snapshot().receiveLength == 32; }));
    EXPECT_EQ(32u, size_t(port->snapshot().receiveCapacity));
    // Each byte restarts the gap; a gap in the noise's arrival (a busy machine delivers it in
    // pieces while the clock moves) may end an unknown message early, the last one included.
    // Whatever is shown, no more than the buffer's 32 newest bytes are kept, up to the last ones.
    const std::string label = "Message inconnu reçu|";
    const std::string tail = noise.substr(noise.size() - 32);
    std::vector<std::string> entries;
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(200);
        for (std::string& e : capturedTexts(poster))
            entries.push_back(std::move(e));
        return !entries.empty() && entries.back().ends_with('5');
    }));
    const std::string& last = entries.back();
    ASSERT_TRUE(last.starts_with(label)) << last;
    EXPECT_TRUE(tail.ends_with(last.substr(label.size()))) << last;
    for (const std::string& e : entries)
        EXPECT_GE(label.size() + 32, e.size()) << e;
    EXPECT_TRUE(field.heard().empty());
}

TEST_F(deviceMessages, APortWhereNoDeviceAnnouncedAMessageShowsBytesAsUnknownAtOnce)
{
    start(false);
    EXPECT_TRUE(port->receivers.empty());
    device.send("abc");
    ASSERT_TRUE(capturedCount(1));
    std::vector<std::string> entries = capturedTexts(poster);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(0u, entries[0].find("Message inconnu reçu|a")) << entries[0];
    EXPECT_EQ(0, port->snapshot().receiveLength);
    EXPECT_EQ(-1, port->snapshot().pausedUntil) << "no wait for the rest of a message";
}

namespace {
// The device's programs print what started them; the user's side answers every line.
class devicePrograms : public deviceMessages {
protected:
    void SetUp() override
    {
        deviceMessages::SetUp();
        sclThreadTask::resetBookkeeping();
    }
    void TearDown() override
    {
        sclThreadTask::endTasks();
        sclThreadTask::queryQuit(1);
        deviceMessages::TearDown();
    }
    void program(const char* name, const char* code)
    {
        gprogramDefinition* p = programTable.defineElement(gstr(name), undefinedReferenceCount);
        ASSERT_EQ(setter::complete, feed(*p, {{kwCODE, code}, {kwEND, ""}}));
    }
    // The lines printed by the programs that ran, once the next count of them have ended.
    std::vector<std::string> printed(size_t count)
    {
        EXPECT_TRUE(waitUntil([&] { return user.questions().size() >= count; }));
        EXPECT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)));
        std::vector<std::string> texts;
        for (const scriptedAnswers::question& q : user.questions())
            texts.push_back(q.text);
        return texts;
    }
    void expectQuiet()
    {
        EXPECT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)));
        EXPECT_TRUE(user.questions().empty());
    }
    scriptedAnswers user;
};
} // namespace

TEST_F(devicePrograms, MessagesStartTheDevicesProgramWithTheMessage)
{
    program("SHOW", "10 PRINT TRIGGER$; \"/\"; TRIGGERDRV$; \"/\"; TRIGGERMSG$");
    program("PORTSHOW", "10 PRINT \"port\"");
    start(true, {{kwMESSAGE_CONTROL, ""}, {kwPROGRAM, "PORTSHOW"}, {kwEND, ""}},
          {{kwMESSAGE_CONTROL, ""}, {kwPROGRAM, "SHOW"}, {kwEND, ""}});
    for (int i = 0; i < 3; ++i)
        user.answer(messageAnswer::ok);

    device.send("xx<ALARM\r");
    EXPECT_EQ(std::vector<std::string>{"P/PUMP/ALARM"}, printed(1));
    // The reply waits for the port's DELAY before the port listens again.
    ASSERT_TRUE(waitUntil([&] { return port->snapshot().pausedUntil == 500; }));
    clock.advance(500);
    ASSERT_TRUE(device.waitForText("OK\r", 5000));
    // An error message has the whole bytes and no message: TRIGGERMSG$ is empty.
    device.send("ERR");
    EXPECT_EQ((std::vector<std::string>{"P/PUMP/ALARM", "P/PUMP/"}), printed(2));
    // The mask's error pattern of a message is an error message too.
    device.send("FAIL");
    EXPECT_EQ((std::vector<std::string>{"P/PUMP/ALARM", "P/PUMP/", "P/PUMP/"}), printed(3));
    ASSERT_TRUE(waitUntil([&] { return field.heard().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"text ALARM", "failure"}), field.heard());
}

TEST_F(devicePrograms, ADeviceWithoutAProgramUsesItsPorts)
{
    program("PORTSHOW", "10 PRINT TRIGGERDRV$; \" \"; TRIGGERMSG$");
    start(true, {{kwMESSAGE_CONTROL, ""}, {kwPROGRAM, "PORTSHOW"}, {kwEND, ""}});
    user.answer(messageAnswer::ok);
    device.send("<ALARM\r");
    EXPECT_EQ(std::vector<std::string>{"PUMP ALARM"}, printed(1));
}

TEST_F(devicePrograms, WithoutAnyMessageProgramNothingStartsAndTheFieldsStillHear)
{
    program("UNUSED", "10 PRINT \"jamais\"");
    start();
    device.send("<ALARM\r");
    ASSERT_TRUE(waitUntil([&] { return field.heard().size() == 1; }));
    expectQuiet();
}

TEST_F(devicePrograms, EnablingAndDisablingStartTheirPrograms)
{
    program("ON", "10 PRINT \"on \"; TRIGGER$; \"/\"; TRIGGERDRV$");
    program("OFF", "10 PRINT \"off \"; TRIGGER$; \"/\"; TRIGGERDRV$");
    start(true, {},
          {{kwENABLE_CONTROL, ""}, {kwPROGRAM, "ON"}, {kwEND, ""}, {kwDISABLE_CONTROL, ""}, {kwPROGRAM, "OFF"}, {kwEND, ""}});
    gtextDevice* pump = port->devices.findElement(gstr("PUMP"));
    user.answer(messageAnswer::ok);
    user.answer(messageAnswer::ok);
    EXPECT_EQ(grequestResult::ran, (new gdeviceEnableRequest(*pump, 0, 0))->queue(grequestWait::senderWaits));
    EXPECT_EQ(std::vector<std::string>{"off P/PUMP"}, printed(1));
    // Unchanged: nothing runs.
    EXPECT_EQ(grequestResult::ran, (new gdeviceEnableRequest(*pump, 0, 0))->queue(grequestWait::senderWaits));
    EXPECT_EQ(grequestResult::ran, (new gdeviceEnableRequest(*pump, 1, 0))->queue(grequestWait::senderWaits));
    EXPECT_EQ((std::vector<std::string>{"off P/PUMP", "on P/PUMP"}), printed(2));

    // Once the tasks are being ended the switch still happens, without its program.
    sclThreadTask::endTasks();
    EXPECT_EQ(grequestResult::ran, (new gdeviceEnableRequest(*pump, 0, 0))->queue(grequestWait::senderWaits));
    EXPECT_EQ(0, pump->enabled);
    EXPECT_EQ(2u, printed(2).size());
}

TEST_F(devicePrograms, EnableProgramsHaveNoMessage)
{
    program("ON", "10 PRINT TRIGGERMSG$");
    start(true, {}, {{kwENABLE_CONTROL, ""}, {kwPROGRAM, "ON"}, {kwEND, ""}});
    gtextDevice* pump = port->devices.findElement(gstr("PUMP"));
    EXPECT_EQ(grequestResult::ran, (new gdeviceEnableRequest(*pump, 0, 0))->queue(grequestWait::senderWaits));
    user.answer(messageAnswer::ok);
    EXPECT_EQ(grequestResult::ran, (new gdeviceEnableRequest(*pump, 1, 0))->queue(grequestWait::senderWaits));
    // The refused function is the program's error, reported to the user.
    EXPECT_EQ(std::vector<std::string>{scriptErrorMessage(gstr("ON"), sclError::inappropriateFunction).c_str()}, printed(1));
}
