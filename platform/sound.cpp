#include "platform/sound.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/modalGuard.h"
#include "platform/termination.h"
#include "platform/thread.h"

extern char** environ;

namespace {
gsystemSoundOutput systemOutput;
std::atomic<gsoundOutput*> installed{nullptr};
std::atomic<bool> burstPlaying{false};

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Rings on the terminal of that path, opened anew without waiting: a terminal that does not
// take the byte at once (its output stopped with Ctrl+S, nobody reading it) loses the ring, since
// a bell rings from threads that poll, blink and serve the operator. False when it did not open.
bool ringTerminal(const char* path)
{
    int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const char bell = '\a';
    while (write(fd, &bell, 1) < 0 && errno == EINTR) {
    }
    close(fd);
    return true;
}
}

gsoundOutput& gsoundOutput::current()
{
    gsoundOutput* output = installed.load();
    return output ? *output : systemOutput;
}

gsoundOutput* gsoundOutput::install(gsoundOutput* output) { return installed.exchange(output); }

std::string findSoundPlayer()
{
    const char* path = getenv("PATH");
    if (!path)
        return {};
    static const char* const players[] = {"paplay", "pw-play", "aplay"};
    for (const char* player : players) {
        const char* p = path;
        for (;;) {
            const char* end = p;
            while (*end && *end != ':')
                ++end;
            // An empty PATH entry means the current folder, which a console never searches.
            if (end > p) {
                std::string candidate(p, static_cast<size_t>(end - p));
                candidate += '/';
                candidate += player;
                if (isExecutableFile(candidate))
                    return candidate;
            }
            if (!*end)
                break;
            p = end + 1;
        }
    }
    return {};
}

bool gsystemSoundOutput::playFile(const std::string& path)
{
    std::string player = findSoundPlayer();
    if (player.empty())
        return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // The player's chatter stays out of the console's own output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A file name that starts with "-" would be read as an option: "--" ends the options of
    // each player (all three parse them with getopt).
    std::string endOfOptions = "--";
    std::string file = path;
    char* argv[] = {player.data(), endOfOptions.data(), file.data(), nullptr};
    // Not with what the console's threads hold back of the signals: a player that Ctrl+C or
    // kill could not stop.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    startWithNoSignalHeld(attributes, 0);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, player.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return false;
    // Someone must collect the player when it ends; nobody waits for the sound itself.
    bool reaped = startThread(
        [pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        },
        threadPriority::belowNormal, false);
    if (!reaped) {
        int status = 0;
        waitpid(pid, &status, WNOHANG);
    }
    return true;
}

void gsystemSoundOutput::ringBell()
{
    refuseWriteUnderLock("the terminal bell");
    if (!bellTerminal.empty()) {
        ringTerminal(bellTerminal.c_str());
        return;
    }
    if (ringTerminal("/dev/tty"))
        return;
    // Standard error's own descriptor may block, and is shared with its writers: its terminal
    // is opened again by name.
    char name[256];
    if (isatty(2) && ttyname_r(2, name, sizeof name) == 0)
        ringTerminal(name);
}

void gsystemSoundOutput::beep(uint32_t, uint32_t milliseconds)
{
    ringBell();
    pause(milliseconds);
}

void gsystemSoundOutput::pause(uint32_t milliseconds)
{
    // The length of a sound, not a wait for a schedule: the speaker thread has nothing else
    // to do meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool startSpeakerBurst(uint32_t frequency, std::vector<uint32_t> durations)
{
    bool idle = false;
    if (!burstPlaying.compare_exchange_strong(idle, true))
        return false;
    bool started = startThread(
        [frequency, durations = std::move(durations)] {
            gsoundOutput& output = gsoundOutput::current();
            for (size_t i = 0; i < durations.size(); ++i) {
                if (i % 2 == 0)
                    output.beep(frequency, durations[i]);
                else
                    output.pause(durations[i]);
            }
            burstPlaying = false;
        },
        threadPriority::normal, false);
    if (!started)
        burstPlaying = false;
    return started;
}

bool speakerBurstPlaying() { return burstPlaying.load(); }
