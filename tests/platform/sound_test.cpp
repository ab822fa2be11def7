#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/sound.h"
#include "support/deviceSimulator.h"
#include "support/environmentScope.h"
#include "support/heldSignalsRecorder.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

namespace {
std::string writeProgram(const tempDir& dir, const std::string& name, const std::string& script, bool executable = true)
{
    std::string path = dir.write(name, script);
    std::filesystem::permissions(path, executable ? std::filesystem::perms::owner_all : std::filesystem::perms::owner_read);
    return path;
}

// Holds every beep until the test lets it go, and notes the burst.
class gatedOutput : public gsoundOutput {
public:
    bool playFile(const std::string&) override { return false; }
    void ringBell() override {}
    void beep(uint32_t frequency, uint32_t ms) override
    {
        std::unique_lock<std::mutex> g(lock);
        calls.push_back("beep " + std::to_string(frequency) + " " + std::to_string(ms));
        opened.wait(g, [&] { return open; });
    }
    void pause(uint32_t ms) override
    {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back("pause " + std::to_string(ms));
    }
    void release()
    {
        std::lock_guard<std::mutex> g(lock);
        open = true;
        opened.notify_all();
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }

private:
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::vector<std::string> calls;
};
}

TEST(sound, PlayerFoundOnThePathInOrderOfPreference)
{
    tempDir first, second;
    writeProgram(first, "aplay", "#!/bin/sh\n");
    writeProgram(first, "paplay", "#!/bin/sh\n", false);
    writeProgram(second, "paplay", "#!/bin/sh\n");
    {
        environmentScope path("PATH", first.path() + "::" + second.path());
        EXPECT_EQ(second.file("paplay"), findSoundPlayer()) << "a player that cannot run is skipped";
    }
    {
        environmentScope path("PATH", first.path());
        EXPECT_EQ(first.file("aplay"), findSoundPlayer());
    }
    environmentScope none("PATH", "/nonexistent");
    EXPECT_EQ("", findSoundPlayer());
    gsystemSoundOutput output;
    EXPECT_FALSE(output.playFile("/sons/alarme.wav"));
}

TEST(sound, FileHandedToThePlayerWithoutWaitingAndNeverAsAnOption)
{
    // The player reads its options as the real ones do (getopt), then plays each file it is left
    // with; a name taken as an option is never played.
    tempDir dir;
    std::string heard = dir.file("heard");
    // Named after the first player looked for, so that one installed on the machine is not taken.
    writeProgram(dir, "paplay",
                 "#!/bin/sh\n"
                 "while getopts hv option; do echo \"option $option\"; done >> " +
                     heard +
                     ".tmp\n"
                     "shift $((OPTIND - 1))\n"
                     "for f in \"$@\"; do echo \"file $f\"; cat -- \"$f\"; done >> " +
                     heard +
                     ".tmp\n"
                     "mv " +
                     heard + ".tmp " + heard + "\n");
    tempDir sounds;
    sounds.write("-x.wav", "RIFF x\n");
    sounds.write("alarme générale.wav", "RIFF alarme\n");
    environmentScope path("PATH", dir.path() + ":/bin:/usr/bin");
    struct scopedFolder {
        std::filesystem::path was = std::filesystem::current_path();
        ~scopedFolder() { std::filesystem::current_path(was); }
    } folder;
    std::filesystem::current_path(sounds.path()); // where a relative name is found
    struct {
        std::string given, played;
    } cases[] = {
        {"-x.wav", "file -x.wav\nRIFF x\n"},
        {"-h", "file -h\n"},
        {sounds.file("alarme générale.wav"), "file " + sounds.file("alarme générale.wav") + "\nRIFF alarme\n"},
    };
    gsystemSoundOutput output;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        std::filesystem::remove(heard);
        ASSERT_TRUE(output.playFile(c.given));
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(heard); }));
        EXPECT_EQ(c.played, tempDir::read(heard));
    }
}

// Started as the console's programs are, the player holds back and ignores no signal.
TEST(sound, ThePlayerStartsWithNoSignalHeldBackNorIgnored)
{
    tempDir dir;
    const std::string held = dir.file("held");
    writeHeldSignalsRecorder(dir, "paplay", held);
    environmentScope path("PATH", dir.path() + ":/bin:/usr/bin");
    EXPECT_EQ("", signalsHeldByAProgramStartedBy(held, [] { return gsystemSoundOutput().playFile("alarme.wav"); }));
}

TEST(sound, OneSpeakerBurstAtATime)
{
    gatedOutput output;
    gsoundOutput* previous = gsoundOutput::install(&output);
    ASSERT_TRUE(startSpeakerBurst(550, {200, 200, 200, 200, 200}));
    ASSERT_TRUE(waitUntil([&] { return output.snapshot().size() == 1; }));
    EXPECT_TRUE(speakerBurstPlaying());
    EXPECT_FALSE(startSpeakerBurst(550, {50})) << "a burst asked for while one plays is dropped";
    output.release();
    ASSERT_TRUE(waitUntil([] { return !speakerBurstPlaying(); }));
    EXPECT_EQ((std::vector<std::string>{"beep 550 200", "pause 200", "beep 550 200", "pause 200", "beep 550 200"}),
              output.snapshot());
    EXPECT_TRUE(startSpeakerBurst(440, {50}));
    ASSERT_TRUE(waitUntil([] { return !speakerBurstPlaying(); }));
    EXPECT_EQ("beep 440 50", output.snapshot().back());
    gsoundOutput::install(previous);
}

// A terminal whose output is stopped (Ctrl+S) takes no bell: the ring is dropped at once, never
// waited for; the bell rings again once the terminal takes bytes.
TEST(sound, TheBellNeverWaitsForItsTerminal)
{
    deviceSimulator terminal;
    ASSERT_TRUE(terminal.stopShellTerminal());
    gsystemSoundOutput output(terminal.terminalPath());
    std::atomic<bool> rung{false};
    std::thread ringer([&] {
        output.ringBell();
        output.ringBell();
        rung = true;
    });
    const bool returned = waitUntil([&] { return rung.load(); });
    terminal.resumeOutput(); // a ring that waited goes now, and its thread ends
    ringer.join();
    EXPECT_TRUE(returned) << "the bell waited for a stopped terminal";

    // The XON reaches the line a moment later: rings until one goes.
    EXPECT_TRUE(waitUntil([&] {
        output.ringBell();
        return terminal.waitForText("\a", 10);
    }));
}
