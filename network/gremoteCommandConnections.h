#pragma once
// The remote commands that this console runs on other computers: the program-wide list of
// their connections and the two switches that the open station's life sets.
//
// "May start" gates every new command: the link client checks it again under the list's lock
// as it enters a connection, so that none is added once the station has begun to close. "May
// run" is copied into allowsUserInterface of each new connection: a command started after the
// station's tasks were told to end shows nothing to this console's user, and stopRemoteCommands
// takes that permission back from the running ones as well.
#include <vector>

#include "base/gsyncObjects.h"

class gremoteStation;

struct gremoteCommandConnections {
    // Guards the list and both switches.
    gmutex lock;
    // Oldest first. Not owned here: each connection's counted references decide its deletion.
    std::vector<gremoteStation*> connections;
    bool mayStart = false;
    bool mayRun = false;
};
gremoteCommandConnections& remoteCommandConnections();

// A station has been opened and the tasks' bookkeeping reset: commands may start and run.
void allowRemoteCommands();
// The open station's tasks are told to end: no command, running or new, talks to this
// console's user any more.
void stopRemoteCommands();
