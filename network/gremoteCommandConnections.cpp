#include "network/gremoteCommandConnections.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "base/fsocketError.h"
#include "base/gthread.h"
#include "network/glinkHandshake.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "platform/socket.h"
#include "script/gargument.h"
#include "script/sclTask.h"

namespace {

void runCommandThread(void* argument)
{
    std::unique_ptr<gremoteStationRef> reference(static_cast<gremoteStationRef*>(argument));
    reference->station->runRemoteCommandLink();
}

// The request that follows the opening: the request number (always 0 from this side), the
// command's name, then after the computer said it has the command the arguments, the caller's
// name and the dialog flag.
constexpr int32_t requestNumber = 0;
constexpr uint8_t argumentFollows = 1;
constexpr uint8_t argumentsEnd = 0;

}

sclRemoteCommands::startAnswer runRemoteCommand(uint32_t address, const gstr& command, const gptrArray<gargument>& arguments,
                                                int32_t flag, sclTask* callingTask)
{
    gremoteCommandConnections& all = remoteCommandConnections();
    auto connection = std::make_unique<gremoteStation>();
    connection->computers().setComputerCount(1);
    connection->computers().setAddress(0, address);
    fsocketStream& link = connection->link();
    try {
        link.socket.bind(0, true);
        if (!link.socket.connect(address, linkPort))
            return sclRemoteCommands::failed;
    } catch (fsocketError) {
        return sclRemoteCommands::failed;
    }
    {
        gmutexLock hold(all.lock);
        if (!all.mayStart)
            return sclRemoteCommands::notAllowed;
    }

    openRemoteCommandLink(*connection, link);
    link.writeInt32(requestNumber);
    command.writeTo(link);
    link.flush();
    if (link.readByte() == 0)
        return sclRemoteCommands::unknownProgram;
    for (const gargument* argument : arguments) {
        link.writeByte(argumentFollows);
        argument->writeTo(link);
    }
    link.writeByte(argumentsEnd);
    (callingTask ? callingTask->getProgramName() : gstr()).writeTo(link);
    link.writeByte(flag ? 1 : 0);
    link.flush();

    // Left before a refused thread is journaled.
    std::optional<gmutexLock> hold;
    hold.emplace(all.lock);
    // Checked again under the lock: no connection joins the list once the close has begun.
    if (!all.mayStart)
        return sclRemoteCommands::notAllowed;
    gremoteStation* running = connection.get();
    running->markRunning();
    running->allowUserInterface(all.mayRun);
    running->call().begin(callingTask, command);
    if (!running->startLinkOutbox())
        return sclRemoteCommands::failed;
    running->markLinkUp(0);
    if (callingTask)
        callingTask->remoteMailbox().open();
    auto* reference = new gremoteStationRef(running);
    all.connections.push_back(running);
    connection.release();
    if (!(new CGUIThread(runCommandThread, reference))->createThread()) {
        // Nobody will serve the command: the station drops it as a lost link, and the entry
        // goes at the next idle time.
        delete reference;
        running->shutLink();
        running->call().leave();
        running->markEnded();
        hold.reset();
        journalRefusedThread(threadUse::remoteCommand, command);
        return sclRemoteCommands::failed;
    }
    threadStarted(threadUse::remoteCommand, command);
    return sclRemoteCommands::started;
}

bool remoteCommandFailureIsNews(uint32_t address, const gstr& command)
{
    gremoteCommandConnections& list = remoteCommandConnections();
    gmutexLock hold(list.lock);
    std::pair<uint32_t, std::string> key{address, command.c_str()};
    if (std::find(list.failing.begin(), list.failing.end(), key) != list.failing.end())
        return false;
    // Names come from programs' expressions: the oldest spell goes, and may be news again.
    if (list.failing.size() >= gremoteCommandConnections::failingBound)
        list.failing.erase(list.failing.begin());
    list.failing.push_back(std::move(key));
    return true;
}

void remoteCommandEndedWell(uint32_t address, const gstr& command)
{
    gremoteCommandConnections& list = remoteCommandConnections();
    gmutexLock hold(list.lock);
    std::erase(list.failing, std::pair<uint32_t, std::string>{address, command.c_str()});
}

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
    list.mayStart = false;
    list.mayRun = false;
    for (gremoteStation* connection : list.connections)
        connection->allowUserInterface(false);
}

sclRemoteCommands::startAnswer startRemoteCommand(uint32_t address, const gstr& command, const gptrArray<gargument>& arguments,
                                                  bool mayTalkToUser, sclTask* callingTask)
{
    try {
        return runRemoteCommand(address, command, arguments, mayTalkToUser ? 1 : 0, callingTask);
    } catch (fsocketError) {
        // The computer was reached but the asking failed: for the program, a start that
        // failed like any other.
        return sclRemoteCommands::failed;
    }
}

void closeRemoteCommandConnections()
{
    gremoteCommandConnections& list = remoteCommandConnections();
    gmutexLock hold(list.lock);
    list.mayStart = false;
    for (gremoteStation* connection : list.connections)
        connection->shutLink();
}

int32_t deleteFinishedRemoteCommandConnections()
{
    gremoteCommandConnections& list = remoteCommandConnections();
    gmutexLock hold(list.lock);
    int32_t deleted = 0;
    std::vector<gremoteStation*> kept;
    for (gremoteStation* connection : list.connections) {
        if (connection->hasEnded() && connection->useCount() == 0) {
            // The last reference may still be leaving the counter.
            connection->settleUses();
            delete connection;
            ++deleted;
        } else {
            kept.push_back(connection);
        }
    }
    list.connections.swap(kept);
    return deleted;
}

std::vector<gremoteStation*> listRemoteCommandConnections()
{
    gremoteCommandConnections& list = remoteCommandConnections();
    gmutexLock hold(list.lock);
    return list.connections;
}

void leaveRemoteCommands(sclTask& task)
{
    gremoteCommandConnections& list = remoteCommandConnections();
    gmutexLock hold(list.lock);
    for (gremoteStation* connection : list.connections) {
        if (connection->call().startedFor() != &task)
            continue;
        connection->call().leave();
        connection->shutLink();
    }
}

void gremoteStation::runRemoteCommandLink()
{
    try {
        stationLink.receiveMessages(gremoteLink::receiveMode::remoteCommand);
    } catch (fsocketError) {
        // Every way out: the command ended, failed, was stopped, or the link went.
    }
    {
        gmutexLock hold(stationLock);
        markLinkDown();
    }
    stationLink.closeSocket();
    // Still set: the command did not say it ended well.
    remoteCall.complete(0);
    ended = true;
}
