#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationDatabase.h"
#include "definition/gstationFeatures.h"
#include "drivers/jserialPortTable.h"
#include "platform/clock.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gmessageField.h"
#include "capturedTexts.h"
#include "support/deviceSimulator.h"
#include "support/recordingPoster.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {
using lines = std::vector<std::pair<int32_t, std::string>>;

int feed(gparseObject& o, const lines& ls)
{
    int result = setter::accepted;
    for (const auto& l : ls)
        result = o.parseAttribute(l.first, gstr(l.second.c_str()));
    return result;
}

// Hears the message on the request-queue thread.
class messageField : public gmessageField {
public:
    void fieldFound(const char* bytes, int32_t n) override { add("text " + std::string(bytes, size_t(n))); }
    void setResponseActivity(int32_t) override {}
    void fieldMissing() override { add("failure"); }
    std::vector<std::string> heard()
    {
        std::lock_guard<std::mutex> g(lock);
        return entries;
    }

private:
    void add(const std::string& s)
    {
        std::lock_guard<std::mutex> g(lock);
        entries.push_back(s);
    }
    std::mutex lock;
    std::vector<std::string> entries;
};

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
    void start(bool withMessage = true)
    {
        port = gportTable.defineElement(gstr("P"), undefinedReferenceCount);
        ASSERT_EQ(setter::complete,
                  feed(*port, {{kwDEVICE_PATH, "\"" + device.devicePath() + "\""}, {kwSETTINGS, "9600,8,NONE,1"},
                               {kwLINE_TERM, "CR"}, {kwWAIT_FOR_DATA, "YES"}, {kwDELAY, "0.5"},
                               {kwDEVICE, "PUMP"}, {kwEND, ""}, {kwEND, ""}}));
        gdriverDefinition* d = driverTable.defineElement(gstr("PUMP"), undefinedReferenceCount);
        lines driverLines{{kwSUFFIX, "\"\\r\""}, {kwERROR_PATTERN, "\"ERR\""}, {kwREPLY, "ACK, \"OK\\r\""}};
        if (withMessage)
            driverLines.push_back({kwMESSAGE, "ALARM, AL, ACK"});
        else
            driverLines.push_back({kwRESPONSE, "ALARM, AL"});
        driverLines.push_back({kwEND, ""});
        ASSERT_EQ(setter::complete, feed(*d, driverLines));
        gmaskDefinition* m = maskTable.defineElement(gstr("AL"), undefinedReferenceCount);
        ASSERT_EQ(setter::complete, feed(*m, {{kwPREFIX, "\"<\""}, {kwPATTERN, "ALARM"}, {kwERROR_PATTERN, "FAIL"},
                                              {kwTIMEOUT, "0.2"}, {kwBUFFER_SIZE, "32"}, {kwEND, ""}}));
        ASSERT_EQ(setter::accepted, field.setAttribute(kwRESPONSE, gstr("P, PUMP, ALARM")));
        ASSERT_EQ(1, prepareAllPorts());
        ASSERT_EQ(0, undefinedReferenceCount);
        port->windowLink.bind(1, 2);
        port->capturing = 1;
        ASSERT_EQ(0, startPortThreads());
        ASSERT_TRUE(waitUntil([&] { return !port->idleEvent.wait(gtimeout(0)); }));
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
    messageField field;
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
    ASSERT_TRUE(waitUntil([&] { return port->pausedUntil == 500; }));
    EXPECT_EQ(jserialPort::statusSendDelay, port->status);
    EXPECT_EQ("", device.received());
    clock.advance(500);
    ASSERT_TRUE(device.waitForText("OK\r", 5000));
    ASSERT_TRUE(capturedCount(2));
    std::vector<std::string> entries = capturedTexts(poster);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Message « ALARM » reçu de PUMP|xx<ALARM\\r", entries[0]);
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
    ASSERT_TRUE(waitUntil([&] { return port->receiveLength == 2 && port->pausedUntil == 700; }));
    clock.advance(200);
    ASSERT_TRUE(capturedCount(1));
    EXPECT_EQ(std::vector<std::string>{"Message inconnu reçu|zz"}, capturedTexts(poster));
    EXPECT_EQ(2u, field.heard().size());
}

TEST_F(deviceMessages, EndlessNoiseIsCutToTheBufferAndDropped)
{
    start();
    std::string noise;
    for (int i = 0; i < 4000; ++i)
        noise += static_cast<char>('A' + i % 26);
    device.send(noise);
    ASSERT_TRUE(waitUntil([&] { return port->pausedUntil == 200 && port->receiveLength == 32; }));
    EXPECT_EQ(32u, port->receiveBuffer.size());
    // Each byte restarts the gap; a gap in the noise's arrival may end one unknown message early.
    // Whatever is shown, no more than the buffer's 32 newest bytes are kept, up to the last ones.
    const std::string label = "Message inconnu reçu|";
    const std::string tail = label + noise.substr(noise.size() - 32);
    std::vector<std::string> entries;
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(200);
        for (std::string& e : capturedTexts(poster))
            entries.push_back(std::move(e));
        return !entries.empty() && entries.back() == tail;
    }));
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
    EXPECT_EQ(0, port->receiveLength);
    EXPECT_EQ(-1, port->pausedUntil) << "no wait for the rest of a message";
}
