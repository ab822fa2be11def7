/*
 * Checks a serial port as its worker threads, its definition parser and its timing use it. A
 * device simulator stands at the far end of the line, so that blocking reads can be started,
 * aborted and held from another thread while snapshot() shows the port's state. Definition blocks
 * are fed keyword by keyword, and the result of the last line and the fields it left are compared.
 * Driver commands are followed through the enabled count of their response to the wake-up of the
 * port. Ports, drivers and counters live in global tables, which the portBlock fixture empties
 * after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/gexception.h"
#include "drivers/gdevice.h"
#include "drivers/gdriverCommand.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "drivers/jserialPortTable.h"
#include "platform/clock.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gdriverDefinitionTable.h"
#include "drivers/gdriverResponse.h"
#include "support/deviceSimulator.h"
#include "support/waitUntil.h"
#include "testPortRequest.h"

namespace {
// The receive step of a port worker: marks itself busy and blocks in a one-byte read.
class blockedReader {
public:
    explicit blockedReader(jserialPort& port) : port(port)
    {
        // Started in the constructor body, when port and got are already initialised. The lambda
        // keeps this, so the reader must stay where it is until the thread is joined.
        thread = std::thread([this] {
            unsigned char byte;
            got = this->port.listenForByte(byte);
        });
    }
    // Destroying a std::thread that is still joinable ends the program. Joining waits for the read
    // to return, so something must end the read first.
    ~blockedReader() { join(); }
    void join()
    {
        // Lets join() be called twice: by the test, to look at got, and again by the destructor.
        if (thread.joinable())
            thread.join();
    }
    // True once the read is blocking (the worker marked itself busy).
    bool blocking() { return !port.snapshot().idle; }

    jserialPort& port;
    // Starts at -1, which differs from both the 0 of a read without a byte and the 1 of a read
    // with one.
    std::atomic<int32_t> got{-1};
    std::thread thread;
};
}

TEST(jserialPort, AbortEndsABlockedReadAndReturnsOnceTheWorkerIsIdle)
{
    deviceSimulator device;
    for (int flag : {0, 1}) {
        jserialPort port;
        ASSERT_EQ(1, port.device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
        // Starts from no pending work, so that what moreWork holds afterwards was left by abort().
        port.clearMoreWork();
        blockedReader reader(port);
        // The abort has to meet a read in progress; without this wait it could come before the
        // worker has begun to read.
        ASSERT_TRUE(waitUntil([&] { return reader.blocking(); }));
        port.abort(flag);
        // Looked at without waiting, since abort() itself has to wait until the worker is idle.
        EXPECT_TRUE(port.snapshot().idle) << flag;
        reader.join();
        EXPECT_EQ(0, reader.got);
        // The wake-up is left pending for either flag, whereas moreWork takes the value of the
        // flag itself.
        EXPECT_TRUE(port.takeWakeUp());
        EXPECT_EQ(flag, port.snapshot().moreWork);
    }
}

TEST(jserialPort, HoldTakesAWorkerOutOfItsBlockingRead)
{
    deviceSimulator device;
    jserialPort port;
    ASSERT_EQ(1, port.device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    // Registered before the thread exists, so a hold taken at any later moment already counts this
    // worker. The worker signs off itself as its last act.
    gportHold::workerStarted(port);
    std::thread worker([&] {
        while (!stop) {
            // The worker stays here while the port is held. The counter is raised only afterwards,
            // so a worker kept at this point leaves reads unchanged.
            gportHold::checkPoint(port);
            ++reads;
            unsigned char byte;
            port.listenForByte(byte);
        }
        gportHold::workerEnded(port);
    });
    // reads alone is not enough: it becomes 1 before the read begins. The port must also be busy.
    ASSERT_TRUE(waitUntil([&] { return reads == 1 && !port.snapshot().idle; }));
    {
        gportHold hold;
        hold.objects.append(&port);
        ASSERT_TRUE(hold.hold());
        // hold() breaks the read, the worker goes round its loop and stops at the check point.
        // Only then may the test read from the device itself.
        ASSERT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusHeld; }));
        // The holder has the port alone: a byte that arrives meanwhile is the holder's to read.
        device.send("x");
        unsigned char byte = 0;
        EXPECT_EQ(1, port.device.readByte(byte, 10000));
        EXPECT_EQ('x', byte);
        // Still 1: the worker has not passed its check point a second time.
        EXPECT_EQ(1, reads);
    }
    // The hold was released at the end of its scope, and the port is ready again.
    EXPECT_EQ(jserialPort::statusReady, port.snapshot().status);
    // stop is set before the abort. The other way round, the worker could leave the read, find
    // stop still false and block in another one.
    stop = true;
    port.abort(0);
    worker.join();
}

TEST(gdriverCommand, EnablingCountsOnTheResponseAndWakesThePort)
{
    jserialPort port;
    gdevice owner;
    owner.port = &port;
    gdriverResponse response;
    response.kind = gdriverResponse::response;
    response.device = &owner;
    // The command starts enabled but its constructor does not count it, so the response is given
    // its 1 here.
    response.enabledCommands = 1;
    gdriverCommand command(42, &response);
    EXPECT_EQ(&owner, command.owner);
    EXPECT_EQ(42u, command.context);
    EXPECT_EQ(1, command.enabled);

    // Already enabled: neither counted nor woken.
    port.clearMoreWork();
    command.setEnabled(1);
    EXPECT_EQ(1, response.enabledCommands);
    EXPECT_FALSE(port.takeWakeUp());

    // Disabling takes the command off the count and leaves the port asleep; only the change from
    // disabled to enabled wakes it and sets moreWork.
    command.setEnabled(0);
    EXPECT_EQ(0, response.enabledCommands);
    EXPECT_FALSE(port.takeWakeUp());
    EXPECT_EQ(0, port.snapshot().moreWork);

    command.setEnabled(1);
    EXPECT_EQ(1, response.enabledCommands);
    EXPECT_TRUE(port.takeWakeUp());
    EXPECT_EQ(1, port.snapshot().moreWork);
}

TEST(gdriverCommand, DisablingOnAResponseThatCountsNoneThrowsAndStaysEnabled)
{
    gdriverResponse response;
    response.kind = gdriverResponse::response;
    // The command starts enabled while the response counts 0, so there is nothing to take off.
    gdriverCommand command(0, &response);
    try {
        command.setEnabled(0);
        // FAIL() returns from the test, so the expectations below run only after an exception.
        FAIL() << "no exception";
    } catch (const gtextException& e) {
        EXPECT_STREQ("no enabled commands in gdriverResponse::removeCommand()", e.what());
    }
    // The count is adjusted before the command changes its own state, so the exception leaves both
    // as they were.
    EXPECT_EQ(1, command.enabled);
    EXPECT_EQ(0, response.enabledCommands);

    // A command without a response has no owner and no count to keep, so switching it cannot throw
    // as above.
    gdriverCommand alone(0, nullptr);
    EXPECT_EQ(nullptr, alone.owner);
    alone.setEnabled(0);
    alone.setEnabled(1);
    EXPECT_EQ(1, alone.enabled);
}

namespace {
// One keyword with its value. Keywords that take none, such as kwEND, get an empty string.
struct line {
    int32_t token;
    const char* value;
};

// Feeds the lines of a PORT block and answers what the last one gave.
int feed(jserialPort& port, std::initializer_list<line> lines)
{
    // Only the last result survives. A refusal of an earlier line goes unnoticed, so a case must
    // put the line it is about at the end, and an empty list gives accepted.
    int result = setter::accepted;
    for (const line& l : lines)
        result = port.parseAttribute(l.token, gstr(l.value));
    return result;
}

// Station tables used by the block's references are emptied after each test.
class portBlock : public ::testing::Test {
protected:
    void TearDown() override
    {
        emptyStationTables();
        // References to drivers and ports not yet defined raise this global counter; the next test
        // expects to start from 0.
        undefinedReferenceCount = 0;
    }
};
}

TEST_F(portBlock, KeywordsTakeTheirValuesAndRefuseBadOnes)
{
    struct keywordCase {
        const char* name;
        // An initializer_list does not own its elements. They live as long as the array of cases
        // because each case is initialised in place with braces; a list copied out must not
        // outlive it.
        std::initializer_list<line> lines;
        int expected;
    };
    // Settings take exactly four items: three and five are both refused. A repeated keyword gives
    // givenTwice even when its second value is different and valid.
    const keywordCase cases[] = {
        {"settings", {{kwSETTINGS, "9600,8,NONE,1"}}, setter::accepted},
        {"unknown rate", {{kwSETTINGS, "14400,8,NONE,1"}}, setter::badValue},
        {"six data bits", {{kwSETTINGS, "9600,6,NONE,1"}}, setter::badValue},
        {"mark parity", {{kwSETTINGS, "9600,8,MARK,1"}}, setter::badValue},
        {"a fifth item", {{kwSETTINGS, "9600,8,NONE,1,0"}}, setter::badValue},
        {"three items", {{kwSETTINGS, "9600,8,NONE"}}, setter::badValue},
        {"settings twice", {{kwSETTINGS, "9600,8,NONE,1"}, {kwSETTINGS, "1200,7,ODD,2"}}, setter::givenTwice},
        {"path", {{kwDEVICE_PATH, "\"/dev/ttyS0\""}}, setter::accepted},
        {"empty path", {{kwDEVICE_PATH, "\"\""}}, setter::badValue},
        {"path and more", {{kwDEVICE_PATH, "/dev/ttyS0, x"}}, setter::badValue},
        {"path twice", {{kwDEVICE_PATH, "a"}, {kwDEVICE_PATH, "b"}}, setter::givenTwice},
        {"flow", {{kwFLOW_CONTROL, "XON/XOFF"}}, setter::accepted},
        {"flow word", {{kwFLOW_CONTROL, "EVEN"}}, setter::badValue},
        {"flow twice", {{kwFLOW_CONTROL, "RTS/CTS"}, {kwFLOW_CONTROL, "DTR/DSR"}}, setter::givenTwice},
        {"line term", {{kwLINE_TERM, "CR+LF"}}, setter::accepted},
        {"line term twice", {{kwLINE_TERM, "CR"}, {kwLINE_TERM, "LF"}}, setter::givenTwice},
        {"delay 0", {{kwDELAY, "0"}}, setter::accepted},
        {"delay twice", {{kwDELAY, "0"}, {kwDELAY, "1"}}, setter::givenTwice},
        {"delay and more", {{kwDELAY, "1,2"}}, setter::badValue},
        {"wait for data", {{kwWAIT_FOR_DATA, "MAYBE"}}, setter::badValue},
        {"message control value", {{kwMESSAGE_CONTROL, "x"}}, setter::badValue},
        {"port reference twice", {{kwPORT, "OTHER"}, {kwPORT, "THIRD"}}, setter::givenTwice},
    };
    for (const keywordCase& c : cases) {
        // A fresh port for each case, or a keyword of one case would count as repeated in the
        // next.
        jserialPort port;
        EXPECT_EQ(c.expected, feed(port, c.lines)) << c.name;
    }

    jserialPort port;
    // The assertion covers only the last line, the path. The other four are proved by the fields
    // below: blanks after commas are accepted, and a delay of 1.5 seconds is stored as 1500
    // milliseconds.
    ASSERT_EQ(setter::accepted, feed(port, {{kwSETTINGS, "19200, 7, EVEN, 2"},
                                            {kwFLOW_CONTROL, "DTR/DSR"},
                                            {kwLINE_TERM, "LF"},
                                            {kwDELAY, "1.5"},
                                            {kwDEVICE_PATH, "COM 7"}}));
    EXPECT_EQ(19200u, port.baudRate);
    EXPECT_EQ(7, port.dataBits);
    EXPECT_EQ(1, port.parity);
    EXPECT_EQ(2, port.stopBits);
    EXPECT_EQ(3, port.flowControl);
    EXPECT_EQ(jserialPort::lineTermLF, port.lineTerm);
    EXPECT_EQ(1500, port.delay);
    EXPECT_STREQ("COM 7", port.devicePath.c_str());
}

TEST_F(portBlock, EndChecksWhatAPortNeeds)
{
    // The three lines a port cannot do without; each of the first incomplete cases leaves out one
    // of them.
    const line path{kwDEVICE_PATH, "/dev/null"}, settings{kwSETTINGS, "9600,8,NONE,1"}, term{kwLINE_TERM, "CR"};
    struct endCase {
        const char* name;
        std::initializer_list<line> lines;
        int expected;
    };
    // Each kwEND closes the innermost open block. A control inside a device therefore takes three:
    // for the control, the device and the port. Only the last decides the result, and it also
    // looks into the port's devices.
    const endCase cases[] = {
        {"complete", {path, settings, term, {kwEND, ""}}, setter::complete},
        {"no path", {settings, term, {kwEND, ""}}, setter::incomplete},
        {"no settings", {path, term, {kwEND, ""}}, setter::incomplete},
        {"no line term", {path, settings, {kwEND, ""}}, setter::incomplete},
        {"message control without waiting for data",
         {path, settings, term, {kwMESSAGE_CONTROL, ""}, {kwPROGRAM, "P"}, {kwEND, ""}, {kwEND, ""}},
         setter::incomplete},
        {"a device's message control without waiting for data",
         {path,
          settings,
          term,
          {kwDEVICE, "D"},
          {kwMESSAGE_CONTROL, ""},
          {kwPROGRAM, "P"},
          {kwEND, ""},
          {kwEND, ""},
          {kwEND, ""}},
         setter::incomplete},
        {"a device's message control while waiting for data",
         {path,
          settings,
          term,
          {kwWAIT_FOR_DATA, "YES"},
          {kwDEVICE, "D"},
          {kwMESSAGE_CONTROL, ""},
          {kwPROGRAM, "P"},
          {kwEND, ""},
          {kwEND, ""},
          {kwEND, ""}},
         setter::complete},
        {"a device's enable control without waiting for data",
         {path, settings, term, {kwDEVICE, "D"}, {kwENABLE_CONTROL, ""}, {kwPROGRAM, "P"}, {kwEND, ""}, {kwEND, ""}, {kwEND, ""}},
         setter::complete},
    };
    for (const endCase& c : cases) {
        jserialPort port;
        EXPECT_EQ(c.expected, feed(port, c.lines)) << c.name;
    }

    jserialPort port;
    EXPECT_EQ(setter::complete, feed(port, {path, settings, term, {kwEND, ""}}));
    // What a port gets when these lines are absent: no delay and no waiting for data.
    EXPECT_EQ(0, port.delay);
    EXPECT_EQ(gyesNo::no, port.waitForDataMode);
    EXPECT_EQ(1, port.defined);

    // Waiting for data and polling exclude each other.
    jserialPort waiting;
    testPortRequest poll(waiting, "x");
    // The polling sequence is attached directly rather than parsed. The same lines without it
    // would be complete apart from the waiting for data.
    waiting.pollingSequence = &poll;
    EXPECT_EQ(setter::incomplete, feed(waiting, {path, settings, term, {kwWAIT_FOR_DATA, "YES"}, {kwEND, ""}}));
}

TEST_F(portBlock, DevicesAreDefinedOncePerPortAndReferToTheirDriver)
{
    // Defined through the global table, so that the PORT line below can find SOUTH by name.
    jserialPort* north = gportTable.defineElement(gstr("NORTH"), undefinedReferenceCount);
    jserialPort* south = gportTable.defineElement(gstr("SOUTH"), undefinedReferenceCount);
    EXPECT_EQ(setter::accepted,
              feed(*north, {{kwDEVICE, "PUMP"}, {kwEND, ""}, {kwG2DEVICE, "METER"}, {kwDRIVER, "COUNTER"}, {kwEND, ""}}));
    // Neither a repeated name nor an empty one adds a device, so the list below still holds two.
    EXPECT_EQ(setter::badValue, feed(*north, {{kwDEVICE, "PUMP"}}));
    EXPECT_EQ(setter::badValue, feed(*north, {{kwDEVICE, ""}}));
    EXPECT_EQ(setter::accepted, feed(*south, {{kwDEVICE, "PUMP"}, {kwEND, ""}}));

    gtextDevice* pump = north->devices.findElement(gstr("PUMP"));
    ASSERT_NE(nullptr, pump);
    EXPECT_NE(pump, south->devices.findElement(gstr("PUMP")));
    EXPECT_EQ(north, pump->port);
    EXPECT_EQ(1, pump->defined);
    // Both kinds of device share this list, in the order of their definition, while each kind has
    // its own table for lookup by name.
    ASSERT_EQ(2u, north->deviceList.size());
    EXPECT_EQ(pump, north->deviceList[0]);
    EXPECT_EQ(north->structuredDevices.findElement(gstr("METER")), north->deviceList[1]);

    // The driver of the device's name, defined later in the file, is the one it refers to.
    EXPECT_EQ(0, pump->driver->defined);
    EXPECT_EQ(pump->driver, driverTable.findElement(gstr("PUMP")));
    EXPECT_EQ(setter::accepted, feed(*north, {{kwPORT, "SOUTH"}}));
    EXPECT_EQ(south, north->portReference);
}

TEST_F(portBlock, DevicesAskedForByNameAndWhatTheirMessagesNeed)
{
    jserialPort port;
    // Asking for an unknown device creates it, tied to this port but not yet defined. Asking again
    // gives the same object.
    gtextDevice* pump = port.getDevice(gstr("PUMP"));
    EXPECT_EQ(&port, pump->port);
    EXPECT_EQ(0, pump->defined);
    EXPECT_EQ(pump, port.getDevice(gstr("PUMP")));
    EXPECT_EQ(&port, port.getG2Device(gstr("METER"))->port);

    // Each need keeps its own maximum: (50, 16) and then (20, 64) leave a timeout of 50 and a size
    // of 64, a pair that no single message asked for.
    port.noteMessageNeeds(50, 16);
    port.noteMessageNeeds(20, 64);
    EXPECT_EQ(50, port.snapshot().messageByteTimeout);
    EXPECT_EQ(64, port.snapshot().receiveBufferSize);
    port.waitForDataMode = gyesNo::yes;
    // The noted size becomes the receive capacity here, so the needs have to be known before the
    // port is prepared.
    ASSERT_EQ(1, port.prepare());
    EXPECT_EQ(64, port.snapshot().receiveCapacity);
}

TEST(jserialPort, LineTerminatorReplacesTheCarriageReturn)
{
    const std::pair<int32_t, const char*> cases[] = {
        {jserialPort::lineTermCR, "AB\r"},
        {jserialPort::lineTermLF, "AB\n"},
        {jserialPort::lineTermCRLF, "AB\r\n"},
    };
    for (const auto& c : cases) {
        jserialPort port;
        port.lineTerm = c.first;
        // The text ends in a carriage return whatever the port uses; applyLineTerm() changes it in
        // place, and for CR leaves it as it is.
        gstr text("AB\r");
        port.applyLineTerm(text);
        EXPECT_STREQ(c.second, text.c_str()) << c.first;
    }
}

TEST(jserialPort, SendTimesAndReplyDeadlinesRunOnTheClock)
{
    gmanualClock clock;
    // The clock is a local object installed globally, so the previous one is put back before the
    // test ends.
    gclock* previous = gclock::install(&clock);
    struct spacingCase {
        uint32_t now;
        int32_t delay;
        bool slow;
        int32_t ms;
        uint32_t expected;
    };
    // The wait is the greater of the port's delay and the time asked for: 20 and 5 give 1020. Slow
    // polling adds a floor of 10, so 5 gives 1010 but 30 stays 1030. For the wrap, 0xFFFFFFF0 is
    // 16 below the limit, so adding 20 gives 4.
    const spacingCase cases[] = {
        {1000, 20, false, 5, 1020}, {1000, 0, true, 5, 1010},       {1000, 0, true, 30, 1030},
        {1000, 0, false, 0, 1000},  {0xFFFFFFF0u, 20, false, 0, 4}, // the tick count wraps
    };
    for (const spacingCase& c : cases) {
        jserialPort port;
        clock.ticks = c.now;
        port.delay = c.delay;
        setSlowPolling(c.slow);
        EXPECT_EQ(c.expected, port.setNextSendTime(c.ms));
    }
    setSlowPolling(false);

    // After its deadline the reply reader takes nothing.
    deviceSimulator device;
    jserialPort port;
    ASSERT_EQ(1, port.device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
    device.send("x");
    unsigned char byte = 0;
    // Now equals the deadline, which already counts as past: the byte sent is not taken. It stays
    // there for the next read, whose deadline is 2000 ticks ahead.
    clock.ticks = 5000;
    port.setReplyDeadline(5000);
    EXPECT_EQ(0, port.readUntilDeadline(byte));
    port.setReplyDeadline(7000);
    EXPECT_EQ(1, port.readUntilDeadline(byte));
    EXPECT_EQ('x', byte);
    gclock::install(previous);
}
