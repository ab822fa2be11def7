#pragma once
// The remote commands this console runs on other computers: one connection (a gremoteStation
// with one address and no name) per command, listed from the oldest. The list's lock guards the
// list and the two permissions: may start (cleared while the open station closes: no command
// is asked of anyone) and may run (copied into each new connection's allowsUserInterface;
// cleared, with that flag of every connection, when the station's tasks are told to end).
//
// A connection is made and entered by runRemoteCommand, served by its own receive thread
// (gremoteStation::runRemoteCommandLink) and deleted at idle time once ended and no reference
// is left.
#include <cstdint>
#include <vector>

#include "base/garray.h"
#include "base/gstr.h"
#include "script/sclRemoteCommands.h"

class gargument;
class gremoteStation;
class sclTask;

// Runs the command on the computer at address (its bytes in text order): connects to its port
// 8700, asks for the command by name with the arguments, the calling task's program name (the
// null string without a task) and the dialog flag, and starts the receive thread. callingTask:
// the task that waits for the end (its mailbox is readied here), null when nobody waits.
// Answers failed when the computer could not be reached, notAllowed when the station is
// closing (the connection is made, then closed with nothing sent), unknownProgram when the
// computer has no such command, started otherwise. A link failure while asking is thrown as
// fsocketError. The connection object is deleted on every path but started.
sclRemoteCommands::startAnswer runRemoteCommand(uint32_t address, const gstr& command,
                                                const gptrArray<gargument>& arguments, int32_t flag,
                                                sclTask* callingTask);

// A station was opened: commands may start and run.
void allowRemoteCommands();
// The open station's tasks are told to end: no running command shows anything more here.
void stopRemoteCommands();
// The station closes (or the tasks' bookkeeping is reset): no command starts, and every running
// one has its link shut.
void closeRemoteCommandConnections();
// Idle time: every connection that has ended and that nothing refers to any more is removed and
// deleted. How many were.
int32_t deleteFinishedRemoteCommandConnections();
// The connections from the oldest (for the network window and tests).
std::vector<gremoteStation*> listRemoteCommandConnections();

// The task leaves its call early (told to stop): every connection it waits on lets go of it
// and has its link shut.
void leaveRemoteCommands(sclTask& task);

// Installs the script's remote service with runRemoteCommand behind CALLRMT and RUNRMT; the
// server statements go on to the service installed before (the link server's), which is
// returned.
sclRemoteCommands* installRemoteCommandClient();
