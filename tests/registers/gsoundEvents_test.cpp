/*
 * Checks which sound an event makes: the file chosen for it in the registry, the bell, a speaker
 * burst or nothing. Sounds go to a recording output whose snapshot lists them in order, so the
 * tests compare text. Speaker use and blink interval are settings shared by the whole process;
 * values written to the registry count only after loadEventSoundSettings, and the fixture puts the
 * defaults back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "base/gstr.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/textcodec.h"
#include "registers/gsoundEvents.h"
#include "support/recordingSounds.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

namespace {
class gsoundEvents : public ::testing::Test {
protected:
    // Runs once env and output are built, so the next registry access opens inside the test's own
    // environment.
    gsoundEvents() { registryClose(); }
    ~gsoundEvents() override
    {
        // A burst plays on after the call that started it, so it must end before output is
        // destroyed, which happens right after this body.
        waitUntil([] { return !speakerBurstPlaying(); });
        setEventSoundSettings(0, 1000);
        registryClose();
    }
    static void chooseSound(int32_t event, const char* file)
    {
        gregistryKey::atPath(soundEventKeyPath(event), registryHive::user).writeString("", file);
    }
    isolatedEnvironment env;
    recordingSounds output;
};
}

TEST_F(gsoundEvents, SixEventsWithTheirNamesAndLabels)
{
    const char* names[] = {"MORVIK_Alarm",          "MORVIK_Connect", "MORVIK_Disconnect",
                           "MORVIK_LoseConnection", "MORVIK_Timeout", "MORVIK_TimeoutClear"};
    const char* labels[] = {"Alarme",
                            "Station à distance branchée",
                            "Station à distance débranchée",
                            "Branchement à distance rompu",
                            "Défaut de communication sur port série",
                            "Rétablissement des communications sur port série"};
    // The event number indexes both tables, so a seventh event needs a new entry in each.
    for (int32_t e = 0; e < soundEventCount; ++e) {
        SCOPED_TRACE(e);
        EXPECT_STREQ(names[e], soundEventName(e));
        gstr label;
        label.loadString(soundEventLabel(e));
        EXPECT_EQ(utf8ToCp1252(labels[e]), label.c_str());
        EXPECT_EQ(std::string("AppEvents\\Schemes\\Apps\\morvik\\") + names[e] + "\\.current", soundEventKeyPath(e).c_str());
    }
    // Valid events run from 0 to 5. Outside them even an allowed default plays nothing.
    EXPECT_EQ(nullptr, soundEventName(6));
    EXPECT_EQ(nullptr, soundEventName(-1));
    EXPECT_EQ(0, playEventSound(6, 1));
}

TEST_F(gsoundEvents, SpeakerPatternFitsOneBlinkInterval)
{
    // Beeps and pauses alternate, starting and ending with a beep. From 500 ms the interval is cut
    // in five, from 300 in three, and below that it is one beep. Division rounds down, so 499
    // gives 3 x 166 = 498 and never overruns the interval.
    struct row {
        uint32_t interval;
        std::vector<uint32_t> pattern;
    } rows[] = {
        {1000, {200, 200, 200, 200, 200}},
        {500, {100, 100, 100, 100, 100}},
        {499, {166, 166, 166}},
        {400, {133, 133, 133}},
        {300, {100, 100, 100}},
        {299, {299}},
        {250, {250}},
        {0, {0}},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.pattern, speakerPattern(r.interval)) << r.interval;
}

TEST_F(gsoundEvents, ChosenFileElseBellWhenAllowed)
{
    chooseSound(soundConnect, "/sons/connexion.wav");
    EXPECT_EQ(1, playEventSound(soundConnect, 0));
    EXPECT_EQ(0, playEventSound(soundDisconnect, 0)) << "no sound chosen, no default allowed: silent";
    EXPECT_EQ(1, playEventSound(soundAlarm, 1));
    // The attempt to play is still recorded, and the bell follows although the second argument
    // allows no default.
    output.playable = false;
    EXPECT_EQ(1, playEventSound(soundConnect, 0)) << "a chosen sound without a player is the bell";
    EXPECT_EQ((std::vector<std::string>{"play /sons/connexion.wav", "bell", "play /sons/connexion.wav", "bell"}),
              output.snapshot());
}

TEST_F(gsoundEvents, AChosenFileIsPlayedUnderItsFileSystemName)
{
    // The setting holds the system's text; the file system knows the name in UTF-8.
    chooseSound(soundTimeout, "/sons/d\xe9"
                              "faut \xe9t\xe9.wav");
    EXPECT_EQ(1, playEventSound(soundTimeout, 0));
    // Each E9 byte becomes C3 A9. The literal is split there because a hex escape takes in all hex
    // digits that follow, and would swallow the "fa" of "faut".
    EXPECT_EQ((std::vector<std::string>{"play /sons/d\xc3\xa9"
                                        "faut \xc3\xa9t\xc3\xa9.wav"}),
              output.snapshot());
}

TEST_F(gsoundEvents, SpeakerOnlyForTheAlarmWithUseSpeaker)
{
    gregistryKey::profileSection("Settings").writeInt("UseSpeaker", 1);
    gregistryKey::profileSection("Settings").writeInt("BlinkInterval", 400);
    loadEventSoundSettings();
    for (int32_t e = 1; e < soundEventCount; ++e)
        playEventSound(e, 0);
    EXPECT_FALSE(speakerBurstPlaying());
    EXPECT_TRUE(output.snapshot().empty()) << "events 1 to 5 never use the speaker";

    playEventSound(soundAlarm, 0);
    // The burst comes in the background, so the test waits for its three entries: 400 / 3 = 133 ms
    // each.
    ASSERT_TRUE(waitUntil([&] { return output.snapshot().size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"beep 550 133", "pause 133", "beep 550 133"}), output.snapshot());

    setEventSoundSettings(0, 1000);
    // Without this wait the first burst could still be playing and be taken for a new one below.
    ASSERT_TRUE(waitUntil([] { return !speakerBurstPlaying(); }));
    playEventSound(soundAlarm, 0);
    EXPECT_FALSE(speakerBurstPlaying());
    EXPECT_EQ(3u, output.snapshot().size());
}

TEST_F(gsoundEvents, ABlinkIntervalOutOfRangeFallsBackToOneSecond)
{
    // Both limits, 100 and 10000, are allowed. A value outside is replaced, not moved to the
    // nearest limit: 99 gives 1000, not 100.
    struct row {
        int32_t stored;
        uint32_t used;
    } rows[] = {{100, 100}, {10000, 10000}, {99, 1000}, {10001, 1000}, {0, 1000}, {-250, 1000}};
    for (const row& r : rows) {
        gregistryKey::profileSection("Settings").writeInt("BlinkInterval", r.stored);
        loadEventSoundSettings();
        EXPECT_EQ(r.used, getBlinkInterval()) << r.stored;
    }
    setEventSoundSettings(0, 1000);
}
