/*
 * Checks the blink step, first by calling it directly, then through the thread that calls it on a
 * clock moved by hand. An indicator set blinking joins a list; each step flips blinkPhase and
 * posts the areas to redraw, one list per screen that has a window. The bell rings when the phase
 * returns to 0, if alarmSoundFlag is set. The phase, the sound output and the clock are shared by
 * the whole process, so the tests put them in a known state and restore what they replace.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "platform/clock.h"
#include "platform/sound.h"
#include "registers/gsoundEvents.h"
#include "screenFixture.h"
#include "screens/gblinkThread.h"
#include "support/waitUntil.h"

namespace {
// Counts the sounds the blink steps ask for.
class countingSound : public gsoundOutput {
public:
    countingSound() { previous = install(this); }
    ~countingSound() override { install(previous); }
    bool playFile(const std::string&) override { return false; }
    void ringBell() override
    {
        // The bell can be rung from the blink thread while the test reads the count.
        std::lock_guard<std::mutex> g(lock);
        ++bells;
    }
    void beep(uint32_t, uint32_t) override {}
    void pause(uint32_t) override {}
    int count()
    {
        std::lock_guard<std::mutex> g(lock);
        return bells;
    }

private:
    std::mutex lock;
    int bells = 0;
    gsoundOutput* previous;
};

class blinking : public screenTest {
protected:
    // A test that made an odd number of steps would leave the phase at 1 and shift the expected
    // sounds by one step.
    blinking() { blinkPhase = 0; }
    ~blinking() override
    {
        // This body runs before the sound member is destroyed, so the thread has ended before its
        // sound output is taken away.
        stopBlinkThread();
        setEventSoundSettings(0, defaultBlinkInterval);
    }
    countingSound sound;
};
}

TEST_F(blinking, TheAlarmSoundsEverySecondStepOnlyWhileSomethingBlinksAndTheFlagIsSet)
{
    gscreen& s = screen("Vue");
    auto& ind = static_cast<testIndicator&>(s.appendIndicator(std::make_unique<testIndicator>(s, "a")));
    alarmSoundFlag = 1;
    blinkStep();
    blinkStep();
    EXPECT_EQ(0, sound.count()) << "nothing blinks";
    // With nothing blinking, a step does not even flip the phase, so the first real step below
    // starts from 0.
    EXPECT_EQ(0, blinkPhase.load());

    ind.setBlinking(1);
    ind.setBlinking(1);
    EXPECT_TRUE(hasBlinkingIndicators());
    std::vector<int> phases, sounds;
    for (int i = 0; i < 4; ++i) {
        blinkStep();
        phases.push_back(blinkPhase.load());
        sounds.push_back(sound.count());
    }
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0}), phases);
    EXPECT_EQ((std::vector<int>{0, 1, 1, 2}), sounds) << "when the phase comes back to 0";

    // Two more steps bring the phase back to 0 once, which would have rung the bell with the flag
    // still set.
    alarmSoundFlag = 0;
    blinkStep();
    blinkStep();
    EXPECT_EQ(2, sound.count());
    ind.setBlinking(0);
    ind.setBlinking(0);
    EXPECT_FALSE(hasBlinkingIndicators());
}

TEST_F(blinking, EachStepHandsOneListPerScreenOver)
{
    gscreen& a = screen("A");
    gscreen& b = screen("B");
    auto& one =
        static_cast<testIndicator&>(a.appendIndicator(std::make_unique<testIndicator>(a, "1", nullptr, grectangle{1, 1, 2, 2})));
    auto& two =
        static_cast<testIndicator&>(a.appendIndicator(std::make_unique<testIndicator>(a, "2", nullptr, grectangle{3, 3, 4, 4})));
    auto& three = static_cast<testIndicator&>(b.appendIndicator(std::make_unique<testIndicator>(b, "3")));
    recordingScreenWindow view(11);
    poster.addWindow(11);
    a.attachWindow(&view, 0, 0);
    // The order differs from that of creation, and the indicator of B stands between the two of A,
    // so the result shows both the order by time and the grouping by screen.
    for (testIndicator* i : {&two, &three, &one})
        i->setBlinking(1);

    blinkStep();
    auto posted = postedAreas(11);
    ASSERT_EQ(1u, posted.size());
    ASSERT_EQ(2u, posted[0].size());
    EXPECT_EQ("3,3,4,4", text(posted[0][0])) << "oldest first";
    EXPECT_EQ("1,1,2,2", text(posted[0][1]));
    EXPECT_TRUE(b.changedAreas().empty()) << "B has no window: dropped";

    // An indicator that goes away leaves the list.
    a.indicators.pop_back();
    // The removed indicator is "2", the last one appended to A; this pointer is cleared by hand so
    // that the screen does not go on referring to it.
    a.alarmIndicators = nullptr;
    blinkStep();
    posted = postedAreas(11);
    // The posted lists add up over the test: index 1 is the new one, holding only the area of "1".
    ASSERT_EQ(2u, posted.size());
    EXPECT_EQ(1u, posted[1].size());
    a.detachWindow();
}

TEST_F(blinking, TheThreadStepsOnceEveryBlinkIntervalOfTheClockUntilStopped)
{
    gmanualClock clock;
    // Installed before the thread starts, so its first wait is already measured on this clock.
    gclock* previous = gclock::install(&clock);
    gscreen& s = screen("Vue");
    auto& ind = static_cast<testIndicator&>(s.appendIndicator(std::make_unique<testIndicator>(s, "a")));
    recordingScreenWindow view(12);
    poster.addWindow(12);
    s.attachWindow(&view, 0, 0);
    ind.setBlinking(1);
    setEventSoundSettings(0, defaultBlinkInterval);
    ASSERT_TRUE(startBlinkThread());
    EXPECT_TRUE(startBlinkThread()) << "a second start keeps the one thread";
    auto steps = [&] { return postedAreas(12).size(); };

    clock.advance(defaultBlinkInterval - 1);
    clock.advance(1);
    // The thread runs in parallel, so the step may come a little after the clock has moved.
    ASSERT_TRUE(waitUntil([&] { return steps() == 1; }));
    EXPECT_EQ(1, blinkPhase.load());
    clock.advance(defaultBlinkInterval);
    ASSERT_TRUE(waitUntil([&] { return steps() == 2; }));
    EXPECT_EQ(0, blinkPhase.load());
    // Five intervals late: one step, and the schedule starts again from it.
    clock.advance(5 * defaultBlinkInterval);
    ASSERT_TRUE(waitUntil([&] { return steps() == 3; }));
    // One unit short of the next step, counted from the late one; a step due by the old schedule
    // would show up in the final count.
    clock.advance(defaultBlinkInterval - 1);

    stopBlinkThread();
    EXPECT_FALSE(isBlinkThreadRunning());
    EXPECT_EQ(3u, steps()) << "no step before its time, and no burst after falling behind";
    EXPECT_EQ(1, blinkPhase.load());
    blinkStep(); // the stop waited for the thread: nothing of it comes any more
    EXPECT_EQ(4u, steps());
    s.detachWindow();
    // Given back only after the stop, when no thread can still be waiting on the local clock.
    gclock::install(previous);
}
