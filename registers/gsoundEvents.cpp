/*
 * Plays the sounds of the console's events and holds the speaker settings they depend on. A fixed
 * table gives each event its name and label, and the name leads to the settings key of the chosen
 * sound file. The speaker choice and the blink interval are atomics, written by
 * setEventSoundSettings and read by playEventSound, so the two can run on different threads
 * without a lock.
 */
#include "registers/gsoundEvents.h"

#include <string>

#include "base/gregistryKey.h"
#include "base/gsettings.h"
#include "base/gstrBytes.h"
#include "platform/modalGuard.h"
#include "platform/sound.h"

std::atomic<int32_t> alarmSoundFlag{0};

namespace {
struct eventEntry {
    const char* name;
    int label;
};
// Indexed by soundEvent, so the entries must keep the order of that enum: soundConnect is 1 and
// finds label 146.
const eventEntry events[soundEventCount] = {
    {"MORVIK_Alarm", 145},          {"MORVIK_Connect", 146}, {"MORVIK_Disconnect", 147},
    {"MORVIK_LoseConnection", 148}, {"MORVIK_Timeout", 149}, {"MORVIK_TimeoutClear", 150},
};

std::atomic<int32_t> useSpeaker{0};
std::atomic<uint32_t> blinkInterval{defaultBlinkInterval};

bool known(int32_t event) { return event >= 0 && event < soundEventCount; }
}

const char* soundEventName(int32_t event) { return known(event) ? events[event].name : nullptr; }

int soundEventLabel(int32_t event) { return known(event) ? events[event].label : 0; }

// Needs a known event, since soundEventName gives null for any other; playEventSound checks this
// before it calls here.
gstr soundEventKeyPath(int32_t event)
{
    gstr path("AppEvents\\Schemes\\Apps\\morvik\\");
    path.append(soundEventName(event));
    path.append("\\.current");
    return path;
}

namespace {
constexpr const gsetting& blinkIntervalSetting = setting(gsettingPlace::profile, "BlinkInterval");
// The settings table has its own default and bounds; these checks stop the build if they part from
// the constants used below.
static_assert(uint32_t(blinkIntervalSetting.defaultValue) == defaultBlinkInterval);
static_assert(uint32_t(blinkIntervalSetting.bounds.lowest) == shortestBlinkInterval);
static_assert(uint32_t(blinkIntervalSetting.bounds.highest) == longestBlinkInterval);
}

void loadEventSoundSettings()
{
    setEventSoundSettings(readSetting(setting(gsettingPlace::profile, "UseSpeaker")),
                          static_cast<uint32_t>(readSetting(blinkIntervalSetting)));
}

void setEventSoundSettings(int32_t speaker, uint32_t interval)
{
    useSpeaker = speaker;
    // Both bounds are themselves allowed: 100 stays 100, while 99 becomes 1000.
    const bool usable = interval >= shortestBlinkInterval && interval <= longestBlinkInterval;
    blinkInterval = usable ? interval : defaultBlinkInterval;
}

uint32_t getBlinkInterval() { return blinkInterval; }

bool isSpeakerOn() { return useSpeaker != 0; }

std::vector<uint32_t> speakerPattern(uint32_t interval)
{
    // The division drops the remainder: 1000 gives five parts of 200; 400 gives 80, too short, so
    // three parts of 133; 200 gives 40, then 66, so a single beep of 200.
    uint32_t d = interval / 5;
    if (d >= 100)
        return {d, d, d, d, d};
    d = interval / 3;
    if (d >= 100)
        return {d, d, d};
    return {interval};
}

int playEventSound(int32_t event, int32_t allowDefault)
{
    // Whatever output is installed: the system's may ring the terminal.
    refuseWriteUnderLock("an event's sound");
    if (!known(event))
        return 0;
    // Started before the file is looked up, so the alarm reaches the speaker whether or not a
    // sound file is chosen.
    if (event == soundAlarm && useSpeaker)
        startSpeakerBurst(speakerFrequency, speakerPattern(blinkInterval));
    gsoundOutput& output = gsoundOutput::current();
    gstr file = gregistryKey::atPath(soundEventKeyPath(event), registryHive::user).readString("", gstr());
    if (file.length > 0) {
        // The setting holds the system's text; the file system names files in UTF-8.
        if (output.playFile(utf8Of(file)))
            return 1;
        // A chosen sound that cannot be played is still heard as the bell.
        output.ringBell();
        return 1;
    }
    if (!allowDefault)
        return 0;
    output.ringBell();
    return 1;
}
