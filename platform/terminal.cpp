#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <memory>

#include <termios.h>
#include <unistd.h>

namespace {
constexpr size_t longestLine = 4096;
const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct termios savedTerminal;
volatile sig_atomic_t echoHidden = 0;

extern "C" void restoreAndEnd(int signal)
{
    // Only what may run in a signal handler: the terminal back, then the signal's own end.
    if (echoHidden)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off for as long as it lives; the signals that end the program put it back first.
class hiddenEcho {
public:
    hiddenEcho()
    {
        if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            return;
        struct sigaction action = {};
        action.sa_handler = restoreAndEnd;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(endingSignals); ++i)
            sigaction(endingSignals[i], &action, &previous[i]);
        struct termios quiet = savedTerminal;
        quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
        echoHidden = 1;
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) {
            echoHidden = 0;
            restoreSignals();
            return;
        }
        active = true;
    }
    ~hiddenEcho()
    {
        if (!active)
            return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        echoHidden = 0;
        restoreSignals();
        // The line end that the hidden input did not show.
        std::fputc('\n', stderr);
    }
    hiddenEcho(const hiddenEcho&) = delete;
    hiddenEcho& operator=(const hiddenEcho&) = delete;

private:
    void restoreSignals()
    {
        for (size_t i = 0; i < std::size(endingSignals); ++i)
            sigaction(endingSignals[i], &previous[i], nullptr);
    }

    struct sigaction previous[std::size(endingSignals)] = {};
    bool active = false;
};
}

bool standardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool readHiddenLine(const char* prompt, std::string& line)
{
    line.clear();
    // Echo goes before the prompt shows: nothing typed after it can appear.
    std::unique_ptr<hiddenEcho> hidden;
    const bool terminal = standardInputIsTerminal();
    if (terminal)
        hidden = std::make_unique<hiddenEcho>();
    std::fputs(prompt, stderr);
    // Read from a file or a pipe, the line shows nowhere: the prompt ends its own line.
    if (!terminal)
        std::fputc('\n', stderr);
    std::fflush(stderr);
    for (;;) {
        char c = 0;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // The input ended: a last line without its line end still counts.
        if (got <= 0)
            return !line.empty();
        if (c == '\n')
            break;
        if (line.size() < longestLine)
            line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}
