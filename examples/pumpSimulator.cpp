// morvik-pump-simulator: the pump of examples/pompe.stn on a pseudo-terminal. It answers the
// state request "S?" (CR) with "S=00" (normal) or "S=04" (fault, bit 2), flips the fault every
// 20 seconds, and answers the level request "N?" with "N=" and the tank's level in % ("45.5"),
// which rises and falls between 20 and 80 by one a second, and the message request "T?" with
// "T=En service". Commands on its standard input: a = alarm, n = normal, h = level above the
// limits (95), l = below them (5), t = the message "Maintenance requise" (again: "En service"),
// q = quit; from there the level goes back into its range. The mode request "M?" is answered
// with "M=" and the mode (0 stopped, 1 manual, 2 automatic, at the start), which m steps to the
// next one. Its replies are examples/pumpReplies.h's.
//
//     morvik-pump-simulator [--link PATH] [--interval SECONDS]
//
// The console opens PATH (default /tmp/morvik-exemple-pompe), a symbolic link to the
// pseudo-terminal that the simulator removes when it ends (also on SIGINT and SIGTERM).
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include "examples/pumpReplies.h"
#include "support/deviceSimulator.h"

namespace {
std::atomic<bool> quitSignalled{false};

void onSignal(int) { quitSignalled = true; }

struct commands {
    std::mutex lock;
    std::condition_variable arrived;
    char pending = 0;
    bool endOfInput = false;
};

// Keys come from the standard input, often the terminal of the console's own start. While that
// terminal runs another job, a read fails (SIGTTIN is ignored, so the pump is never stopped by it)
// and is tried again, so that the keys work again once the pump is back in the foreground.
void readCommands(commands& c)
{
    for (;;) {
        char ch = 0;
        const ssize_t n = ::read(STDIN_FILENO, &ch, 1);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EIO)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            continue;
        }
        if (ch != 'a' && ch != 'n' && ch != 'q' && ch != 'h' && ch != 'l' && ch != 't' && ch != 'm')
            continue;
        std::lock_guard<std::mutex> g(c.lock);
        c.pending = ch;
        c.arrived.notify_all();
    }
    // Without an input (started in the background) the timer goes on alone.
    std::lock_guard<std::mutex> g(c.lock);
    c.endOfInput = true;
}

void setFault(deviceSimulator& pump, bool fault)
{
    pump.respond("S?\r", pumpReplies::state(fault));
    std::printf("%s\n", fault ? "défaut" : "normal");
    std::fflush(stdout);
}

void setLevel(deviceSimulator& pump, double level) { pump.respond("N?\r", pumpReplies::level(level)); }

void setMessage(deviceSimulator& pump, bool maintenance)
{
    pump.respond("T?\r", pumpReplies::message(maintenance));
    std::printf("%s\n", maintenance ? "maintenance requise" : "en service");
    std::fflush(stdout);
}

void setMode(deviceSimulator& pump, int mode)
{
    static const char* const names[] = {"arrêt", "manuel", "automatique"};
    pump.respond("M?\r", pumpReplies::mode(mode));
    std::printf("mode %s\n", names[mode]);
    std::fflush(stdout);
}

// One step of the level: between 20 and 80 it turns at the ends; outside, it heads back in.
double nextLevel(double level, double& direction)
{
    if (level >= 80 && direction > 0)
        direction = -1;
    else if (level <= 20 && direction < 0)
        direction = 1;
    return level + direction;
}
}

int main(int argc, char** argv)
{
    std::string link = "/tmp/morvik-exemple-pompe";
    int interval = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--link") == 0 && i + 1 < argc) {
            link = argv[++i];
        } else if (std::strcmp(argv[i], "--interval") == 0 && i + 1 < argc) {
            interval = std::atoi(argv[++i]);
            if (interval < 1)
                interval = 1;
        } else {
            std::fprintf(stderr, "usage: %s [--link PATH] [--interval SECONDS]\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGTTIN, SIG_IGN);

    deviceSimulator pump(link);
    std::printf("pompe sur %s\n", pump.devicePath().c_str());
    bool fault = false;
    setFault(pump, fault);
    double level = 50, direction = 1;
    setLevel(pump, level);
    bool maintenance = false;
    setMessage(pump, maintenance);
    int mode = 2;
    setMode(pump, mode);

    commands c;
    std::thread reader(readCommands, std::ref(c));
    reader.detach(); // a blocked read of the standard input cannot be ended; the process can

    auto nextFlip = std::chrono::steady_clock::now() + std::chrono::seconds(interval);
    auto nextStep = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        char command = 0;
        {
            std::unique_lock<std::mutex> g(c.lock);
            // Short waits, so that a signal ends the loop promptly.
            c.arrived.wait_for(g, std::chrono::milliseconds(200), [&] { return c.pending != 0; });
            command = c.pending;
            c.pending = 0;
        }
        if (quitSignalled || command == 'q')
            break;
        // The answered requests are not needed any more; one typed in a terminal, key by key,
        // is kept until it is whole.
        pump.forgetAnswered();
        if (command == 'h' || command == 'l') {
            level = command == 'h' ? 95 : 5;
            direction = command == 'h' ? -1 : 1;
            setLevel(pump, level);
            std::printf("niveau %.1f %%\n", level);
            std::fflush(stdout);
            nextStep = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        } else if (std::chrono::steady_clock::now() >= nextStep) {
            level = nextLevel(level, direction);
            setLevel(pump, level);
            nextStep += std::chrono::seconds(1);
        }
        if (command == 't') {
            maintenance = !maintenance;
            setMessage(pump, maintenance);
        }
        if (command == 'm') {
            mode = (mode + 1) % 3;
            setMode(pump, mode);
        }
        if (command == 'a' || command == 'n') {
            fault = command == 'a';
            setFault(pump, fault);
            nextFlip = std::chrono::steady_clock::now() + std::chrono::seconds(interval);
        } else if (std::chrono::steady_clock::now() >= nextFlip) {
            fault = !fault;
            setFault(pump, fault);
            nextFlip += std::chrono::seconds(interval);
        }
    }
    return 0;
}
