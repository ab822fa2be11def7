/*
 * Runs serial port threads against simulated devices and checks what the devices received, what
 * the requests were told and what the journal and capture windows show. The tests build ports from
 * PORT attributes, chain requests to them, then start the threads, because the ports and chains
 * are laid out before a thread walks them. Many tests install a manual clock that stands still
 * until advanced: they wait until the port's snapshot shows the deadline its thread sleeps to,
 * then move time exactly that far. Two parameterised fixtures repeat a recovery scenario for
 * several ways a device or its link can change. Teardown stops the threads before anything they
 * use is destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationFeatures.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "drivers/jserialPortTable.h"
#include "platform/textcodec.h"
#include "support/deviceSimulator.h"
#include "support/drainRequests.h"
#include "support/recordingPoster.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"
#include "capturedTexts.h"
#include "testPortRequest.h"
#include "threadActivity.h"

namespace {
// Arbitrary window handles. SetUp makes both known to the poster, and startCapture binds a port to
// the pair.
constexpr gwindowHandle view = 41;
constexpr gwindowHandle frame = 42;

// Recognises one message.
class messageReceiver : public gportReceiver {
public:
    explicit messageReceiver(std::string message) : message(std::move(message)) {}
    // Compares the whole buffer, length included, so a partial message such as "OK" without its CR
    // gives 0. The 1 returned on a match stands for a recognised message.
    int receive(const char* bytes, int32_t length) override
    {
        if (std::string(bytes, size_t(length)) != message)
            return 0;
        ++recognised;
        return 1;
    }
    std::string message;
    // Atomic because the port's thread increments it in receive while the test's thread polls it.
    std::atomic<int> recognised{0};
};

// Base of all the tests here. Port threads hold plain pointers to its requests and receivers, so
// these must outlive the threads. TearDown sees to that even when an ASSERT has left the test body
// early, since GoogleTest still calls it then.
class portThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        poster.addWindow(view);
        poster.addWindow(frame);
        ASSERT_TRUE(startRequestQueue());
    }
    void TearDown() override
    {
        // The capture views close first: a port thread that ends closes its view and waits for it.
        for (jserialPort* p : ports)
            p->windowLink.unbind();
        // The threads must have ended before the requests are cleared and the tables emptied
        // below, because a running thread walks its polling sequence and uses its port. The count
        // of 0 confirms that none is left.
        EXPECT_TRUE(stopAllPorts(10000));
        EXPECT_EQ(0, portThreadCounter());
        // Stopped first, then flushed, while the test requests still exist: what is left in the
        // queue may concern them, so they are cleared after it.
        stopRequestQueue();
        flushRequestQueue();
        requests.clear();
        emptyStationTables();
        clearStationFeatures();
        undefinedReferenceCount = 0;
        // Null unless the test called useManualClock. The manual clock is a member of this fixture
        // and must not stay installed once the fixture is gone.
        if (previous)
            gclock::install(previous);
    }
    // Called once per test, before the port threads start, so that the deadlines they compute
    // count from the manual clock. A second call would save the manual clock itself as the one to
    // restore.
    void useManualClock() { previous = gclock::install(&clock); }
    void failDeviceUnder(bool waiting);

    // A PORT block on the path, with further lines.
    jserialPort& makePort(const char* portName, const std::string& path, std::vector<std::pair<int32_t, std::string>> lines = {})
    {
        jserialPort* port = gportTable.defineElement(gstr(portName), undefinedReferenceCount);
        // Put in front, so the path and the line terminator are parsed before the test's own
        // lines. The path goes in quotes, as it would stand in a configuration text.
        lines.insert(lines.begin(), {{kwDEVICE_PATH, "\"" + path + "\""}, {kwLINE_TERM, "CR"}});
        bool hasSettings = false;
        for (auto& l : lines)
            hasSettings |= l.first == kwSETTINGS;
        // Default settings are added if the test gave none. Without this check, a test passing its
        // own SETTINGS would have the line parsed twice.
        if (!hasSettings)
            lines.push_back({kwSETTINGS, "9600,8,NONE,1"});
        for (auto& l : lines)
            EXPECT_EQ(setter::accepted, port->parseAttribute(l.first, gstr(l.second.c_str()))) << l.second;
        // The end keyword closes the block. "Complete" instead of "accepted" shows that the port
        // has all it needs.
        EXPECT_EQ(setter::complete, port->parseAttribute(kwEND, gstr("")));
        // Remembered so that TearDown can unbind each port's capture window before it waits for
        // the threads.
        ports.push_back(port);
        return *port;
    }
    // Appends a request to the end of the port's polling sequence, so requests are polled in the
    // order of the calls. The fixture keeps ownership, the port has a bare pointer. Call it before
    // the threads start, as the chain is changed without a lock.
    testPortRequest& poll(jserialPort& port, const char* text)
    {
        requests.push_back(std::make_unique<testPortRequest>(port, text));
        testPortRequest* r = requests.back().get();
        // Walks the links themselves, not the nodes, so an empty chain needs no special case.
        // After A, polling B stops at A's null next and writes B there.
        g2portRequest** at = &port.pollingSequence;
        while (*at)
            at = &(*at)->next;
        *at = r;
        return *r;
    }
    // Called before the threads start, so that the first exchange is already captured.
    void startCapture(jserialPort& port)
    {
        port.windowLink.bind(view, frame);
        port.capturing = 1;
    }
    std::vector<std::string> captured() { return capturedTexts(poster); }
    // Cuts each journal line down to its first character and the text after the first " - ",
    // dropping what varies from run to run. A line that begins with G and ends in " - Port P
    // ouvert" becomes "G Port P ouvert".
    std::vector<std::string> journalTexts()
    {
        std::vector<std::string> out;
        for (const std::string& l : journal.lines())
            out.push_back(l.substr(0, 1) + " " + l.substr(l.find(" - ") + 3));
        return out;
    }
    // Waits for at least n lines, not exactly n. Tests that must rule out an extra entry compare
    // journalTexts afterwards.
    bool journalHas(size_t n)
    {
        return waitUntil([&] { return journal.lines().size() >= n; });
    }
    // Once the thread waits to reopen its device: does what should happen meanwhile (a device
    // plugged in), then lets the thread make its next attempt.
    void nextAttempt(jserialPort& port, const std::function<void()>& meanwhile = {})
    {
        // The deadline must equal the present time plus the interval, which shows that the thread
        // has finished its last attempt and begun a new wait. Advancing the clock sooner could go
        // unnoticed: the thread would then count its wait from the later time.
        ASSERT_TRUE(
            waitUntil([&] { return port.snapshot().pausedUntil == int64_t(getTickCount() + jserialPort::reopenInterval); }));
        if (meanwhile)
            meanwhile();
        clock.advance(jserialPort::reopenInterval);
    }

    testJournal journal;
    recordingPoster poster;
    // Used by the port threads until the fixture stops them.
    testTimeoutListener listener;
    // Recognises the message that the waiting-port tests send from the device.
    messageReceiver ok{"OK\r"};
    gmanualClock clock;
    // The clock that was in use before the manual one, or null while the test runs on the system's
    // clock.
    gclock* previous = nullptr;
    std::vector<jserialPort*> ports;
    // Owns the requests that the ports' polling sequences point to.
    std::vector<std::unique_ptr<testPortRequest>> requests;
};
}

TEST_F(portThread, OpensWithItsSettingsAndPollsRoundAfterRound)
{
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath(), {{kwSETTINGS, "19200,8,NONE,2"}});
    // makePort set CR. With LF chosen instead, applyLineTerm turns "AB\r" into "AB\n", the text
    // the device is told to answer.
    port.lineTerm = jserialPort::lineTermLF;
    testPortRequest& r = poll(port, "");
    // Replaces the empty text given to poll, because the terminator must be applied before the
    // text is added.
    r.toSend.clear();
    gstr text("AB\r");
    port.applyLineTerm(text);
    r.toSend.add(text);
    r.replyExpected = 1;
    device.respond("AB\n", "ok\r");
    ASSERT_EQ(1, prepareAllPorts());
    EXPECT_EQ(1, r.prepared);
    EXPECT_EQ(1, gstationHasSerialPorts);
    ASSERT_EQ(0, startPortThreads());

    // Three copies of the one request's text show that the chain starts over after its end.
    ASSERT_TRUE(device.waitForText("AB\nAB\nAB\n", 5000));
    // The first and fourth fields of "19200,8,NONE,2" must have reached the line, rather than
    // makePort's default of 9600 and 1.
    EXPECT_EQ(19200, device.lineSettings().baudRate);
    EXPECT_EQ(2, device.lineSettings().stopBits);
    ASSERT_TRUE(waitUntil([&] { return r.notified >= 2; }));
    EXPECT_EQ(exchangeOutcome::validReply, r.lastNotified);
    EXPECT_TRUE(journal.lines().empty()); // the first open is not news
}

TEST_F(portThread, DelaySpacesTheTransmissions)
{
    useManualClock();
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath(), {{kwDELAY, "0.02"}});
    testPortRequest& r = poll(port, "A");
    ASSERT_EQ(0, startPortThreads());
    // The second send waits for the first one's spacing.
    ASSERT_TRUE(waitUntil([&] { return r.sends == 2 && port.snapshot().pausedUntil == 20; }));
    ASSERT_TRUE(device.waitForText("A", 5000));
    EXPECT_EQ(jserialPort::statusSendDelay, port.snapshot().status);
    EXPECT_EQ("A", device.received());
    // Reaching 20 lets the second "A" go. The third is then held until 20 + 20 = 40.
    clock.advance(20);
    ASSERT_TRUE(waitUntil([&] { return r.sends == 3 && port.snapshot().pausedUntil == 40; }));
    EXPECT_TRUE(device.waitForText("AA", 5000));
}

TEST_F(portThread, APortSleepsThroughItsDelayInOneWait)
{
    // On the system's clock, which needs no looking at while a wait runs.
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath(), {{kwDELAY, "2"}});
    // Built by hand, as poll makes plain test requests and this one carries a probe for reading
    // the activity of the thread that sends it. It is the port's whole chain.
    requests.push_back(std::make_unique<probedRequest>(port, "A"));
    auto& r = static_cast<probedRequest&>(*requests.back());
    port.pollingSequence = &r;
    ASSERT_EQ(0, startPortThreads());
    ASSERT_TRUE(device.waitForText("A", 10000));
    // -1 means that no pause is running. The first reading is taken inside the delay, so that the
    // work of opening and of the first send is left out.
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().pausedUntil != -1; }));
    ASSERT_TRUE(r.probe.isMarked());
    const threadActivity before = r.probe.read();
    ASSERT_TRUE(device.waitForText("AA", 10000));
    const threadActivity spent = r.probe.read() - before;
    // The delay lasts 2 s. A wait cut into 10 ms slices would give about 200 switches, far over
    // the bound of 20, while a single wait leaves room for the few that the second send needs.
    EXPECT_LT(spent.voluntarySwitches, 20) << "CPU " << spent.cpuNanoseconds / 1000 << " µs";
}

TEST_F(portThread, AMissingReplyReachesTheTimeOutListeners)
{
    useManualClock();
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath());
    port.timeoutListeners.push_back(&listener);
    testPortRequest& r = poll(port, "Q");
    r.replyExpected = 1;
    r.replyTimeout = 100;
    ASSERT_EQ(0, startPortThreads());
    // Both conditions are needed before time moves: the deadline 0 + 100 shows that the thread
    // took its start time from the clock as it stands. Advancing by 100 then lands exactly on the
    // deadline.
    ASSERT_TRUE(waitUntil(
        [&] { return port.snapshot().status == jserialPort::statusAwaitingReply && port.snapshot().replyDeadline == 100; }));
    clock.advance(100);
    ASSERT_TRUE(waitUntil([&] { return !listener.seen().empty() && r.notified >= 1; }));
    // The listeners are told 1 for a time-out. The recovery tests below see 0 once replies come
    // again.
    EXPECT_EQ(1, listener.seen()[0]);
    EXPECT_EQ(exchangeOutcome::noReply, r.lastNotified);
}

TEST_F(portThread, ADisabledDeviceSkipsItsChainUntilTheThreadIsWoken)
{
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath());
    testPortRequest& r = poll(port, "A");
    r.deviceEnabled = 0;
    ASSERT_EQ(0, startPortThreads());
    // With its one device disabled the thread has nothing to send, so it skips the request once
    // and then sleeps.
    ASSERT_TRUE(waitUntil([&] { return r.skipped == 1; }));
    EXPECT_EQ(0, r.lastSkipReady);
    // Set before the abort, so that the woken thread finds the device enabled when it looks at its
    // chain again.
    r.deviceEnabled = 1;
    port.abort(1);
    EXPECT_TRUE(device.waitForText("A", 5000));
    // Still 1: the thread slept after the first skip instead of going round the chain, and the
    // round after the wake-up sent the request.
    EXPECT_EQ(1, r.skipped);
}

TEST_F(portThread, AMissingDeviceIsJournaledOnceAndTriedAgainEveryQuarterSecond)
{
    useManualClock();
    tempDir dir;
    const std::string path = dir.file("COM9");
    jserialPort& port = makePort("P", path);
    ASSERT_EQ(0, startPortThreads());
    ASSERT_TRUE(journalHas(1));
    // Each failed attempt waits a quarter of a second for the next.
    for (uint32_t attempt = 1; attempt <= 3; ++attempt) {
        // The clock starts at 0, so the waits end at 250, 500 and 750 ms. Seeing each deadline
        // before advancing ensures that every step of the clock stands for one attempt.
        ASSERT_TRUE(waitUntil([&] { return port.snapshot().pausedUntil == int64_t(attempt * jserialPort::reopenInterval); }));
        clock.advance(jserialPort::reopenInterval);
    }
    // The fourth wait, until 1000 ms, has begun before the device appears, so the next attempt is
    // the one that finds it.
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().pausedUntil == int64_t(4 * jserialPort::reopenInterval); }));
    deviceSimulator device(path);
    clock.advance(jserialPort::reopenInterval);
    ASSERT_TRUE(journalHas(2));
    EXPECT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusReady; }));
    // Four failures gave one entry, and the successful opening gave the second. An opening is
    // journaled here because a failure came before it.
    EXPECT_EQ((std::vector<std::string>{"R Le port P n'a pas pu être ouvert sur " + path, "G Port P ouvert"}), journalTexts());
}

TEST_F(portThread, ACloseOnRequestKeepsThePortClosedUntilItIsWithdrawn)
{
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath());
    // The journal names the port by its title when it has one, as the entries below show, and
    // otherwise by its name, as with P in the other tests.
    port.title = "Ligne nord";
    ASSERT_EQ(0, startPortThreads());
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusReady; }));
    // The request is set before the abort, which makes the thread leave its wait and look at it.
    // Withdrawing it below follows the same order.
    port.setCloseRequested(true);
    port.abort(0);
    ASSERT_TRUE(journalHas(1));
    EXPECT_EQ(jserialPort::statusClosed, port.snapshot().status);
    port.setCloseRequested(false);
    port.abort(1);
    ASSERT_TRUE(journalHas(2));
    // Both entries begin with N: a closing that was asked for is not recorded as a fault, and
    // neither is the opening that follows it.
    EXPECT_EQ((std::vector<std::string>{"N Port Ligne nord fermé", "N Port Ligne nord ouvert"}), journalTexts());
}

TEST_F(portThread, AWaitingPortHandsMessagesToItsDevicesAndAnAbortEndsItsRead)
{
    useManualClock();
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath(), {{kwWAIT_FOR_DATA, "YES"}});
    port.receivers.push_back(&ok);
    // Sets the gap of 20 ms that ends an unrecognised message. It is the deadline awaited below.
    port.noteMessageNeeds(20, 0);
    startCapture(port);
    ASSERT_EQ(0, startPortThreads());
    device.send("OK\r");
    ASSERT_TRUE(waitUntil([&] { return ok.recognised == 1; }));

    // Bytes that no device recognises are shown once the gap after them has passed.
    device.send("zz");
    // Both bytes must be in and the gap must be running from 0 before time moves. Otherwise "z"
    // could be shown alone, or the gap could be counted from the later time.
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().receiveLength == 2 && port.snapshot().pausedUntil == 20; }));
    clock.advance(20);
    ASSERT_TRUE(waitUntil([&] { return poster.count(gwindowMessageLink::captureMessage) == 1; }));
    EXPECT_EQ((std::vector<std::string>{"Message inconnu reçu|zz"}), captured());

    // Blocked in its read for the next message: an abort returns once the read has ended (it
    // would wait for ever otherwise), and the port then listens again for the next message. Its
    // idle state just after the abort is not looked at: the worker may be back in its next read.
    ASSERT_TRUE(waitUntil([&] { return !port.snapshot().idle; }));
    port.abort(0);
    device.send("OK\r");
    EXPECT_TRUE(waitUntil([&] { return ok.recognised == 2; }));
}

TEST_F(portThread, LeftOverInputAndEachExchangeAreCaptured)
{
    useManualClock();
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath(), {{kwDELAY, "0.001"}});
    poll(port, "A");
    startCapture(port);
    // Captured bytes are shown as hexadecimal codes: "A" as 41 and "12345" as 31 32 33 34 35.
    port.hexadecimal = 1;
    device.expect("A").answer("12345");
    ASSERT_EQ(0, startPortThreads());
    // The answer to a request that expects none stays in the input buffer. The script must be
    // finished before the second send is released, as it is that exchange which finds the
    // left-over bytes.
    ASSERT_TRUE(device.waitForScript(5000));
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().pausedUntil == 1; }));
    clock.advance(1);
    ASSERT_TRUE(device.waitForText("AA", 5000));
    // Three entries in order: the first exchange, the five left-over bytes found as the second
    // begins, then the second exchange, which reads like the first.
    ASSERT_TRUE(waitUntil([&] { return poster.count(gwindowMessageLink::captureMessage) >= 3; }));
    std::vector<std::string> entries = captured();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ("label|41 |(Pas de réponse requise)", entries[0]);
    EXPECT_EQ("Caractères superflus dans la mémoire tampon|31 32 33 34 35 ", entries[1]);
    EXPECT_EQ(entries[0], entries[2]);
}

// The device vanishes under a polled port (a write fails) or under a port blocked in its read.
void portThread::failDeviceUnder(bool waiting)
{
    useManualClock();
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath(), {{kwDELAY, "0.001"}, {kwWAIT_FOR_DATA, waiting ? "YES" : "NO"}});
    if (!waiting)
        poll(port, "A");
    ASSERT_EQ(0, startPortThreads());
    // Makes sure that the thread is where the case wants it before the line drops: blocked in its
    // read, or held by the 1 ms delay before its next send.
    if (waiting)
        ASSERT_TRUE(waitUntil([&] { return !port.snapshot().idle; }));
    else
        ASSERT_TRUE(waitUntil([&] { return port.snapshot().pausedUntil == int64_t(getTickCount() + 1); }));
    device.hangUp();
    // Releases the held send of the polled port, which then fails on the dropped line. A waiting
    // port needs no clock for this, as the hang-up ends its read.
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusClosed && !journal.lines().empty(); }));
    // Reopened every 250 ms, silently: one entry, and the thread waits rather than spins.
    for (int i = 0; i < 4; ++i)
        clock.advance(jserialPort::reopenInterval);
    EXPECT_EQ(jserialPort::statusClosed, port.snapshot().status);
    EXPECT_EQ((std::vector<std::string>{"R Le port P est en défaut\u00a0; il va être rouvert"}), journalTexts());
}

TEST_F(portThread, AFailingDeviceUnderAPolledPortIsJournaledOnceAndReopened) { failDeviceUnder(false); }

TEST_F(portThread, AFailingDeviceUnderAWaitingPortIsJournaledOnceAndReopened) { failDeviceUnder(true); }

TEST_F(portThread, HoldsWaitForTheThreadOnlyWhileItRuns)
{
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath());
    poll(port, "A");
    ASSERT_EQ(0, startPortThreads());
    ASSERT_TRUE(device.waitForText("A", 5000));
    {
        // The inner scope ends the hold before stopAllPorts, which needs the thread to be free to
        // finish.
        gportHold hold;
        hold.objects.append(&port);
        ASSERT_TRUE(hold.hold());
        EXPECT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusHeld; }));
    }
    EXPECT_TRUE(stopAllPorts(10000));
    gportHold after;
    after.objects.append(&port);
    EXPECT_TRUE(after.hold()); // no thread: nothing to wait for
}

TEST_F(portThread, AHoldersStopEndsItsExchangeAtOnceAndThePortPollsOnAfterIt)
{
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath());
    port.timeoutListeners.push_back(&listener);
    testPortRequest& polled = poll(port, "A\r");
    polled.replyExpected = 1;
    device.respond("A\r", "a\r");
    ASSERT_EQ(0, startPortThreads());
    ASSERT_TRUE(waitUntil([&] { return polled.notified >= 1; }));

    // The holder's exchange waits for a reply that never comes, far longer than the bound.
    testPortRequest held(port, "SILENCE\r");
    held.replyExpected = 1;
    held.replyTimeout = 20000;
    gevent stop{true, false};
    // -1 stands for "not run yet", so the 0 checked below must come from execute.
    int ok = -1;
    {
        gportHold hold;
        hold.objects.append(&port);
        ASSERT_TRUE(hold.hold(&stop));
        gevent done{true, false};
        // execute blocks until its exchange is over, so it runs on a thread of its own and leaves
        // the test's thread free to set the stop.
        std::thread holder([&] {
            ok = held.execute(g2portRequest::noSequence);
            done.set();
        });
        const bool sent = device.waitForText("SILENCE\r", 5000);
        stop.set();
        // Ended by the stop, not by the reply's time-out (the result below says which).
        const bool ended = done.wait(gtimeout(15000));
        // Joined before the assertions: a failing ASSERT returns from the test, and destroying a
        // std::thread that is still joinable ends the whole program.
        holder.join();
        ASSERT_TRUE(sent);
        ASSERT_TRUE(ended) << "the parked thread ended the holder's read";
    }
    EXPECT_EQ(0, ok);
    EXPECT_EQ(exchangeOutcome::aborted, held.result);
    EXPECT_TRUE(held.completionEvent.wait(gtimeout(0))) << "no reply handed on";
    EXPECT_EQ(0, held.notified.load());
    // The listener may have heard of the polled request's good replies, which come as 0. A 1 would
    // mean that the stopped exchange was counted as a time-out.
    for (int32_t timedOut : listener.seen())
        EXPECT_EQ(0, timedOut) << "not a time-out";

    // The abort ended with the hold: the thread polls again and reads its replies.
    const int heard = polled.notified;
    // Forgets what came before, so that the "A\r" awaited next was sent after the hold ended.
    device.clearReceived();
    ASSERT_TRUE(device.waitForText("A\r", 5000));
    ASSERT_TRUE(waitUntil([&] { return polled.notified > heard; }));
    EXPECT_EQ(exchangeOutcome::validReply, polled.lastNotified.load());
    EXPECT_NE(jserialPort::statusHeld, port.snapshot().status);
}

TEST_F(portThread, ASuspensionTellsThePolledRequestsOnceThatTheirValuesAreNoLongerCurrent)
{
    deviceSimulator device;
    jserialPort& port = makePort("P", device.devicePath());
    testPortRequest& a = poll(port, "A");
    testPortRequest& b = poll(port, "B");
    ASSERT_EQ(0, startPortThreads());
    ASSERT_TRUE(device.waitForText("AB", 5000));
    EXPECT_EQ(0, a.notCurrent.load()) << "polling runs";

    port.suspend();
    // runWaiters above 0 means that a command stands waiting for the port to run again, so the
    // suspension has taken hold and no further send is under way.
    ASSERT_TRUE(waitUntil([&] { return a.notCurrent == 1 && b.notCurrent == 1 && port.runWaiters > 0; }));
    // One command at a time gives current values: the next wait does not tell again.
    const int sent = a.sends + b.sends;
    // Lets the waiting command through without ending the suspension. The thread goes on to the
    // next one and waits again.
    port.releaseWaitingCommands();
    ASSERT_TRUE(waitUntil([&] { return a.sends + b.sends > sent && port.runWaiters > 0; }));
    // Empties the request queue before the count is checked, so that a second notice still on its
    // way would be seen.
    drainRequests();
    EXPECT_EQ(1, a.notCurrent.load());

    port.resume(true);
    // The released command accounts for one send after "sent". More than two shows that polling
    // has really started again.
    ASSERT_TRUE(waitUntil([&] { return a.sends + b.sends > sent + 2; }));
    port.suspend();
    EXPECT_TRUE(waitUntil([&] { return a.notCurrent == 2 && b.notCurrent == 2; })) << "a new suspension";
    port.resume(true);
}

TEST_F(portThread, ASuspensionTellsAsItBeginsWhileNoCommandWaitsAndOnlyThen)
{
    useManualClock();
    deviceSimulator device, early;
    jserialPort& port = makePort("P", device.devicePath(), {{kwDELAY, "0.02"}});
    testPortRequest& r = poll(port, "A");
    // Suspended before its thread runs: its first command tells.
    jserialPort& before = makePort("BEFORE", early.devicePath());
    testPortRequest& e = poll(before, "E");
    before.suspend();
    ASSERT_EQ(0, startPortThreads());
    // This port was suspended before it had a thread, so there was no running poll to tell at that
    // moment. The notice comes with the first command that finds the way closed.
    ASSERT_TRUE(waitUntil([&] { return e.notCurrent == 1 && before.runWaiters > 0; }));

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The next command waits out the port's DELAY: none stands at the closed way yet.
        ASSERT_TRUE(waitUntil([&] { return port.snapshot().pausedUntil == int64_t(getTickCount() + 20); }));
        port.suspend();
        EXPECT_TRUE(waitUntil([&] { return r.notCurrent == round; })) << "told as it began";
        // Ends the delay, so the command now meets the closed way. This is the moment at which a
        // second notice could wrongly be given.
        clock.advance(20);
        ASSERT_TRUE(waitUntil([&] { return port.runWaiters > 0; }));
        drainRequests();
        EXPECT_EQ(round, r.notCurrent.load()) << "the command that found the way closed tells nothing more";
        port.resume(true);
    }
    drainRequests();
    EXPECT_EQ(1, e.notCurrent.load());
    // The port was suspended from the start, so its "E" was held back however often the other port
    // was suspended and resumed.
    EXPECT_TRUE(early.received().empty());
    before.resume(true);
}

TEST_F(portThread, StopEndsEveryKindOfWait)
{
    useManualClock();
    tempDir dir;
    deviceSimulator polled, waiting, suspended;
    // Four ports, each in another kind of wait: a delay of 100 s, a read, the pause before
    // reopening and a suspension. The clock is not advanced, so none of the timed waits can run
    // out by itself and the stop has to end them.
    poll(makePort("POLLED", polled.devicePath(), {{kwDELAY, "100"}}), "A");
    makePort("WAITING", waiting.devicePath(), {{kwWAIT_FOR_DATA, "YES"}});
    makePort("MISSING", dir.file("none"));
    jserialPort& held = makePort("SUSPENDED", suspended.devicePath());
    poll(held, "S");
    held.suspend();
    ASSERT_EQ(0, startPortThreads());
    ASSERT_TRUE(polled.waitForText("A", 5000));
    ASSERT_TRUE(waitUntil([&] { return held.snapshot().status == jserialPort::statusSuspended; }));
    EXPECT_TRUE(stopAllPorts(10000));
    EXPECT_EQ(0, portThreadCounter());
    EXPECT_TRUE(suspended.received().empty());
}

namespace {
// How a device goes away under a polled port whose path is a link to it.
enum class vanishing {
    exits,           // its program ends: the line drops and the link goes with it
    linkGoes,        // the link goes first (the port goes on with its open line), then the line drops
    hangsUpMidReply, // the line drops after half a reply
};

// One case of the recovery test. The name becomes the end of the test's name.
struct lostDevice {
    const char* name;
    vanishing how;
};

class portRecovery : public portThread, public ::testing::WithParamInterface<lostDevice> {
protected:
    // Makes a new simulator behind the same link. The old one must be gone by then, as
    // unplugDevice sees to: assigning over a live one would destroy it after the new one had made
    // the link, and a device takes its link with it.
    void plugDevice()
    {
        device = std::make_unique<deviceSimulator>(link);
        device->respond("Q", "ok\r");
    }
    // The last state told to the listeners: 1 for a time-out, 0 once replies come again, -1 while
    // nothing has been told.
    int32_t lastTimeoutState()
    {
        std::vector<int32_t> seen = listener.seen();
        return seen.empty() ? -1 : seen.back();
    }
    // Takes the device away as the parameter says. Each case ends in the reset below, which for
    // "exits" is the whole event.
    void unplugDevice(jserialPort& port, testPortRequest& r)
    {
        switch (GetParam().how) {
        case vanishing::exits: break;
        case vanishing::linkGoes: {
            ASSERT_EQ(0, ::unlink(link.c_str()));
            const int notified = r.notified;
            // One reply may have been under way when the link went. A second proves that polling
            // goes on over the open line without it.
            ASSERT_TRUE(waitUntil([&] { return r.notified >= notified + 2; }));
            EXPECT_EQ(exchangeOutcome::validReply, r.lastNotified);
            device->hangUp();
            break;
        }
        case vanishing::hangsUpMidReply:
            device->respond("Q", "o");
            // Cleared so that the "Q" awaited is a new one, answered with "o" and no CR. The clock
            // stands still, so the reply cannot time out before the line drops.
            device->clearReceived();
            ASSERT_TRUE(device->waitForText("Q", 5000));
            ASSERT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusAwaitingReply; }));
            device->hangUp();
            break;
        }
        device.reset();
    }

    tempDir dir;
    // Declared after dir, because its initialiser uses it.
    std::string link = dir.file("ligne");
    std::unique_ptr<deviceSimulator> device;
};
}

TEST_P(portRecovery, ThePortIsReopenedUntilTheDeviceIsBackAndEachFailureSeriesIsJournaledOnce)
{
    useManualClock();
    plugDevice();
    jserialPort& port = makePort("P", link);
    port.timeoutListeners.push_back(&listener);
    testPortRequest& r = poll(port, "Q");
    r.replyExpected = 1;
    ASSERT_EQ(0, startPortThreads());
    ASSERT_TRUE(waitUntil([&] { return r.lastNotified == exchangeOutcome::validReply; }));

    const std::string fault = "R Le port P est en défaut\u00a0; il va être rouvert";
    std::vector<std::string> expected;
    for (int series = 1; series <= 2; ++series) {
        unplugDevice(port, r);
        ASSERT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusClosed; }));
        // Every attempt to reopen is a failed exchange: the device's time-outs are counted.
        const int notified = r.notified;
        for (int attempt = 0; attempt < 4; ++attempt)
            nextAttempt(port);
        // Four attempts must bring four more failed notifications, so the request is told of each
        // failure although the journal is not.
        ASSERT_TRUE(waitUntil([&] { return r.notified >= notified + 4; }));
        EXPECT_EQ(exchangeOutcome::noReply, r.lastNotified);
        EXPECT_TRUE(waitUntil([&] { return lastTimeoutState() == 1; }));
        // The expected journal grows with the series: fault, opened, fault, opened. Comparing the
        // whole list each time shows that the attempts in between added nothing.
        expected.push_back(fault);
        EXPECT_EQ(expected, journalTexts()) << "series " << series;

        // Back behind the same link: opened at the next attempt and polled again.
        nextAttempt(port, [&] { plugDevice(); });
        ASSERT_TRUE(device->waitForText("Q", 5000)) << "series " << series;
        ASSERT_TRUE(waitUntil([&] { return r.lastNotified == exchangeOutcome::validReply; }));
        EXPECT_TRUE(waitUntil([&] { return lastTimeoutState() == 0; }));
        expected.push_back("G Port P ouvert");
        EXPECT_EQ(expected, journalTexts()) << "series " << series;
    }
}

// The lambda turns each case's name into the end of the test's name. GoogleTest wants these names
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, portRecovery,
                         ::testing::Values(lostDevice{"DeviceExits", vanishing::exits},
                                           lostDevice{"LinkGoesThenLineDrops", vanishing::linkGoes},
                                           lostDevice{"HangsUpMidReply", vanishing::hangsUpMidReply}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// What became of the link of a port whose terminal hears nothing: the device's old terminal,
// whose number another program took while the device was away.
enum class linkNow {
    movedToTheDevice, // the device came back on a terminal of its own and moved its link there
    gone,             // names nothing
    sameTerminal,     // made again, to the terminal the port holds
};

struct staleLink {
    const char* name;
    linkNow now;
};

// Needs nothing beyond the base fixture: the test makes its own link and its two simulators.
class staleLinkRecovery : public portThread, public ::testing::WithParamInterface<staleLink> {};
}

TEST_P(staleLinkRecovery, APortThatHearsNothingReopensWhereItsLinkLeadsOnlyWhenThatIsAnotherDevice)
{
    useManualClock();
    tempDir dir;
    const std::string link = dir.file("ligne");
    // The link first leads to the stranger, which gives no answer, so the port polls a terminal
    // that is open but silent. The device that would answer is reached only in the case where the
    // link is moved to it.
    deviceSimulator stranger, device;
    device.respond("Q", "ok\r");
    pointLinkAt(link, stranger.terminalPath());
    jserialPort& port = makePort("P", link);
    testPortRequest& r = poll(port, "Q");
    r.replyExpected = 1;
    r.replyTimeout = 100;
    ASSERT_EQ(0, startPortThreads());
    ASSERT_TRUE(stranger.waitForText("Q", 5000));
    ASSERT_TRUE(waitUntil([&] {
        const jserialPort::runTimeState s = port.snapshot();
        return s.status == jserialPort::statusAwaitingReply && s.replyDeadline == getTickCount() + 100;
    }));

    // The link changes while the reply is awaited, so the port still holds the stranger's line
    // when the time-out leads it to look at the link again.
    switch (GetParam().now) {
    case linkNow::movedToTheDevice: pointLinkAt(link, device.terminalPath()); break;
    case linkNow::gone: ASSERT_EQ(0, ::unlink(link.c_str())); break;
    case linkNow::sameTerminal: pointLinkAt(link, stranger.terminalPath()); break;
    }
    // Cleared before time moves. Any "Q" found here later was sent after the time-out: expected if
    // the port stays, forbidden if it leaves.
    stranger.clearReceived();
    clock.advance(100);
    ASSERT_TRUE(waitUntil([&] { return r.notified >= 1; }));
    EXPECT_EQ(exchangeOutcome::noReply, r.lastNotified);

    if (GetParam().now != linkNow::movedToTheDevice) {
        // The line it holds is the only one named: it goes on there, and nothing is news.
        EXPECT_TRUE(stranger.waitForText("Q", 5000));
        EXPECT_TRUE(device.received().empty());
        EXPECT_TRUE(journalTexts().empty());
        return;
    }
    // Finding another device behind the link closes the port first. It is opened there at the next
    // attempt, after the usual interval.
    nextAttempt(port);
    ASSERT_TRUE(device.waitForText("Q", 5000));
    ASSERT_TRUE(waitUntil([&] { return r.lastNotified == exchangeOutcome::validReply; }));
    EXPECT_TRUE(stranger.received().empty());
    EXPECT_EQ((std::vector<std::string>{"R Le port P désigne maintenant " + device.terminalPath() + "\u00a0; il va être rouvert",
                                        "G Port P ouvert"}),
              journalTexts());
}

INSTANTIATE_TEST_SUITE_P(, staleLinkRecovery,
                         ::testing::Values(staleLink{"MovedToTheDevice", linkNow::movedToTheDevice},
                                           staleLink{"Gone", linkNow::gone},
                                           staleLink{"MadeAgainToTheSameTerminal", linkNow::sameTerminal}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(portThread, APortWhoseDeviceWentNeverPollsTheTerminalThatTookItsNumber)
{
    useManualClock();
    tempDir dir;
    const std::string link = dir.file("ligne");
    auto device = std::make_unique<deviceSimulator>();
    device->respond("Q", "ok\r");
    const std::string terminal = device->terminalPath();
    pointLinkAt(link, terminal);
    // Held before the port holds the line alone.
    heldTerminalNumber held(terminal);
    jserialPort& port = makePort("P", link);
    testPortRequest& r = poll(port, "Q");
    r.replyExpected = 1;
    ASSERT_EQ(0, startPortThreads());
    ASSERT_TRUE(waitUntil([&] { return r.lastNotified == exchangeOutcome::validReply; }));

    // Killed, the device leaves its link naming its terminal, whose number another program takes.
    device.reset();
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusClosed; }));
    // Taken once the port has closed. The last simulator returned is used as the other program
    // that now has the device's number.
    std::vector<std::unique_ptr<deviceSimulator>> others = held.take();
    ASSERT_FALSE(others.empty()) << "another program took " << terminal;
    deviceSimulator& stranger = *others.back();
    const int notified = r.notified;
    for (int attempt = 0; attempt < 4; ++attempt)
        nextAttempt(port);
    // Still in fault: each attempt's exchange fails, as while the device is missing.
    ASSERT_TRUE(waitUntil([&] { return r.notified >= notified + 4; }));
    // A time-out result and an empty stranger together show that the attempts failed without
    // anything being written to the terminal that now has the number.
    EXPECT_EQ(exchangeOutcome::noReply, r.lastNotified);
    EXPECT_EQ(jserialPort::statusClosed, port.snapshot().status);
    EXPECT_TRUE(stranger.received().empty());
    // Two entries for the fault and the four attempts: the fault itself, then the reason for not
    // reopening, given once and not at every attempt.
    const std::vector<std::string> refused = {
        "R Le port P est en défaut\u00a0; il va être rouvert",
        "R Le port P n'est pas rouvert\u00a0: son lien désigne toujours " + terminal +
            ", qui est maintenant le terminal d'un autre programme\u00a0; le port reste en défaut jusqu'à ce que son lien "
            "soit refait"};
    EXPECT_EQ(refused, journalTexts());

    // The device restarted: a terminal of its own, and its link made again to it.
    nextAttempt(port, [&] {
        device = std::make_unique<deviceSimulator>(link);
        device->respond("Q", "ok\r");
    });
    ASSERT_TRUE(device->waitForText("Q", 5000));
    ASSERT_TRUE(waitUntil([&] { return r.lastNotified == exchangeOutcome::validReply; }));
    EXPECT_TRUE(stranger.received().empty());
    std::vector<std::string> expected = refused;
    expected.push_back("G Port P ouvert");
    EXPECT_EQ(expected, journalTexts());
}

TEST_F(portThread, AnotherPortPollsOnWhileOneReopensItsDevice)
{
    useManualClock();
    tempDir dir;
    const std::string link = dir.file("nord");
    auto north = std::make_unique<deviceSimulator>(link);
    deviceSimulator south;
    jserialPort& lost = makePort("NORD", link);
    poll(lost, "A");
    jserialPort& kept = makePort("SUD", south.devicePath());
    testPortRequest& b = poll(kept, "B");
    ASSERT_EQ(0, startPortThreads());
    ASSERT_TRUE(north->waitForText("A", 5000));
    ASSERT_TRUE(south.waitForText("B", 5000));

    north.reset();
    ASSERT_TRUE(waitUntil([&] { return lost.snapshot().status == jserialPort::statusClosed; }));
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Counted before the attempt. The kept port has no DELAY, so its rounds do not depend on
        // the clock, and two more sends show that it polled on while the other was trying.
        const int sent = b.sends;
        nextAttempt(lost);
        ASSERT_TRUE(waitUntil([&] { return b.sends >= sent + 2; })) << "attempt " << attempt;
    }
    nextAttempt(lost, [&] { north = std::make_unique<deviceSimulator>(link); });
    // The simulator is new and starts with nothing received, so "AA" means two rounds since the
    // port was reopened.
    ASSERT_TRUE(north->waitForText("AA", 5000));
    EXPECT_EQ((std::vector<std::string>{"R Le port NORD est en défaut\u00a0; il va être rouvert", "G Port NORD ouvert"}),
              journalTexts());
}

TEST_F(portThread, AWaitingPortHearsItsDeviceAgainOnceItIsBack)
{
    useManualClock();
    tempDir dir;
    const std::string link = dir.file("ligne");
    auto device = std::make_unique<deviceSimulator>(link);
    jserialPort& port = makePort("P", link, {{kwWAIT_FOR_DATA, "YES"}});
    port.receivers.push_back(&ok);
    port.noteMessageNeeds(20, 0);
    ASSERT_EQ(0, startPortThreads());
    device->send("OK\r");
    ASSERT_TRUE(waitUntil([&] { return ok.recognised == 1; }));

    device.reset();
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusClosed; }));
    // Two attempts fail before the device returns at the third, so the port has to go on trying
    // rather than succeed by being reopened at once.
    nextAttempt(port);
    nextAttempt(port);
    nextAttempt(port, [&] { device = std::make_unique<deviceSimulator>(link); });
    // Ready and not idle: the port is open and its thread is back in its read. The receivers are
    // not registered again, so the second recognition shows that they outlast the closing.
    ASSERT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusReady && !port.snapshot().idle; }));
    device->send("OK\r");
    EXPECT_TRUE(waitUntil([&] { return ok.recognised == 2; }));
}
