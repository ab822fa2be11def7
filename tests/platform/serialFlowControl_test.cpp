// DTR/DSR flow control over a device's modem lines. A pseudo-terminal has no modem lines (every
// modem-line ioctl answers ENOTTY), so the lines here are a stand-in that the test drives; the
// bytes still go through a real pseudo-terminal to a simulated device.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/serialport.h"
#include "support/deviceSimulator.h"
#include "support/waitUntil.h"

namespace {
using steady = std::chrono::steady_clock;

long long msSince(steady::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start).count();
}

// The lines as the test sets them; what the port set on them is noted.
struct lineState {
    std::mutex lock;
    std::condition_variable changed;
    uint32_t lines = 0;
    bool woken = false;
    int waits = 0;

    void setDsr(bool up)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            lines = up ? lines | serialLine::dsr : lines & ~serialLine::dsr;
        }
        changed.notify_all();
    }
    uint32_t get()
    {
        std::lock_guard<std::mutex> hold(lock);
        return lines;
    }
};

class standInLines : public serialModemLines {
public:
    explicit standInLines(std::shared_ptr<lineState> state) : state(std::move(state)) {}
    bool read(uint32_t& lines) override
    {
        lines = state->get();
        return true;
    }
    void set(uint32_t line, bool on) override
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->lines = on ? state->lines | line : state->lines & ~line;
    }
    modemWait waitForChange(uint32_t mask) override
    {
        std::unique_lock<std::mutex> hold(state->lock);
        ++state->waits;
        const uint32_t before = state->lines & mask;
        state->changed.wait(hold, [&] { return state->woken || (state->lines & mask) != before; });
        if (state->woken) {
            state->woken = false;
            return modemWait::woken;
        }
        return modemWait::changed;
    }
    void wake() override
    {
        {
            std::lock_guard<std::mutex> hold(state->lock);
            state->woken = true;
        }
        state->changed.notify_all();
    }

private:
    std::shared_ptr<lineState> state;
};

class dsrFlow : public ::testing::Test {
protected:
    void open(serialFlowControl flow = serialFlowControl::dtrDsr)
    {
        port.setModemLinesMaker([this](int) { return std::make_unique<standInLines>(lines); });
        serialSettings settings;
        settings.flowControl = flow;
        ASSERT_EQ(serialOpenResult::opened, port.open(device.devicePath(), settings));
    }
    // Until the port's watch has seen DSR so.
    bool watchSees(bool up)
    {
        return waitUntil([&] {
            uint32_t seen = 0;
            return port.pacedByDsr(seen) && ((seen & serialLine::dsr) != 0) == up;
        });
    }
    std::string readFor(int ms)
    {
        char buffer[64];
        serialTransfer t = port.readSome(buffer, sizeof buffer, ms);
        return std::string(buffer, static_cast<size_t>(t.count));
    }

    std::shared_ptr<lineState> lines = std::make_shared<lineState>();
    deviceSimulator device;
    serialPort port;
};
}

TEST_F(dsrFlow, DtrIsHeldOnAndAWriteWaitsForDsrWithinItsTimeLimit)
{
    open();
    EXPECT_EQ(serialLine::dtr, lines->get() & (serialLine::dtr | serialLine::rts)) << "DTR on, RTS off";

    auto start = steady::now();
    serialTransfer refused = port.write("abc", 3, 300);
    EXPECT_EQ(serialEnd::timedOut, refused.end);
    EXPECT_EQ(0, refused.count);
    EXPECT_GE(msSince(start), 290);
    EXPECT_FALSE(device.waitForReceived(1, 100)) << "nothing went while DSR was low";

    std::thread ready([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        lines->setDsr(true);
    });
    start = steady::now();
    serialTransfer sent = port.write("abc", 3, 5000);
    ready.join();
    EXPECT_EQ(serialEnd::complete, sent.end);
    EXPECT_EQ(3, sent.count);
    EXPECT_GE(msSince(start), 140) << "it waited for DSR";
    EXPECT_TRUE(device.waitForText("abc", 2000));

    // The close wakes the watch, which waits on no clock (a hang is the test's bound).
    port.close();
    EXPECT_FALSE(port.isOpen());
}

TEST_F(dsrFlow, WhatArrivesWhileDsrIsLowIsDropped)
{
    lines->setDsr(true);
    open();
    device.send("ok");
    EXPECT_EQ("ok", readFor(2000));

    lines->setDsr(false);
    ASSERT_TRUE(watchSees(false));
    device.send("bruit");
    EXPECT_EQ("", readFor(200)) << "read while DSR is low: dropped";
    device.send("parasite");
    // Let the pseudo-terminal hand the bytes to the line before DSR comes back: they are then
    // bytes received while it was low, waiting unread.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lines->setDsr(true);
    ASSERT_TRUE(watchSees(true));
    device.send("bon");
    EXPECT_EQ("bon", readFor(2000)) << "what waited from before the rise went with it";
}

TEST_F(dsrFlow, OtherModesAndDevicesWithoutModemLinesAreNotPacedByDsr)
{
    open(serialFlowControl::rtsCts);
    EXPECT_EQ(serialLine::rts, lines->get() & (serialLine::dtr | serialLine::rts)) << "RTS on, DTR off";
    uint32_t seen = 0;
    EXPECT_FALSE(port.pacedByDsr(seen));
    EXPECT_EQ(serialEnd::complete, port.write("x", 1, 300).end) << "DSR is not looked at";
    port.close();

    // The kernel's lines of a pseudo-terminal: none to pace by.
    port.setModemLinesMaker(nullptr);
    serialSettings settings;
    settings.flowControl = serialFlowControl::dtrDsr;
    ASSERT_EQ(serialOpenResult::opened, port.open(device.devicePath(), settings));
    EXPECT_FALSE(port.pacedByDsr(seen));
    EXPECT_EQ(serialEnd::complete, port.write("y", 1, 300).end);
    EXPECT_TRUE(device.waitForText("xy", 2000));
}
