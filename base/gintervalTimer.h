#pragma once
// The timer service: one thread that fires the periodic timers of the open station (the
// INTERVAL of programs, the polling of probed hosts). The owners embed their timers and add
// them while the service is stopped (station loading and opening); the station open starts
// the service and the close stops it, which detaches every timer again.
//
// Due times are 32-bit tick counts compared by signed difference, so the service works across
// the wrap of the tick counter. A timer that fell behind by several periods fires once and
// keeps its phase. The list's mutex is held while a timer fires: fire must be short (start a
// task, queue a probe), and may reschedule its own timer.
#include <cstdint>

class gintervalTimer {
public:
    // The unset interval of the station file's objects: no timer.
    static constexpr int32_t noInterval = -1;

    explicit gintervalTimer(int32_t interval = noInterval) : interval(interval) {}
    virtual ~gintervalTimer() = default;
    gintervalTimer(const gintervalTimer&) = delete;
    gintervalTimer& operator=(const gintervalTimer&) = delete;

    // The owner's action, on the service's thread.
    virtual void fire() = 0;

    // Joins the list while the service is stopped: fireAtOnce 1 fires in the service's first
    // pass, 0 one interval after its start. False, and nothing joins, for the unset interval,
    // for an interval of 0 or below, and while the service runs.
    bool add(int32_t fireAtOnce);
    // While the service runs, any thread: the timer is next due now (fireNow 1) or one interval
    // from now, and the service looks at it in its next pass, which begins at once.
    void reschedule(int32_t fireNow);

    // One look of the service's pass: fires the timer when it is due, moves it to its next
    // period after now, and lowers wait to the time until it is due.
    void check(uint32_t now, uint32_t& wait);

    int32_t interval;
    gintervalTimer* next = nullptr;
    // Before the start only a flag: 0 fires at once, anything else one interval on.
    uint32_t due = 1;
};

// Starts the service's thread when the list holds a timer: 1 started, 0 no timer (nothing
// started), -1 the system refused the thread (the timers are detached again).
int startTimerService();
// Stops the thread, waits for it and detaches every timer (also those added for a service
// that never started); returns at once when no thread runs.
void stopTimerService();
bool isTimerServiceRunning();
