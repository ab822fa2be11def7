#pragma once
// The console's six sound events: the alarm, a remote station connected, disconnected or lost,
// a device's communication failing or coming back. The user chooses a sound file per event
// in the user settings ("AppEvents\Schemes\Apps\morvik\<event name>\.current", default
// value); for the alarm the console can also sound the speaker, paced by the blink interval,
// so that an alarm is heard even without a sound file.
#include <atomic>
#include <cstdint>
#include <vector>

#include "base/gstr.h"

enum soundEvent : int32_t {
    soundAlarm = 0,
    soundConnect = 1,
    soundDisconnect = 2,
    soundLoseConnection = 3,
    soundTimeout = 4,
    soundTimeoutClear = 5,
};
constexpr int32_t soundEventCount = 6;

// Set by a register that enters an alarm of level 3; the blink thread sounds the alarm while
// it is set, and a key that produces a character clears it.
extern std::atomic<int32_t> alarmSoundFlag;

// "MORVIK_Alarm" .. "MORVIK_TimeoutClear"; null outside 0..5.
const char* soundEventName(int32_t event);
// The string-table number of the event's label in the sound settings; 0 outside 0..5.
int soundEventLabel(int32_t event);
// The settings key that names the event's sound file (user hive).
gstr soundEventKeyPath(int32_t event);

// "UseSpeaker" and "BlinkInterval" (milliseconds) of the profile section "Settings", read at
// start-up (defaults 0 and 1000) and changed by the preferences. An interval outside 100 to
// 10000 ms (a hand-edited setting) is taken as 1000: 0 would make the blink thread spin and a
// wrapped negative one would stop alarms from blinking.
void loadEventSoundSettings();
void setEventSoundSettings(int32_t useSpeaker, uint32_t blinkInterval);
// The blink interval in force, which paces the blinking indicators and the speaker's beeps.
uint32_t getBlinkInterval();
bool isSpeakerOn();
constexpr uint32_t defaultBlinkInterval = 1000;
constexpr uint32_t shortestBlinkInterval = 100;
constexpr uint32_t longestBlinkInterval = 10000;

// The speaker's beeps and pauses for one blink interval, alternating from a beep: three beeps
// of a fifth of it when that is at least 100 ms, else two of a third, else one of the whole.
std::vector<uint32_t> speakerPattern(uint32_t blinkInterval);
constexpr uint32_t speakerFrequency = 550;

// Plays the event's sound and returns at once, from any thread: its chosen file, else (with
// allowDefault) the bell; with "UseSpeaker" the alarm also sounds the speaker, unless an
// earlier burst still plays. 1 when something sounds, 0 when the event stays silent.
int playEventSound(int32_t event, int32_t allowDefault);
