#pragma once
// The program itself in processes of its own, for tests that need a whole console or several:
// each console has a home of its own (settings, cache and runtime folders, listen address,
// journal), is driven through its command socket and watched through its journal.
//
//     consoleHome b(env.dir(), "b", "127.0.0.3");
//     b.settings([] { /* gregistryKey writes land in b's settings */ });
//     testConsole running(b, {station});
//     ASSERT_TRUE(b.journalSays("Fichier de station "));
//     b.command("[test(\"" + other + "\")]");
//
// Only test programs that define MORVIK_PROGRAM (the program's path) include it.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "platform/registry.h"
#include "support/taskLimit.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

extern char** environ;

// How the journal line of a station's opening begins (its path and the outcome follow).
inline constexpr char stationOpened[] = "Fichier de station ";

// For a forked child about to become a console: it starts as from a shell, with no signal held
// back nor ignored that a test's thread had, so that the signals a test sends reach it. Only
// async-signal-safe calls.
inline void clearSignalsBeforeExec()
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM})
        ::signal(signal, SIG_DFL);
}

// The folders, settings and journal of one console.
class consoleHome {
public:
    consoleHome(const tempDir& dir, const std::string& name, const std::string& listenAddress)
        : root(dir.file(name)), listenAddress(listenAddress), journalPath(root + "/journal.log")
    {
        for (const char* sub : {"config", "cache", "runtime"})
            std::filesystem::create_directories(root + "/" + sub);
        settings([&] {
            writeSetting("LogFile", journalPath);
            writeSetting("ListenAddress", listenAddress);
            allowSlowEnds();
        });
    }

    // Runs write while the settings store is this console's; the test's own comes back after.
    void settings(const std::function<void()>& write) const
    {
        const char* old = std::getenv("MORVIK_CONFIG_DIR");
        const std::string saved = old ? old : "";
        registryClose();
        setenv("MORVIK_CONFIG_DIR", (root + "/config").c_str(), 1);
        write();
        registryClose();
        if (old)
            setenv("MORVIK_CONFIG_DIR", saved.c_str(), 1);
        else
            unsetenv("MORVIK_CONFIG_DIR");
    }

    std::vector<std::string> environment() const
    {
        return {"MORVIK_CONFIG_DIR=" + root + "/config", "XDG_CACHE_HOME=" + root + "/cache",
                "XDG_RUNTIME_DIR=" + root + "/runtime"};
    }
    std::string cacheFolder() const { return root + "/cache/morvik"; }

    std::string journalText() const { return tempDir::read(journalPath); }
    // True once the journal holds the text that many times (within the bound).
    bool journalSays(const std::string& text, size_t times = 1, int boundMs = 30000) const
    {
        return waitUntil([&] { return count(journalText(), text) >= times; }, boundMs);
    }
    static size_t count(const std::string& all, const std::string& text)
    {
        size_t found = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++found;
        return found;
    }

    // Hands a line to the running console's command socket and waits for the line that says
    // what it came to (bounded); empty when none came.
    std::string ask(const std::string& line, int boundMs = 30000) const
    {
        std::string outcome;
        const std::string path = root + "/runtime/morvik/morvik.socket";
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        const std::string sent = line + "\n";
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(sent.size())) {
            timeval bound{boundMs / 1000, (boundMs % 1000) * 1000};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
            std::string all;
            char buffer[512];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                all.append(buffer, static_cast<size_t>(n));
            // "ok" once the line was read, then the outcome.
            if (all.rfind("ok\n", 0) == 0 && all.size() > 3 && all.back() == '\n')
                outcome = all.substr(3, all.size() - 4);
        }
        ::close(fd);
        return outcome;
    }

    // Hands a line to the running console's command socket; true once it answered "ok".
    bool command(const std::string& line) const
    {
        const std::string path = root + "/runtime/morvik/morvik.socket";
        return waitUntil(
            [&] {
                int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un a{};
                a.sun_family = AF_UNIX;
                std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
                bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
                const std::string sent = line + "\n";
                ok = ok && ::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(sent.size());
                char answer[2] = {};
                ok = ok && ::recv(fd, answer, sizeof answer, MSG_WAITALL) == 2 && std::memcmp(answer, "ok", 2) == 0;
                ::close(fd);
                return ok;
            },
            30000);
    }

    const std::string root;
    const std::string listenAddress;
    const std::string journalPath;

    // A console that the sanitizers slow down on a busy machine still ends in order after a
    // signal: the signal's time limit has tests of its own. Into the settings being written.
    static void allowSlowEnds() { gregistryKey(gstr("Settings")).writeInt(gstr("ExitTimeLimit"), 0); }

private:
    static void writeSetting(const char* name, const std::string& value);
};

// One connection to a running console's command socket, as a shell script makes it: the bytes
// are sent as given (a line ends with its "\n"), and what comes back is read a line at a time,
// each read within a bound that only keeps a broken test from hanging.
class shellRequest {
public:
    shellRequest(const consoleHome& home, const std::string& bytes)
    {
        const std::string path = home.root + "/runtime/morvik/morvik.socket";
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
        for (size_t sent = 0; fd >= 0 && sent < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
    }
    ~shellRequest()
    {
        if (fd >= 0)
            ::close(fd);
    }
    shellRequest(const shellRequest&) = delete;
    shellRequest& operator=(const shellRequest&) = delete;

    // The next line the console sent, without its line feed; "(closed)" once it closed the
    // connection, "(nothing)" when nothing came within the bound.
    std::string nextLine(int boundMs = 30000)
    {
        waitUntil(
            [&] {
                if (received.find('\n') != std::string::npos || ended)
                    return true;
                readWhatCame();
                return received.find('\n') != std::string::npos || ended;
            },
            boundMs);
        const size_t end = received.find('\n');
        if (end == std::string::npos)
            return ended ? "(closed)" : "(nothing)";
        std::string line = received.substr(0, end);
        received.erase(0, end + 1);
        return line;
    }
    // Nothing came, and the connection is still open, now.
    bool quietNow()
    {
        readWhatCame();
        return received.empty() && !ended;
    }

private:
    void readWhatCame()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                received.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                ended = true;
            return;
        }
    }

    int fd = -1;
    std::string received;
    bool ended = false;
};

// A morvik process with the given settings and folders, Qt offscreen unless told otherwise,
// its standard error kept in a file of the folder. Killed when it is destroyed still running.
class testConsole {
public:
    // limit: a task limit of the console's own (support/taskLimit.h), or none. terminal: the
    // path of a terminal that becomes the console's controlling one (in a session of its own, as
    // a shell's would be), where its bell rings; none when null.
    testConsole(const tempDir& dir, std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment,
                bool withDisplay = true, const taskLimitEntry* limit = nullptr, const char* terminal = nullptr)
        : errors(dir.file("stderr-" + std::to_string(++count)))
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool display = entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
                           entry.rfind("WAYLAND_DISPLAY=", 0) == 0;
            // The test's own folders give way to those it names.
            bool replaced = false;
            for (const std::string& extra : extraEnvironment)
                replaced = replaced || entry.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0;
            if (!display && !replaced)
                env.push_back(entry);
        }
        if (withDisplay)
            env.push_back("QT_QPA_PLATFORM=offscreen");
        env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        arguments.insert(arguments.begin(), MORVIK_PROGRAM);
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        // The console dies with the test: one left behind by a test that was killed would keep
        // its serial-port locks and link addresses from the tests that come after it.
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls until the program replaces this copy. A new user
            // clears the death signal: the limit's comes first.
            if (limit && !limit->enter())
                _exit(126);
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
                _exit(127);
            if (terminal) {
                setsid();
                const int t = ::open(terminal, O_RDWR | O_CLOEXEC);
                if (t < 0 || ioctl(t, TIOCSCTTY, 0) != 0)
                    _exit(127);
            }
            clearSignalsBeforeExec();
            int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (err < 0 || in < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0)
                _exit(127);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    // A console of its own home.
    testConsole(const tempDir& dir, const consoleHome& home, std::vector<std::string> arguments)
        : testConsole(dir, std::move(arguments), home.environment())
    {}
    // A console of its own home, that the system lets have that many tasks (threads) at most.
    testConsole(const tempDir& dir, const consoleHome& home, std::vector<std::string> arguments, const taskLimitEntry& limit)
        : testConsole(dir, std::move(arguments), home.environment(), true, &limit)
    {}
    ~testConsole()
    {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    testConsole(const testConsole&) = delete;
    testConsole& operator=(const testConsole&) = delete;

    bool started() const { return pid > 0; }
    void signal(int s) { kill(pid, s); }
    // The exit status; -1 when it did not end within the bound (it is then killed).
    int waitForExit(int boundMs = 30000)
    {
        int status = 0;
        bool done = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, boundMs);
        if (!done)
            return -1;
        ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Asks it to end as a termination signal does; its exit status.
    int stop()
    {
        signal(SIGTERM);
        return waitForExit();
    }
    std::string errorText() const { return tempDir::read(errors); }
    // Stops the program's main thread where it is, as a window thread that does not come back,
    // while its other threads run on: true once it is stopped (a signal sent to the program then
    // goes to another thread). It is first given a while to sleep in its event loop, where it
    // holds nothing that the others wait for.
    bool holdMainThread()
    {
        const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
        waitUntil([&] { return tempDir::read(wchan).rfind("poll_schedule_timeout", 0) == 0; }, 10000);
        if (ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0 || ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0)
            return false;
        int status = 0;
        return waitpid(pid, &status, __WALL) == pid && WIFSTOPPED(status);
    }

private:
    static inline int count = 0;
    std::string errors;
    pid_t pid = -1;
    bool ended = false;
};

inline void consoleHome::writeSetting(const char* name, const std::string& value)
{
    gregistryKey(gstr("Settings")).writeString(gstr(name), gstr(value.c_str()));
}
