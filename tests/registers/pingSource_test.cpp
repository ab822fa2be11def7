/*
 * Checks the SOURCE PING block of bistate registers and the moments at which a probe is asked for,
 * without sending anything to a host. The fixture puts a manual clock and a counting prober in
 * place of the installed ones; the timer service then calls the prober from its own side while the
 * test moves the clock and waits for the count. The probe's outcome is played by setting the
 * register's state directly. Probes must be allowed and the timer service started before the count
 * can move.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "registerFixture.h"
#include "base/gintervalTimer.h"
#include "definition/gdatabaseTableType.h"
#include "platform/clock.h"
#include "registers/gpingSource.h"
#include "registers/gregisterBistateSupplement.h"
#include "support/waitUntil.h"

namespace {

// Counts the probes it is asked for and remembers the last source.
class countingProber : public ghostProber {
public:
    // The source is stored before the count goes up, so a test that has seen the new count also
    // reads the source that belongs to it.
    void probeDue(gpingSource& source) override
    {
        last = &source;
        ++asked;
    }
    // Atomic because the timer service counts while the test thread reads.
    std::atomic<int> asked{0};
    std::atomic<gpingSource*> last{nullptr};
};

// The replaced clock and prober are kept and put back, so the next test finds the ones that were
// installed before.
class pingSource : public registerTest {
protected:
    pingSource()
    {
        previousClock = gclock::install(&clock);
        previousProber = ghostProber::install(&prober);
    }
    ~pingSource() override
    {
        // The service is stopped first: it uses the clock and the prober, and both are members
        // that disappear after this destructor.
        stopTimerService();
        ghostProber::install(previousProber);
        gclock::install(previousClock);
    }
    // The cast to a reference throws std::bad_cast if the register has another kind of source, so
    // a wrong setup ends the test at once.
    static gpingSource& source(gregister& reg) { return dynamic_cast<gpingSource&>(*reg.getBistateSupplement()->source); }

    gmanualClock clock;
    countingProber prober;
    gclock* previousClock = nullptr;
    ghostProber* previousProber = nullptr;
};

TEST_F(pingSource, KeywordsAndCompleteness)
{
    // An interval must be strictly longer than a whole probe. The lengths in these rows fit
    // timeout * retries + 500 ms: the defaults give 500 * 1 + 500 = 1000, TIMEOUT 1 gives 1500,
    // and TIMEOUT 0.5 with RETRIES 3 gives 2000, which INTERVAL 2 does not exceed. This is checked
    // at the END of the source, so those rows stop there, while complete rows need a second END
    // for the register.
    const struct {
        const char* name;
        const char* lines;
        int expected;
    } rows[] = {
        {"address and interval", "ADDRESS 10.0.0.9\nINTERVAL 5\nEND\nEND\n", setter::complete},
        {"1.5 s is longer than the default probe of 1000 ms", "ADDRESS 10.0.0.9\nINTERVAL 1.5\nEND\nEND\n", setter::complete},
        {"1.5 s is not longer than a probe of 1500 ms", "ADDRESS 10.0.0.9\nINTERVAL 1.5\nTIMEOUT 1\nEND\n", setter::incomplete},
        {"1 s is not longer than 1500 ms", "ADDRESS 10.0.0.9\nINTERVAL 1\nTIMEOUT 1\nRETRIES 1\nEND\n", setter::incomplete},
        {"1 s is not longer than the default probe of 1000 ms", "ADDRESS 10.0.0.9\nINTERVAL 1\nEND\n", setter::incomplete},
        {"retries make the probe longer", "ADDRESS 10.0.0.9\nINTERVAL 2\nTIMEOUT 0.5\nRETRIES 3\nEND\n", setter::incomplete},
        {"no ADDRESS", "INTERVAL 5\nEND\n", setter::incomplete},
        {"no INTERVAL", "ADDRESS 10.0.0.9\nEND\n", setter::incomplete},
        {"INTERVAL below 1 s", "INTERVAL 0.999\n", setter::badValue},
        {"INTERVAL twice", "INTERVAL 5\nINTERVAL 6\n", setter::givenTwice},
        {"TIMEOUT 0", "TIMEOUT 0\n", setter::badValue},
        {"TIMEOUT twice", "TIMEOUT 1\nTIMEOUT 1\n", setter::givenTwice},
        {"RETRIES 0", "RETRIES 0\n", setter::badValue},
        {"RETRIES negative", "RETRIES -2\n", setter::badValue},
        {"RETRIES twice", "RETRIES 2\nRETRIES 3\n", setter::givenTwice},
        {"a second ADDRESS", "ADDRESS 10.0.0.9\nADDRESS 10.0.0.8\n", setter::givenTwice},
        {"ADDRESS with a port", "ADDRESS 10.0.0.9:7\n", setter::badValue},
        {"ADDRESS as a host name", "ADDRESS routeur\n", setter::badValue},
        {"ADDRESS with a trailing item", "ADDRESS 10.0.0.9, 5\n", setter::badValue},
        {"ERROR_AS_ALARM word", "ERROR_AS_ALARM PEUT-ETRE\n", setter::badValue},
    };
    int n = 0;
    for (const auto& r : rows) {
        const std::string name = "P" + std::to_string(n++);
        EXPECT_EQ(r.expected, define(bistateRegisterType, name.c_str(), std::string("SOURCE PING\n") + r.lines)) << r.name;
    }

    gpingSource& defaults = source(bistate("D", "SOURCE PING\nADDRESS 10.0.0.9\nINTERVAL 2\nEND\nEND\n"));
    // The block gives times in seconds and the fields hold milliseconds, so INTERVAL 2 is 2000
    // below.
    EXPECT_EQ(500, defaults.timeout) << "TIMEOUT not given";
    EXPECT_EQ(1, defaults.retries) << "RETRIES not given";
    EXPECT_EQ(gyesNo::no, defaults.errorAsAlarm);
    EXPECT_EQ(2000, defaults.interval);
    EXPECT_EQ(0, defaults.needsRefresh());
}

TEST_F(pingSource, TheTimerServiceAsksForProbesAtTheInterval)
{
    gregister& reg = bistate("R", "SOURCE PING\nADDRESS 10.0.0.9\nINTERVAL 2\nEND\nEND\n");
    ASSERT_EQ(1, allowHostProbes());
    ASSERT_EQ(1, startTimerService());
    // The clock has not moved yet, so this probe comes from the start of the service and not from
    // an interval that has passed.
    ASSERT_TRUE(waitUntil([&] { return prober.asked == 1; })) << "the first probe at the start";
    EXPECT_EQ(&source(reg), prober.last.load());
    // One millisecond short of the interval must not ask; the next one completes 2000 ms.
    clock.advance(1999);
    EXPECT_EQ(1, prober.asked);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return prober.asked == 2; }));
    clock.advance(2000);
    ASSERT_TRUE(waitUntil([&] { return prober.asked == 3; }));
}

TEST_F(pingSource, AnUnmaskAsksAtOnceAndPutsTheRegisterInError)
{
    gregister& reg = bistate("R", "SOURCE PING\nADDRESS 10.0.0.9\nINTERVAL 60\nEND\nEND\n");
    ASSERT_EQ(1, allowHostProbes());
    ASSERT_EQ(1, startTimerService());
    ASSERT_TRUE(waitUntil([&] { return prober.asked == 1; }));
    // Gives the register a valid state, without which the error expected after the unmask could be
    // the one it started with.
    reg.getBistateSupplement()->setState(1, 1, 0); // the probe's outcome
    ASSERT_EQ(0, reg.error);

    const size_t lines = journal.lines().size();
    reg.setOperatorMask(maskState::masked, registerNews::quiet);
    EXPECT_EQ(0, reg.error) << "a mask changes nothing";
    EXPECT_EQ(1, prober.asked);
    reg.setOperatorMask(maskState::unmasked, registerNews::quiet);
    EXPECT_EQ(1, reg.error) << "no valid state until the next probe";
    // The manual clock is never advanced in this test, so the 60 s interval cannot have caused the
    // second request.
    ASSERT_TRUE(waitUntil([&] { return prober.asked == 2; })) << "asked at once, long before the interval";
    EXPECT_EQ(lines, journal.lines().size()) << "no journal line";
}

}
