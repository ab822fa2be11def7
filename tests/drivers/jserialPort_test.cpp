#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/gexception.h"
#include "drivers/gdevice.h"
#include "drivers/gdriverCommand.h"
#include "drivers/jserialPort.h"
#include "stationobjects/gdriverResponse.h"
#include "support/deviceSimulator.h"
#include "support/waitUntil.h"

namespace {
// The receive step of a port worker: marks itself busy and blocks in a one-byte read.
class blockedReader {
public:
    explicit blockedReader(jserialPort& port) : port(port)
    {
        thread = std::thread([this] {
            {
                gmutexLock lock(this->port.mutex);
                this->port.idleEvent.reset();
            }
            unsigned char byte;
            got = this->port.device.read(&byte, 1);
            done = true;
            this->port.idleEvent.set();
        });
    }
    ~blockedReader() { thread.join(); }
    // True once the read is blocking (the worker marked itself busy).
    bool blocking() { return !port.idleEvent.wait(gtimeout(0)); }

    jserialPort& port;
    std::atomic<int32_t> got{-1};
    std::atomic<bool> done{false};
    std::thread thread;
};
}

TEST(jserialPort, AbortEndsABlockedReadAndReturnsOnceTheWorkerIsIdle)
{
    deviceSimulator device;
    for (int flag : {0, 1}) {
        jserialPort port;
        ASSERT_EQ(1, port.device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
        port.moreWork = 0;
        blockedReader reader(port);
        ASSERT_TRUE(waitUntil([&] { return reader.blocking(); }));
        port.abort(flag);
        EXPECT_TRUE(reader.done) << flag;
        EXPECT_EQ(0, reader.got);
        EXPECT_TRUE(port.wakeEvent.wait(gtimeout(0)));
        EXPECT_EQ(flag, port.moreWork);
    }
}

TEST(jserialPort, HoldTakesAWorkerOutOfItsBlockingRead)
{
    deviceSimulator device;
    jserialPort port;
    ASSERT_EQ(1, port.device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    gportHold::workerStarted(port);
    std::thread worker([&] {
        while (!stop) {
            gportHold::checkPoint(port);
            {
                gmutexLock lock(port.mutex);
                if (port.wakeEvent.wait(gtimeout(0)))
                    continue;
                port.idleEvent.reset();
            }
            ++reads;
            unsigned char byte;
            port.device.read(&byte, 1);
            port.idleEvent.set();
        }
        gportHold::workerEnded(port);
    });
    ASSERT_TRUE(waitUntil([&] { return reads == 1 && !port.idleEvent.wait(gtimeout(0)); }));
    {
        gportHold hold;
        hold.objects.append(&port);
        ASSERT_TRUE(hold.hold());
        ASSERT_TRUE(waitUntil([&] { return port.status == jserialPort::statusHeld; }));
        // The holder has the port alone: a byte that arrives meanwhile is the holder's to read.
        device.send("x");
        unsigned char byte = 0;
        EXPECT_EQ(1, port.device.readByte(byte, 10000));
        EXPECT_EQ('x', byte);
        EXPECT_EQ(1, reads);
    }
    EXPECT_EQ(jserialPort::statusReady, port.status);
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
    response.enabledCommands = 1;
    gdriverCommand command(42, &response);
    EXPECT_EQ(&owner, command.owner);
    EXPECT_EQ(42u, command.context);
    EXPECT_EQ(1, command.enabled);

    // Already enabled: neither counted nor woken.
    port.moreWork = 0;
    command.setEnabled(1);
    EXPECT_EQ(1, response.enabledCommands);
    EXPECT_FALSE(port.wakeEvent.wait(gtimeout(0)));

    command.setEnabled(0);
    EXPECT_EQ(0, response.enabledCommands);
    EXPECT_FALSE(port.wakeEvent.wait(gtimeout(0)));
    EXPECT_EQ(0, port.moreWork);

    command.setEnabled(1);
    EXPECT_EQ(1, response.enabledCommands);
    EXPECT_TRUE(port.wakeEvent.wait(gtimeout(0)));
    EXPECT_EQ(1, port.moreWork);
}

TEST(gdriverCommand, DisablingOnAResponseThatCountsNoneThrowsAndStaysEnabled)
{
    gdriverResponse response;
    response.kind = gdriverResponse::response;
    gdriverCommand command(0, &response);
    try {
        command.setEnabled(0);
        FAIL() << "no exception";
    } catch (const gtextException& e) {
        EXPECT_STREQ("no enabled commands in gdriverResponse::removeCommand()", e.what());
    }
    EXPECT_EQ(1, command.enabled);
    EXPECT_EQ(0, response.enabledCommands);

    gdriverCommand alone(0, nullptr);
    EXPECT_EQ(nullptr, alone.owner);
    alone.setEnabled(0);
    alone.setEnabled(1);
    EXPECT_EQ(1, alone.enabled);
}
