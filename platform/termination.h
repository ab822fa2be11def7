#pragma once
// Ctrl+C, SIGTERM and SIGHUP as a request to end the program in order (close the station,
// then the journal) rather than at once. The first such signal is handed to onSignal on a
// thread of its own; a second one ends the process at once, as it would have without
// watching, for the operator whose console does not stop.
#include <functional>

// False when the signals could not be watched (they keep their default action).
bool watchTerminationSignals(std::function<void(int signal)> onSignal);
// Gives the signals back their former actions (tests).
void stopWatchingTerminationSignals();
