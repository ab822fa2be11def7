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

void writeBell(int fd)
{
    const char bell = '\a';
    ssize_t n;
    do {
        n = write(fd, &bell, 1);
    } while (n < 0 && errno == EINTR);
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
    pid_t pid = 0;
    int failed = posix_spawn(&pid, player.c_str(), &actions, nullptr, argv, environ);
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
    int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        writeBell(fd);
        close(fd);
    } else if (isatty(2)) {
        writeBell(2);
    }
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
