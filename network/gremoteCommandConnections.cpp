#include "network/gremoteCommandConnections.h"

#include "network/gremoteStation.h"

gremoteCommandConnections& remoteCommandConnections()
{
    // Never destroyed: a command's receive thread may still leave it while the program exits.
    static gremoteCommandConnections& list = *new gremoteCommandConnections;
    return list;
}

void allowRemoteCommands()
{
    gremoteCommandConnections& list = remoteCommandConnections();
    gmutexLock hold(list.lock);
    list.mayStart = true;
    list.mayRun = true;
}

void stopRemoteCommands()
{
    gremoteCommandConnections& list = remoteCommandConnections();
    gmutexLock hold(list.lock);
    list.mayRun = false;
    for (gremoteStation* connection : list.connections)
        connection->allowsUserInterface = false;
}
