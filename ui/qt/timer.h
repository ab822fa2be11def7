#pragma once
// A procedure run on the user-interface thread at a fixed period for as long as the timer
// lives, for work that belongs to no window (the keep-alive line of a printer, for example).
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

class gperiodicTimer {
public:
    // A period of 0 or less would fire without pause: such a timer never fires.
    gperiodicTimer(int32_t milliseconds, std::function<void()> procedure);
    ~gperiodicTimer();
    gperiodicTimer(const gperiodicTimer&) = delete;
    gperiodicTimer& operator=(const gperiodicTimer&) = delete;

    bool active() const;

private:
    std::unique_ptr<QTimer> timer;
};
