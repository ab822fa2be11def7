/*
 * Checks when the automatic sign-off timer is set and whom it may sign off. Two fakes are
 * installed as the timer host and the sign-on state; arming reads the state and calls the host,
 * and the tests call the timer procedure by hand instead of waiting. The sign-on count ties a
 * timer to the sign-on it was armed for.
 */
#include <gtest/gtest.h>

#include <vector>

#include "network/gsessionTimer.h"

namespace {

class frameTimer : public gsessionTimerHost {
public:
    void killSessionTimer() override { events.push_back(-1); }
    void setSessionTimer(uint32_t ms) override { events.push_back(static_cast<int64_t>(ms)); }
    // Wider than the 32-bit durations, so no setting can be mistaken for the -1 of a kill.
    std::vector<int64_t> events; // -1 a kill, else a setting
};

class signOnState : public gsessionSignOn {
public:
    gmutex& lock() override { return mutex; }
    bool isSignedOn() override { return signedOn; }
    uint32_t sessionDuration() override { return duration; }
    uint32_t signOnCount() override { return count; }
    void autoSignOff() override
    {
        ++signedOff;
        signedOn = false;
    }
    void signOn(uint32_t ms)
    {
        signedOn = true;
        duration = ms;
        // A new count for each sign-on is what lets an old timer be recognised.
        ++count;
    }

    gmutex mutex;
    bool signedOn = false;
    uint32_t duration = 0;
    uint32_t count = 0;
    int signedOff = 0;
};

class sessionTimer : public ::testing::Test {
protected:
    sessionTimer()
    {
        gsessionTimerHost::install(&frame);
        gsessionSignOn::install(&state);
    }
    ~sessionTimer() override
    {
        // Runs before frame and state are destroyed, so the installed pointers never outlast them.
        gsessionTimerHost::install(nullptr);
        gsessionSignOn::install(nullptr);
    }
    frameTimer frame;
    signOnState state;
};

TEST_F(sessionTimer, ArmedOnlyForASessionThatEnds)
{
    armSessionTimer();
    state.signOn(0);
    armSessionTimer();
    state.signOn(60000);
    armSessionTimer();
    // Each call kills first; only the third, with a session of 60000 ms, also sets.
    EXPECT_EQ((std::vector<int64_t>{-1, -1, -1, 60000}), frame.events);

    // Without a main frame nothing is killed or set, and nothing fails.
    gsessionTimerHost::install(nullptr);
    armSessionTimer();
    sessionTimerProc();
    EXPECT_EQ(4u, frame.events.size());
}

TEST_F(sessionTimer, ExpiryEndsOnlyTheSignOnItWasArmedFor)
{
    state.signOn(1000);
    armSessionTimer();
    sessionTimerProc();
    EXPECT_EQ(1, state.signedOff);
    EXPECT_EQ((std::vector<int64_t>{-1, 1000, -1}), frame.events) << "the procedure kills its timer first";

    // A user who signed on again since the timer was armed keeps the session.
    state.signOn(1000);
    armSessionTimer();
    // Not armed again: the timer still belongs to the sign-on before this one.
    state.signOn(5000);
    sessionTimerProc();
    EXPECT_EQ(1, state.signedOff);
    // Nobody signed on: nothing to sign off.
    state.signedOn = false;
    sessionTimerProc();
    EXPECT_EQ(1, state.signedOff);
}

}
