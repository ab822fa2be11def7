#pragma once
// The remote commands that this console runs on other computers: the program-wide list of
// their connections and the two switches that the open station's life sets.
//
// "May start" gates every new command: the link client checks it again under the list's lock
// as it enters a connection, so that none is added once the station's tasks were told to end.
// "May run" is copied into allowsUserInterface of each new connection, and stopRemoteCommands
// takes that permission back from the running ones as well, so that from then on no command
// shows anything to this console's user.
//
// A connection (a gremoteStation with one address and no name) is made and entered by
// runRemoteCommand, served by its own receive thread (gremoteStation::runRemoteCommandLink)
// and deleted at idle time once ended and no reference is left.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/garray.h"
#include "base/glockOrder.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "script/sclRemoteCommands.h"

class gargument;
class gremoteStation;
class sclTask;

struct gremoteCommandConnections {
    // Guards the list and both switches.
    gmutex lock{glockRank::remoteCommands};
    // Oldest first. Owned by the list; deleted only once ended and no counted reference is left.
    std::vector<gremoteStation*> connections;
    bool mayStart = false;
    bool mayRun = false;
    // The commands (computer and name) whose last end was a failure, oldest first, at most
    // failingBound: a command that fails at every call is journaled once for the spell.
    std::vector<std::pair<uint32_t, std::string>> failing;
    static constexpr size_t failingBound = 64;
};
gremoteCommandConnections& remoteCommandConnections();

// A station has been opened and the tasks' bookkeeping reset: commands may start and run.
void allowRemoteCommands();
// The open station's tasks are told to end: no command starts any more, and none that runs
// talks to this console's user. allowRemoteCommands undoes it (the operator kept the tasks).
void stopRemoteCommands();

// Runs the command on the computer at address (its bytes in text order): connects to its port
// 8700, asks for the command by name with the arguments, the calling task's program name (the
// null string without a task) and the dialog flag, and starts the receive thread. callingTask:
// the task that waits for the end (its mailbox is readied here), null when nobody waits.
// Answers failed when the computer could not be reached, notAllowed when the station is
// closing (the connection is made, then closed with nothing sent), unknownProgram when the
// computer has no such command, started otherwise. A link failure while asking is thrown as
// fsocketError. The connection object is deleted on every path but started.
sclRemoteCommands::startAnswer runRemoteCommand(uint32_t address, const gstr& command, const gptrArray<gargument>& arguments,
                                                int32_t flag, sclTask* callingTask);
// The script's service: runRemoteCommand, with a failure while asking answered as failed.
sclRemoteCommands::startAnswer startRemoteCommand(uint32_t address, const gstr& command, const gptrArray<gargument>& arguments,
                                                  bool mayTalkToUser, sclTask* callingTask);

// The station closes (or the tasks' bookkeeping is reset): no command starts, and every running
// one has its link shut.
void closeRemoteCommandConnections();
// Idle time: every connection that has ended and that nothing refers to any more is removed and
// deleted. How many were.
int32_t deleteFinishedRemoteCommandConnections();
// The connections from the oldest (for the network window and tests).
std::vector<gremoteStation*> listRemoteCommandConnections();

// A command's failure on the computer at address (its script error, or one passed on from a
// third computer): true when it begins a spell, false while the last end of that command there
// was a failure too. remoteCommandEndedWell ends the spell.
bool remoteCommandFailureIsNews(uint32_t address, const gstr& command);
void remoteCommandEndedWell(uint32_t address, const gstr& command);

// The task leaves its call early (told to stop): every connection it waits on lets go of it
// and has its link shut.
void leaveRemoteCommands(sclTask& task);
