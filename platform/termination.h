#pragma once
// Ctrl+C, SIGTERM and SIGHUP as a request to end the program in order (close the station,
// then the journal) rather than at once. The first such signal is handed to onSignal on a
// thread of its own; a second one ends the process at once, as it would have without
// watching, for the operator whose console does not stop.
//
// With a deadline, the orderly end has the grace (milliseconds of the one clock, counted from
// the first signal) to stop the watching; past it, the deadline's onOverdue runs on a thread of
// its own for at most overdueBoundMs (it writes down what it can: nothing it waits for may hold
// the end), and the process then ends as the signal's default action ends it. An orderly end
// that hangs (a window thread that does not come back) never keeps the program.
#include <cstdint>
#include <functional>
#include <spawn.h>

struct gterminationDeadline {
    static constexpr uint32_t overdueBoundMs = 100;
    uint32_t graceMs = 0;
    std::function<void(int signal)> onOverdue;
};

// For a program's main thread, before it makes any other: the signals are held back (blocked)
// there, and so in every thread it makes, which starts with its maker's mask; one thread of
// their own takes them, in a wait nothing cuts short, watched or not. Otherwise the system hands
// a signal sent to the program to any thread that takes signals, cutting short what that thread
// waits in; and ThreadSanitizer's run-time keeps one that came during a receive it does not
// count as blocking until the receive returns (the probe responder's: never), the orderly end
// never asked for. Without that thread (the system refused it) the caller takes them again.
void holdTerminationSignalsForTheirThread();
// For a program the program starts: a mask outlives the exec, and so does a signal ignored. It
// starts with no signal held back and the termination signals, SIGQUIT and SIGPIPE at their
// default actions, so that Ctrl+C or kill stops it; flags are the spawn's other flags.
void startWithNoSignalHeld(posix_spawnattr_t& attributes, short flags);
// False when the signals could not be watched (they keep their default action). Without a
// deadline the orderly end may take as long as it takes.
bool watchTerminationSignals(std::function<void(int signal)> onSignal);
bool watchTerminationSignals(std::function<void(int signal)> onSignal, gterminationDeadline deadline);
// Whether a watched signal came since the watching began: the orderly end it asks for is under
// way, and a question that it closed was answered by nobody. False once the watching ended.
bool terminationSignalled();
// A new grace for a deadline that a signal has not started yet (a setting read after the
// watching began); nothing without a deadline.
void setTerminationGrace(uint32_t graceMs);
// Gives the signals back their former actions and ends the watching, a deadline that runs
// included (the orderly end reached it; tests).
void stopWatchingTerminationSignals();
// For the program's last steps, once the orderly end has written what it keeps: the signals
// get their former actions back, but a deadline that a signal started runs on to the process's
// end, without its overdue action (nothing is left to write down), so that what follows (the
// windows' and the display connection's teardown, exit handlers, a sanitizer's exit work) never
// holds the end past the grace either: at the grace the process ends with exitStatus, the
// orderly end's. Without such a deadline, as stopWatchingTerminationSignals.
void keepTerminationDeadlineToExit(int exitStatus);
