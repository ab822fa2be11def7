/*
 * Starts a program without a shell: both forms of launchProcess build a null-terminated argv, one
 * by splitting a command line, the other by converting its texts to UTF-8. The child gets its own
 * session and /dev/null as its standard streams, and a background thread waits for it so that it
 * does not remain a zombie. The result tells only whether the program started; its exit status is
 * dropped.
 */
#include "platform/process.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/termination.h"
#include "platform/textcodec.h"
#include "platform/thread.h"

extern char** environ;

std::vector<std::string> splitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            // A quote begins an argument even when nothing is inside, so "" yields an empty one.
            // Quotes also join: a"b c"d yields ab cd.
            inArgument = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unclosed quote rejects the whole line, and launchProcess then returns 0.
    if (quoted)
        return {};
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

namespace {
// Starts argv[0] detached; argv ends with a null.
int spawnDetached(std::vector<char*>& argv)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return 0;
    }
    // Its own session: a signal to the console's terminal or process group does not reach it.
    // Nor what the console's threads hold back of the signals.
    startWithNoSignalHeld(attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // The spawn reports a program that cannot be executed (glibc waits for the exec).
    int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return 0;
    bool reaped = startThread(
        [pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        },
        threadPriority::belowNormal, false);
    if (!reaped) {
        int status = 0;
        // With no thread to wait, this collects the child only if it has already ended; a blocking
        // wait would hold the caller for as long as the program runs.
        waitpid(pid, &status, WNOHANG);
    }
    return 1;
}
}

int launchProcess(const std::string& commandLine)
{
    std::vector<std::string> arguments = splitCommandLine(commandLine);
    if (arguments.empty() || arguments[0].empty())
        return 0;
    std::vector<char*> argv;
    // argv points into these strings, which must stay unchanged until the spawn returns.
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return spawnDetached(argv);
}

int launchProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return 0;
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(cp1252ToUtf8(program));
    for (const std::string& a : arguments)
        texts.push_back(cp1252ToUtf8(a));
    // Pointers are taken once texts is complete, since a vector that grows moves its strings.
    std::vector<char*> argv;
    for (std::string& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    return spawnDetached(argv);
}
