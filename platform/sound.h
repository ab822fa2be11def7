#pragma once
// Sounds of the console. A sound file is played by a sound player found on the PATH
// (paplay, pw-play or aplay), started without waiting for it; where none is found, or where a
// sound is wanted without a file, the terminal bell rings. No sound is never an error, and no
// sound waits: a terminal that does not take the bell at once loses that ring.
//
// The speaker burst stands in for the PC speaker of an alarm: beeps and pauses of given
// lengths, played on a thread of its own through the current output, one burst at a time.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class gsoundOutput {
public:
    virtual ~gsoundOutput() = default;
    // Starts playing the file and returns at once; false when nothing could play it.
    virtual bool playFile(const std::string& path) = 0;
    virtual void ringBell() = 0;
    // A beep at that frequency; returns when it is over.
    virtual void beep(uint32_t frequency, uint32_t milliseconds) = 0;
    // Silence; returns when it is over.
    virtual void pause(uint32_t milliseconds) = 0;

    // The output in force: the system's unless a test installed another.
    static gsoundOutput& current();
    // Installs an output (null: the system's again); returns the previous one.
    static gsoundOutput* install(gsoundOutput* output);
};

// The system's output: a player from the PATH, the bell on the controlling terminal (else on
// standard error's when it is a terminal).
class gsystemSoundOutput : public gsoundOutput {
public:
    gsystemSoundOutput() = default;
    // The bell rings on that terminal alone (tests).
    explicit gsystemSoundOutput(std::string bellTerminal) : bellTerminal(std::move(bellTerminal)) {}

    bool playFile(const std::string& path) override;
    void ringBell() override;
    // The terminal cannot hold a tone: the bell rings and the beep lasts its length.
    void beep(uint32_t frequency, uint32_t milliseconds) override;
    void pause(uint32_t milliseconds) override;

private:
    std::string bellTerminal;
};

// The full path of the first sound player on the PATH, or empty.
std::string findSoundPlayer();

// Plays a burst on its own thread: durations alternate beep, pause, beep, ... Answers false,
// and drops the burst, while another burst still plays or when no thread can be started.
bool startSpeakerBurst(uint32_t frequency, std::vector<uint32_t> durations);
// True while a burst plays.
bool speakerBurstPlaying();
