/*
 * Drives a serial port against a simulated device and checks opening, reading, writing, aborting,
 * and the sending of frame lists with pauses. The device tests run in real time; where a read
 * would block without end, it runs on a second thread and the test aborts it. The frame tests put
 * the writer on a second thread too, but under a manual clock that the test moves. There the order
 * matters: start the writer, wait until its pause shows in the port's snapshot, advance the clock,
 * then join the writer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "definition/gkeywordTokens.h"
#include "drivers/gserialDevice.h"
#include "drivers/jserialPort.h"
#include "platform/clock.h"
#include "stationobjects/gdelayCommandElement.h"
#include "support/deviceSimulator.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

namespace {
using steady = std::chrono::steady_clock;

long long msSince(steady::time_point start)
{
    // The cast cuts off fractions, so 49.9 ms counts as 49 and a check for at least 50 cannot pass
    // too early.
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start).count();
}

gstr path(const deviceSimulator& device) { return gstr(device.devicePath().c_str()); }

// Aborts until the blocked read has returned, as the port thread does.
void abortUntilDone(gserialDevice& port, std::atomic<bool>& done)
{
    // One call would not do: an abort that comes before the read is waiting is not kept for it, so
    // the call is repeated until the reader reports its end.
    while (!done.load()) {
        port.abortRead();
        std::this_thread::yield();
    }
}

// The console's side of a simulated device, open at 9600 baud, 8 data bits, no parity.
class serialLine : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can rely on an
    // open port.
    void SetUp() override { ASSERT_EQ(1, port.open(path(device), 9600, 8, 0, 1, 0)); }

    // Members are destroyed in reverse order, so the port goes before the device it is open on.
    deviceSimulator device;
    gserialDevice port;
};

// The first five fields go to open; the others are what the device must see on its side. By the
// table, flow 1 gives RTS/CTS, 2 gives XON/XOFF, and 0 and 3 give neither.
struct lineCase {
    int32_t baud, dataBits, parity, stopBits, flow;
    int expectBaud, expectStop;
    bool rtsCts, xonXoff;
};
}

TEST(gserialDevice, OpensWithTheSettingsAndCarriesBytesBothWays)
{
    const lineCase cases[] = {
        {9600, 8, 0, 1, 0, 9600, 1, false, false}, {19200, 7, 1, 1, 0, 19200, 1, false, false},
        {1200, 7, 2, 2, 0, 1200, 2, false, false}, {115200, 8, 0, 1, 1, 115200, 1, true, false},
        {4800, 6, 0, 2, 2, 4800, 2, false, true},  {38400, 5, 0, 1, 3, 38400, 1, false, false},
    };
    for (const lineCase& c : cases) {
        // The baud rate differs in each case, so it is enough to tell which one failed.
        SCOPED_TRACE(c.baud);
        deviceSimulator device;
        gserialDevice port;
        ASSERT_EQ(1, port.open(path(device), c.baud, c.dataBits, c.parity, c.stopBits, c.flow));
        // The settings are read at the device's end, so they show what really reached the line and
        // not what the port remembers.
        simulatedLine line = device.lineSettings();
        EXPECT_EQ(c.expectBaud, line.baudRate);
        EXPECT_EQ(c.expectStop, line.stopBits);
        EXPECT_EQ(c.rtsCts, line.rtsCts);
        EXPECT_EQ(c.xonXoff, line.xonXoff);
        EXPECT_TRUE(line.raw);

        // Bytes a line discipline would translate or swallow travel unchanged.
        const std::string out("A\r\n\x00\x03\x7f\xff\x1a", 8);
        ASSERT_TRUE(port.write(out.data(), int32_t(out.size())));
        ASSERT_TRUE(device.waitForReceived(out.size(), 2000));
        EXPECT_EQ(out, device.received());

        // The length is given because the text holds a zero byte; built from the pointer alone,
        // the string would stop after "\r\n".
        const std::string in("\r\n\x00\x04\xe9Z", 6);
        device.send(in);
        std::string got(in.size(), '\0');
        // The read asks for exactly what was sent and must return all six bytes, even if they
        // arrive in pieces.
        ASSERT_EQ(int32_t(in.size()), port.read(got.data(), int32_t(got.size())));
        EXPECT_EQ(in, got);
    }
}

TEST(gserialDevice, UnknownCodesKeepTheDevicesOwnSettings)
{
    deviceSimulator device;
    gserialDevice port;
    // Two stop bits and XON/XOFF are set first, so that settings which were kept can be told from
    // defaults.
    ASSERT_EQ(1, port.open(path(device), 9600, 8, 2, 2, 2));
    port.close();
    // Parity 3, stop bits 0 and flow 7 are unknown codes. The open still succeeds and leaves the
    // two stop bits and the flow control of the first open, which outlast the close.
    ASSERT_EQ(1, port.open(path(device), 9600, 8, 3, 0, 7));
    simulatedLine line = device.lineSettings();
    EXPECT_EQ(2, line.stopBits);
    EXPECT_TRUE(line.xonXoff);
}

TEST(gserialDevice, RefusesWhatItCannotOpen)
{
    tempDir dir;
    deviceSimulator device;
    gserialDevice port;

    EXPECT_EQ(0, port.open(gstr(dir.file("no-such-device").c_str()), 9600, 8, 0, 1, 0));
    EXPECT_EQ(serialOpenResult::notFound, port.openResult());
    // An ordinary file exists and can be opened, but it is no terminal; that has to be told apart
    // from a missing path.
    EXPECT_EQ(0, port.open(gstr(dir.write("plain", "x").c_str()), 9600, 8, 0, 1, 0));
    EXPECT_EQ(serialOpenResult::notSerial, port.openResult());
    EXPECT_EQ(0, port.open(path(device), 12345, 8, 0, 1, 0));
    EXPECT_EQ(serialOpenResult::badSettings, port.openResult());
    EXPECT_EQ(0, port.open(path(device), 9600, 9, 0, 1, 0));
    EXPECT_EQ(serialOpenResult::badSettings, port.openResult());
    // After four refused opens the port must still count as closed, and a write must report
    // failure.
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.write(gstr("x")));

    // Not shared: a second open of the same device fails until the first is closed.
    ASSERT_EQ(1, port.open(path(device), 9600, 8, 0, 1, 0));
    gserialDevice other;
    EXPECT_EQ(0, other.open(path(device), 9600, 8, 0, 1, 0));
    EXPECT_EQ(serialOpenResult::busy, other.openResult());
    port.close();
    // The same object that was refused as busy can open once the first port has let go.
    EXPECT_EQ(1, other.open(path(device), 9600, 8, 0, 1, 0));
}

TEST(gserialDevice, OpensThroughALinkWithATextPath)
{
    tempDir dir;
    deviceSimulator device(dir.file("COM7"));
    gserialDevice port;
    ASSERT_EQ(1, port.open(path(device), 9600, 8, 0, 1, 0));
    // The script is set before the write, so that the answer is ready when "ok" arrives.
    device.expect("ok").answer("yes");
    ASSERT_TRUE(port.write(gstr("ok")));
    unsigned char b[3];
    ASSERT_EQ(3, port.read(b, 3));
    EXPECT_EQ(0, memcmp(b, "yes", 3));
    EXPECT_TRUE(device.waitForScript(2000));
}

TEST(gserialDevice, APathThatNowNamesAnotherDeviceIsTold)
{
    // The port holds the first terminal, opened through a link; then the link is changed.
    static const struct {
        const char* what;
        // The change is made while the port is open on the first terminal; elsewhere says whether
        // the path then leads to a different one.
        std::function<void(const std::string& link, const deviceSimulator& other, const tempDir& dir)> change;
        bool elsewhere;
    } rows[] = {
        {"moved to another terminal", [](auto& link, auto& other, auto&) { pointLinkAt(link, other.terminalPath()); }, true},
        {"gone", [](auto& link, auto&, auto&) { ::unlink(link.c_str()); }, false},
        {"a file that is no device", [](auto& link, auto&, auto& dir) { pointLinkAt(link, dir.write("plain", "x")); }, false},
        {"made again to the same terminal", [](auto&, auto&, auto&) {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        tempDir dir;
        // Both terminals live at the same time, so their paths must differ.
        deviceSimulator held, other;
        const std::string link = dir.file("ligne");
        pointLinkAt(link, held.terminalPath());
        gserialDevice port;
        ASSERT_EQ(1, port.open(gstr(link.c_str()), 9600, 8, 0, 1, 0));
        // The link is made again in each row, before the row's own change. That is why the last
        // row, "made again to the same terminal", needs no change of its own.
        pointLinkAt(link, held.terminalPath());
        row.change(link, other, dir);
        // The text given beforehand shows that the target is written when the answer is true and
        // left alone when it is false.
        gstr target("unchanged");
        EXPECT_EQ(row.elsewhere, port.pathLeadsElsewhere(target));
        EXPECT_EQ(row.elsewhere ? other.terminalPath() : std::string("unchanged"), std::string(target.c_str()));
    }
    deviceSimulator direct;
    gserialDevice port;
    gstr target;
    EXPECT_FALSE(port.pathLeadsElsewhere(target)) << "not open";
    ASSERT_EQ(1, port.open(path(direct), 9600, 8, 0, 1, 0));
    EXPECT_FALSE(port.pathLeadsElsewhere(target)) << "opened by the terminal's own path";
}

TEST(gserialDevice, ALinkLeftAsItWasIsNotFollowedToAnotherProgramsTerminal)
{
    // The port opened the device's terminal through a link; then the device went (and the port
    // closed), or the port closed while it stayed, and the link was left or made again.
    enum class after { deviceWentNumberTaken, deviceWentLinkMadeAgain, deviceStayed, deviceWentNumberTakenNoLink };
    // Each row says what happens between two opens of the same path and which result the second
    // open must give.
    static const struct {
        const char* what;
        after then;
        serialOpenResult result;
    } rows[] = {
        {"the device went and another program took its number", after::deviceWentNumberTaken, serialOpenResult::anotherTerminal},
        {"the device came back and made its link again", after::deviceWentLinkMadeAgain, serialOpenResult::opened},
        {"the device stayed", after::deviceStayed, serialOpenResult::opened},
        // The station names that very terminal: whoever holds it is what the station file says.
        {"opened by the terminal's own path", after::deviceWentNumberTakenNoLink, serialOpenResult::opened},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        tempDir dir;
        auto device = std::make_unique<deviceSimulator>();
        const std::string terminal = device->terminalPath();
        // In the last row the path is the terminal's own, so there is no link that could have been
        // left behind.
        const std::string link = row.then == after::deviceWentNumberTakenNoLink ? terminal : dir.file("ligne");
        if (link != terminal)
            pointLinkAt(link, terminal);
        // Held before the port holds the line alone.
        heldTerminalNumber held(terminal);
        gserialDevice port;
        ASSERT_EQ(1, port.open(gstr(link.c_str()), 9600, 8, 0, 1, 0));
        // Keeps the other program's terminals alive until the row ends. The last of them is the
        // one on the old number, which is why its settings are looked at below.
        std::vector<std::unique_ptr<deviceSimulator>> others;
        if (row.then == after::deviceStayed) {
            port.close();
        } else {
            // Killed, it left its link as it was; the port closes as its reads fail.
            device.reset();
            port.close();
            if (row.then == after::deviceWentLinkMadeAgain) {
                device = std::make_unique<deviceSimulator>(link);
            } else {
                others = held.take();
                // If nothing could be taken, some process outside the test got the number and the
                // row cannot show its case.
                ASSERT_FALSE(others.empty()) << "another program took " << terminal;
            }
        }
        EXPECT_EQ(row.result == serialOpenResult::opened ? 1 : 0, port.open(gstr(link.c_str()), 9600, 8, 0, 1, 0));
        EXPECT_EQ(row.result, port.openResult());
        if (row.result == serialOpenResult::anotherTerminal) {
            // The port also names the terminal it refused to open.
            EXPECT_EQ(terminal, std::string(port.refusedTarget().c_str()));
            // Nothing touched the other program's line: not even its settings.
            EXPECT_NE(9600, others.back()->lineSettings().baudRate);
            // Once refused, refused at every attempt until the link is made again.
            EXPECT_EQ(0, port.open(gstr(link.c_str()), 9600, 8, 0, 1, 0));
            // The old number is still in use by the others, so this device gets a different one.
            // Pointing the link there changes it, and the open is accepted.
            auto back = std::make_unique<deviceSimulator>();
            pointLinkAt(link, back->terminalPath());
            EXPECT_EQ(1, port.open(gstr(link.c_str()), 9600, 8, 0, 1, 0));
        }
    }
}

TEST_F(serialLine, ReadByteWaitsForItsTimeOut)
{
    unsigned char b = 0;

    auto start = steady::now();
    // With no byte coming, the read returns 0, and not before its 50 ms are over.
    EXPECT_EQ(0, port.readByte(b, 50));
    EXPECT_GE(msSince(start), 50);

    device.send("Q");
    // The 2000 ms are an upper limit; the read returns as soon as the byte is there.
    EXPECT_EQ(1, port.readByte(b, 2000));
    EXPECT_EQ('Q', b);
}

TEST_F(serialLine, ReadByteWithoutTimeOutWaitsUntilAborted)
{
    std::atomic<bool> done{false};
    // A plain int is enough here, since the reader writes it before it ends and the test looks at
    // it after the join.
    int result = -1;
    std::thread reader([&] {
        unsigned char b;
        // A time-out of 0 means no limit, so nothing but the abort can end this read while the
        // device stays silent.
        result = port.readByte(b, 0);
        done = true;
    });
    abortUntilDone(port, done);
    reader.join();
    EXPECT_EQ(0, result);
    EXPECT_EQ(serialEnd::aborted, port.lastReadEnd());
}

TEST_F(serialLine, AbortEndsABlockedReadAndKeepsWhatArrived)
{
    // One write reaches the port in one piece: once "x" is read, "ab" is waiting too.
    device.send("xab");
    unsigned char x;
    ASSERT_EQ(1, port.readByte(x, 2000));
    std::atomic<bool> done{false};
    int32_t got = -1;
    char buffer[8] = {};
    std::thread reader([&] {
        got = port.read(buffer, 8);
        done = true;
    });
    abortUntilDone(port, done);
    reader.join();
    // The read wanted eight bytes. The abort ends it early, but the two that had arrived are
    // handed over and counted, not lost.
    EXPECT_EQ(2, got);
    EXPECT_EQ(std::string("ab"), std::string(buffer, 2));

    // An abort with no read waiting does not spoil the next read.
    EXPECT_FALSE(port.abortRead());
    device.send("c");
    unsigned char b;
    EXPECT_EQ(1, port.readByte(b, 2000));
    EXPECT_EQ('c', b);
}

TEST_F(serialLine, AHeldAbortEndsEveryWaitUntilItIsCleared)
{
    // Held before any read starts: the reads that follow end at once, each after what waits.
    port.abortReads();
    unsigned char b = 0;
    EXPECT_EQ(0, port.readByte(b, 0));
    EXPECT_EQ(serialEnd::aborted, port.lastReadEnd());
    device.send("xy");
    // While the abort is held, a read returns at once with 0 if nothing has arrived yet, so the
    // test has to ask again until the first byte is there.
    ASSERT_TRUE(waitUntil([&] { return port.readByte(b, 0) == 1; }));
    EXPECT_EQ('x', b);
    char buffer[8] = {};
    // The waiting y is delivered first; then the held abort ends the read instead of letting it
    // wait for seven more bytes.
    EXPECT_EQ(1, port.read(buffer, 8));
    EXPECT_EQ('y', buffer[0]);
    EXPECT_EQ(serialEnd::aborted, port.lastReadEnd());

    // Held by another thread while a read waits: that read ends too.
    port.clearAbort();
    std::atomic<int> result{-1};
    std::thread reader([&] { result = port.readByte(b, 0); });
    // One call is enough here, unlike with abortRead: the abort is held, so it also ends a read
    // that starts after it.
    port.abortReads();
    reader.join();
    EXPECT_EQ(0, result);

    // Cleared: reads wait again, also across a reopening.
    port.close();
    // The abort is set while the port is closed, and opening must not clear it; clearAbort does
    // that.
    port.abortReads();
    ASSERT_EQ(1, port.open(path(device), 9600, 8, 0, 1, 0));
    EXPECT_EQ(0, port.readByte(b, 2000));
    // A result of 0 could also be a time-out. The recorded end tells the two apart.
    EXPECT_EQ(serialEnd::aborted, port.lastReadEnd());
    port.clearAbort();
    device.send("c");
    EXPECT_EQ(1, port.readByte(b, 2000));
    EXPECT_EQ('c', b);
}

TEST_F(serialLine, ReadAvailableAndDiscard)
{
    char buffer[16];

    // Nothing has been sent, so the call must return 0 at once instead of waiting.
    EXPECT_EQ(0, port.readAvailable(buffer, 16));

    device.send("hello");
    unsigned char first;
    // The five bytes are sent in one write, so once the first has been read the other four have
    // reached the port as well.
    ASSERT_EQ(1, port.readByte(first, 2000));
    std::string rest;
    // Each call may take two bytes at most, so "ello" needs at least two calls. The limit of 1000
    // rounds keeps a missing byte from hanging the test.
    for (int i = 0; i < 1000 && rest.size() < 4; ++i) {
        int32_t n = port.readAvailable(buffer, 2);
        ASSERT_LE(n, 2);
        rest.append(buffer, size_t(n));
        if (n == 0)
            std::this_thread::yield();
    }
    EXPECT_EQ("ello", rest);

    device.send("stale");
    // Reading the s first makes sure that "tale" has arrived; otherwise it could come in after the
    // discard and be found by the next read.
    ASSERT_EQ(1, port.readByte(first, 2000));
    port.discardInput();
    EXPECT_EQ(0, port.readAvailable(buffer, 16));
}

TEST(gserialDevice, WritesReportAFailedOrHeldDevice)
{
    {
        // XON/XOFF: the device holds the line; three bytes get 100 + 3 x 200 ms, then fail.
        deviceSimulator device;
        gserialDevice port;
        ASSERT_EQ(1, port.open(path(device), 9600, 8, 0, 1, 2));
        device.send("\x13");
        unsigned char b;
        EXPECT_EQ(0, port.readByte(b, 100)); // the XOFF is the line's, not data
        auto start = steady::now();
        EXPECT_FALSE(port.write(gstr("abc")));
        EXPECT_GE(msSince(start), 700);
        // XON releases the line, and the write that follows must work again despite the one that
        // failed.
        device.send("\x11");
        EXPECT_TRUE(port.write(gstr("d")));
        EXPECT_TRUE(device.waitForText("d", 2000));
    }
    {
        deviceSimulator device;
        gserialDevice port;
        ASSERT_EQ(1, port.open(path(device), 9600, 8, 0, 1, 0));
        // The device disappears while the port is open: the write must report it, and the reads
        // must end as failed, not as aborted.
        device.hangUp();
        EXPECT_FALSE(port.write(gstr("lost")));
        unsigned char b;
        EXPECT_EQ(0, port.readByte(b, 0)); // a vanished device ends even an unlimited read
        char buffer[4];
        EXPECT_EQ(0, port.read(buffer, 4));
        EXPECT_EQ(serialEnd::failed, port.lastReadEnd());
    }
}

TEST(gframeList, AppendJoinsStringsWithoutPause)
{
    struct entry {
        const char* bytes;
        int32_t delay;
    };
    struct appendCase {
        std::vector<entry> base, other, expected;
    };
    const int32_t none = gframeList::noPause;
    // Strings are joined as long as the one before has no pause: C, A and B with 20 become "CAB"
    // with 20. Once a pause is reached, the next string starts an entry of its own, so A with 20
    // gives "CA" with 20 and then B. An entry without text hands its pause to the string before
    // it, as C gets 15 in the last case.
    const appendCase cases[] = {
        {{{"C", none}}, {{"A", none}, {"B", 20}}, {{"CAB", 20}}},
        {{{"C", none}}, {{"A", 20}, {"B", none}}, {{"CA", 20}, {"B", none}}},
        {{{"C", 5}}, {{"A", none}}, {{"C", 5}, {"A", none}}},
        {{}, {{"A", 10}, {"B", 30}}, {{"A", 10}, {"B", 30}}},
        {{{"C", none}}, {{nullptr, 15}, {"D", none}}, {{"C", 15}, {"D", none}}},
    };
    for (const appendCase& c : cases) {
        gframeList list, other;
        // A null pointer in the table stands for an entry made from a gstr without text.
        for (const entry& e : c.base)
            list.add(e.bytes ? gstr(e.bytes) : gstr(), e.delay);
        for (const entry& e : c.other)
            other.add(e.bytes ? gstr(e.bytes) : gstr(), e.delay);
        list.append(other);
        // The count must be right before the loop, which indexes the list by the expected size.
        ASSERT_EQ(int32_t(c.expected.size()), list.count());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_STREQ(c.expected[i].bytes, list.strings[i].c_str());
            EXPECT_EQ(c.expected[i].delay, list.delays[i]);
        }
    }
}

namespace {
// A port whose device is open on a simulated device, under a manual clock.
class framedPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manual clock is installed before the port opens and before a writer starts, so that
        // both run on it from the beginning.
        previous = gclock::install(&clock);
        ASSERT_EQ(1, port.device.open(path(device), 9600, 8, 0, 1, 0));
    }
    // GoogleTest calls this even when the open in SetUp failed, so the earlier clock comes back
    // for the tests that follow.
    void TearDown() override { gclock::install(previous); }

    // Writes on another thread; the test moves the clock.
    void start(const gframeList& frames)
    {
        // The list is captured by reference, so it must stay alive until finish() has joined the
        // thread.
        writer = std::thread([this, &frames] {
            result = frames.writeTo(port);
            // Set after the result, so whoever sees done also finds the result of the write.
            done = true;
        });
    }
    void finish()
    {
        // A writer stuck in a pause would hang the test: end it, and fail.
        if (!waitUntil([this] { return done.load(); }, 5000)) {
            ADD_FAILURE() << "the writer did not end";
            // The abort ends the pause, so the join below can return.
            port.abort(0);
        }
        writer.join();
    }

    gmanualClock clock;
    // The clock that was in place before, kept for TearDown to put back.
    gclock* previous = nullptr;
    deviceSimulator device;
    jserialPort port;
    std::thread writer;
    std::atomic<bool> done{false};
    std::atomic<frameWrite> result{frameWrite::failed};
};
}

TEST_F(framedPort, PausesRunOnTheClockFacade)
{
    gframeList frames;
    frames.add(gstr("A"), 20);
    frames.add(gstr(""), 30); // sends nothing, still pauses
    frames.add(gstr(), gframeList::noPause);
    frames.add(gstr("B"), gframeList::noPause);
    frames.add(gstr("C"), gframeList::noPause);
    start(frames);
    // Each pause starts when the one before it has ended.
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().pausedUntil == 20; }));
    ASSERT_TRUE(device.waitForText("A", 5000));
    // The clock moves only after the pause is visible. Moved earlier, it would let the pause begin
    // at a later tick, and the expected ends of 20 and 50 would no longer hold.
    clock.advance(20);
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().pausedUntil == 50; }));
    // This brings the clock to 49, one tick short of the end, so the pause must still be on; the
    // next tick ends it.
    clock.advance(29);
    EXPECT_EQ(50, port.snapshot().pausedUntil);
    clock.advance(1);
    ASSERT_TRUE(device.waitForText("ABC", 5000));
    // -1 means that no pause is running: B and C have none of their own.
    EXPECT_EQ(-1, port.snapshot().pausedUntil);
    finish();
    EXPECT_EQ(frameWrite::written, result.load());
    auto arrivals = device.arrivals();
    EXPECT_EQ(0u, arrivals.front().tick);
    // C arrives at tick 50, which is 20 + 30: the entry without bytes delayed the rest just as
    // much as one with bytes.
    EXPECT_EQ(50u, arrivals.back().tick);
}

TEST_F(framedPort, ADelayFieldPausesBetweenTheFieldsAroundIt)
{
    gdelayCommandElement pause;
    // The delay is given in seconds: 0.25 becomes a pause of 250 ticks of the clock.
    ASSERT_EQ(setter::accepted, pause.setAttribute(kwDELAY, gstr("0.25")));
    ASSERT_EQ(setter::complete, pause.setAttribute(kwEND, gstr("")));
    gcommandEncodeContext context;
    gframeList delay;
    // The field is encoded into a list of its own and then appended, so that its pause comes after
    // AB and before C.
    pause.encode(context, gcommandElement::valuePass, delay);
    gframeList frames;
    frames.add(gstr("AB"), gframeList::noPause);
    frames.append(delay);
    frames.add(gstr("C"), gframeList::noPause);
    start(frames);
    ASSERT_TRUE(device.waitForText("AB", 5000));
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().pausedUntil == 250; }));
    clock.advance(249);
    // One tick before the end, C must not have been sent yet.
    EXPECT_EQ("AB", device.received());
    clock.advance(1);
    ASSERT_TRUE(device.waitForText("ABC", 5000));
    finish();
    EXPECT_EQ(frameWrite::written, result.load());
    EXPECT_EQ(250u, device.arrivals().back().tick);
}

TEST_F(framedPort, AnAbortEndsAPauseAndTheRestIsNotSent)
{
    // The clock never moves: only the abort can end the pause.
    gframeList frames;
    frames.add(gstr("A"), 20);
    frames.add(gstr("B"));
    start(frames);
    // Waiting for A makes sure that the list is under way when the abort comes.
    ASSERT_TRUE(device.waitForText("A", 5000));
    port.abort(0);
    finish();
    EXPECT_EQ(frameWrite::aborted, result.load());
    EXPECT_EQ("A", device.received());
}

TEST_F(framedPort, AFailedWriteEndsTheListWithoutItsPause)
{
    device.hangUp();
    gframeList frames;
    // The clock stands still, so a pause of 5000 would not end by itself. If the failed write
    // still paused, finish() would give up waiting and record a failure.
    frames.add(gstr("A"), 5000);
    frames.add(gstr("B"));
    start(frames);
    finish();
    EXPECT_EQ(frameWrite::failed, result.load());
}
