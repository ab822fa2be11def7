/*
 * Runs the real threaded host prober for SOURCE PING registers, with a scripted pinger and a
 * manual clock in place of the network and real time. A timer expiry starts a probe, its echoes
 * run on another thread, and the outcome comes back through the request queue. A test therefore
 * scripts the answers, defines the register, calls start(), and reads the register only after the
 * probe has ended and the queue is drained.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "registerFixture.h"
#include "base/gintervalTimer.h"
#include "base/grequest.h"
#include "base/gsyncObjects.h"
#include "definition/gdatabaseTableType.h"
#include "platform/clock.h"
#include "registers/ghostProbe.h"
#include "registers/gpingSource.h"
#include "registers/gregisterBistateSupplement.h"
#include "support/drainRequests.h"
#include "support/waitUntil.h"

namespace {

// Answers from a script (then the last answer again); a silent echo takes its whole time-out
// on the manual clock, as a real one would. held: the next echo waits until released.
class scriptedPinger : public ghostPinger {
public:
    scriptedPinger(gmanualClock& clock) : clock(clock) {}
    int ping(uint32_t address, uint32_t timeoutMs) override
    {
        (void)address;
        if (held) {
            // Set before the wait, so that a test can tell the echo is under way and act in the
            // middle of it.
            inEcho = true;
            release.wait();
        }
        int answer;
        {
            std::lock_guard<std::mutex> hold(guard);
            // The last answer is never removed, so the list does not run empty; a script must hold
            // at least one answer.
            answer = answers.front();
            if (answers.size() > 1)
                answers.pop_front();
        }
        if (answer == 0)
            clock.advance(timeoutMs);
        // Counted after the clock has moved, so whoever sees the new count also sees the time the
        // echo took.
        ++calls;
        return answer;
    }
    void script(std::deque<int> list)
    {
        std::lock_guard<std::mutex> hold(guard);
        answers = std::move(list);
    }
    gmanualClock& clock;
    std::mutex guard;
    std::deque<int> answers{0};
    std::atomic<int> calls{0};
    std::atomic<bool> held{false};
    std::atomic<bool> inEcho{false};
    gevent release{true, false};
};

class hostProbe : public registerTest {
protected:
    hostProbe() : pinger(clock)
    {
        // Each install hands back the object it replaces, which the destructor puts back.
        previousClock = gclock::install(&clock);
        previousPinger = ghostPinger::install(&pinger);
        previousProber = ghostProber::install(&gthreadHostProber::instance());
        EXPECT_TRUE(startRequestQueue());
    }
    ~hostProbe() override
    {
        // Comes first because stopHostProbes waits for a running echo, and a held one would block
        // it forever. The clock and pinger are put back only after the probes, timer and queue
        // have stopped, as those may still use them.
        pinger.release.set();
        stopHostProbes();
        stopTimerService();
        stopRequestQueue();
        flushRequestQueue();
        ghostProber::install(previousProber);
        ghostPinger::install(previousPinger);
        gclock::install(previousClock);
    }
    gregister& pinged(const std::string& lines)
    {
        return bistate("R", "SOURCE PING\nADDRESS 10.0.0.9\nINTERVAL 60\n" + lines + "END\nEND\n");
    }
    void start()
    {
        // Probes are allowed before the timer starts, because the first one is due without the
        // clock moving.
        ASSERT_EQ(1, allowHostProbes());
        ASSERT_EQ(1, startTimerService());
    }
    // Waits for the probe of that many echoes in all to end and its outcome to be applied.
    void settled(int calls)
    {
        // The count covers all echoes since the test began, not those of the latest probe.
        ASSERT_TRUE(waitUntil([&] { return pinger.calls.load() == calls && runningHostProbes() == 0; }))
            << pinger.calls.load() << " echoes";
        drainRequests();
    }

    // Declared before pinger, which keeps a reference to it: members are built in this order and
    // destroyed in reverse.
    gmanualClock clock;
    scriptedPinger pinger;
    gclock* previousClock = nullptr;
    ghostPinger* previousPinger = nullptr;
    ghostProber* previousProber = nullptr;
};

// How one probe ends: what the pinger answers, how many echoes it takes, what the register shows.
struct probeOutcome {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    int answer; // 1 echo, 0 silence, -1 no ICMP on this machine
    const char* lines;
    int echoes;
    int error;
    int state;
    uint64_t elapsedMs; // silent echoes take their whole time-out
};

class hostProbeOutcome : public hostProbe, public ::testing::WithParamInterface<probeOutcome> {};

TEST_P(hostProbeOutcome, SetsTheRegister)
{
    const probeOutcome& c = GetParam();
    pinger.script({c.answer});
    gregister& reg = pinged(c.lines);
    start();
    settled(c.echoes);
    EXPECT_EQ(c.elapsedMs, clock.tickCount());
    EXPECT_EQ(c.error, reg.error);
    EXPECT_EQ(c.state, reg.state);
}

// Three silent echoes of 1 s move the clock by 3000 ms. Without ICMP an echo returns at once, so
// three of them leave it at 0; ERROR_AS_ALARM makes that case retry and end as an alarm.
INSTANTIATE_TEST_SUITE_P(hostProbe, hostProbeOutcome,
                         ::testing::Values(probeOutcome{"AnAnswerAtTheFirstEcho", 1, "RETRIES 3\nTIMEOUT 1\n", 1, 0, 0, 0},
                                           probeOutcome{"ASilentHostAfterItsRetries", 0, "RETRIES 3\nTIMEOUT 1\n", 3, 0, 1, 3000},
                                           probeOutcome{"NoIcmpWithErrorAsAlarmIsASilentHost", -1,
                                                        "RETRIES 3\nTIMEOUT 1\nERROR_AS_ALARM YES\n", 3, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(hostProbe, WithoutIcmpTheRegisterIsInErrorAtEachExpiryUnlessErrorsAreAlarms)
{
    pinger.script({-1});
    gregister& reg = pinged("RETRIES 3\nTIMEOUT 1\n");
    start();
    settled(1);
    EXPECT_EQ(1, reg.error);
    // Clears the first error, so that the check below can only pass through a second probe.
    onRequestQueue([&] { reg.setError(registerError::cleared, registerNews::quiet); });
    // One INTERVAL of 60 s.
    clock.advance(60000);
    settled(2);
    EXPECT_EQ(1, reg.error) << "again at the next expiry";
}

TEST_F(hostProbe, AMaskedRegisterIsNotProbedUntilUnmasked)
{
    pinger.script({1});
    gregister& reg = pinged("");
    // Masked before start(), so that even the first expiry finds the mask in place.
    reg.setOperatorMask(maskState::masked, registerNews::quiet);
    start();
    clock.advance(60000);
    clock.advance(60000);
    // The timer service fired twice; a probe would have counted.
    drainRequests();
    EXPECT_EQ(0, pinger.calls.load());
    EXPECT_EQ(0, runningHostProbes());
    onRequestQueue([&] { reg.setOperatorMask(maskState::unmasked, registerNews::quiet); });
    // Asks for at least one echo where settled() wants an exact count. The clock does not move
    // here, so unmasking alone must bring the probe.
    ASSERT_TRUE(waitUntil([&] { return pinger.calls.load() >= 1 && runningHostProbes() == 0; }));
    drainRequests();
    EXPECT_EQ(0, reg.state);
    EXPECT_EQ(0, reg.error);
}

TEST_F(hostProbe, TheCloseWaitsForTheRunningEchoAndQueuesNothingMore)
{
    // A silent host with three retries would get three echoes, so a count of one shows that the
    // close cut the probe short.
    pinger.script({0});
    pinger.held = true;
    gregister& reg = pinged("RETRIES 3\nTIMEOUT 1\n");
    start();
    ASSERT_TRUE(waitUntil([&] { return pinger.inEcho.load(); }));
    std::atomic<bool> closed{false};
    // stopHostProbes blocks until the echo ends, so it needs its own thread while this one
    // releases the echo.
    std::thread closing([&] {
        stopHostProbes();
        closed = true;
    });
    EXPECT_FALSE(waitUntil([&] { return closed.load(); }, 100)) << "the close waits for the echo";
    pinger.release.set();
    closing.join();
    EXPECT_EQ(1, pinger.calls.load()) << "no retry once the close began";
    EXPECT_EQ(0, runningHostProbes());
    drainRequests();
    // An applied silent outcome would have cleared the error and set the state.
    EXPECT_EQ(1, reg.error) << "no outcome queued: the register still has no state";
}

}
