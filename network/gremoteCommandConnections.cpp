#include "network/gremoteCommandConnections.h"

#include <memory>

#include "base/fsocketError.h"
#include "base/gqueue.h"
#include "base/gthread.h"
#include "network/glinkHandshake.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "platform/socket.h"
#include "script/gargument.h"
#include "script/sclTask.h"

namespace {

struct commandList {
    gqueue list;
    // Both guarded by list.mutex.
    int32_t mayStart = 0;
    int32_t mayRun = 0;
};

commandList& commands()
{
    // Never destroyed: a command's thread may still end while static objects go.
    static commandList& all = *new commandList;
    return all;
}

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

class clientStatements : public sclRemoteCommands {
public:

    startAnswer startRemoteProgram(uint32_t address, const gstr& program, const gptrArray<gargument>& arguments,
                                   bool mayTalkToUser, sclTask* waiter) override
    {
        try {
            return runRemoteCommand(address, program, arguments, mayTalkToUser ? 1 : 0, waiter);
        } catch (fsocketError) {
            // The computer was reached but the asking failed: for the program, a start that
            // failed like any other.
            return failed;
        }
    }
    void leaveRemoteCall(sclTask& waiter) override { leaveRemoteCommands(waiter); }
    void startServer() override
    {
        if (server)
            server->startServer();
    }
    void stopServer() override
    {
        if (server)
            server->stopServer();
    }
    bool isServerRunning() override { return server && server->isServerRunning(); }

    // The service installed before this one (the link server's statements); set at start-up.
    sclRemoteCommands* server = nullptr;
};

}

sclRemoteCommands::startAnswer runRemoteCommand(uint32_t address, const gstr& command,
                                                const gptrArray<gargument>& arguments, int32_t flag,
                                                sclTask* callingTask)
{
    commandList& all = commands();
    auto connection = std::make_unique<gremoteStation>();
    connection->setComputerCount(1);
    connection->addresses[0] = address;
    _fsocketStream& link = connection->link;
    try {
        link.socket.bind(0, true);
        if (!link.socket.connect(address, linkPort))
            return sclRemoteCommands::failed;
    } catch (fsocketError) {
        return sclRemoteCommands::failed;
    }
    connection->connectedIndex = 0;
    {
        gmutexLock hold(all.list.mutex);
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

    gmutexLock hold(all.list.mutex);
    // Checked again under the lock: no connection joins the list once the close has begun.
    if (!all.mayStart)
        return sclRemoteCommands::notAllowed;
    gremoteStation* running = connection.get();
    running->ended = false;
    running->allowsUserInterface = all.mayRun != 0;
    running->callingTask = callingTask;
    running->startedFor = callingTask;
    running->relayHandler = callingTask ? callingTask->getLinkSession() : nullptr;
    running->linkStream = &link;
    running->connected = true;
    if (callingTask) {
        callingTask->remoteResult = 0;
        callingTask->remoteEventReady.reset();
        callingTask->remoteEventFree.set();
    }
    auto* reference = new gremoteStationRef(running);
    running->commandConnectionLink.queue(all.list);
    connection.release();
    if (!(new CGUIThread(runCommandThread, reference))->createThread()) {
        // Nobody will serve the command: the station drops it as a lost link, and the entry
        // goes at the next idle time.
        delete reference;
        running->shutLink();
        running->callingTask = nullptr;
        running->ended = true;
        return sclRemoteCommands::failed;
    }
    return sclRemoteCommands::started;
}

void allowRemoteCommands()
{
    commandList& all = commands();
    gmutexLock hold(all.list.mutex);
    all.mayStart = 1;
    all.mayRun = 1;
}

void stopRemoteCommands()
{
    commandList& all = commands();
    gmutexLock hold(all.list.mutex);
    all.mayRun = 0;
    for (gqueueObject* at = all.list.oldest; at; at = at->newer)
        at->get<gremoteStation>()->allowsUserInterface = false;
}

void closeRemoteCommandConnections()
{
    commandList& all = commands();
    gmutexLock hold(all.list.mutex);
    all.mayStart = 0;
    for (gqueueObject* at = all.list.oldest; at; at = at->newer)
        at->get<gremoteStation>()->shutLink();
}

int32_t deleteFinishedRemoteCommandConnections()
{
    commandList& all = commands();
    gmutexLock hold(all.list.mutex);
    int32_t deleted = 0;
    for (gqueueObject* at = all.list.oldest; at;) {
        gqueueObject* next = at->newer;
        gremoteStation* connection = at->get<gremoteStation>();
        if (connection->ended && connection->useCount == 0) {
            // The last reference may still be leaving the counter.
            connection->useCount.settle();
            at->remove();
            delete connection;
            ++deleted;
        }
        at = next;
    }
    return deleted;
}

std::vector<gremoteStation*> listRemoteCommandConnections()
{
    commandList& all = commands();
    gmutexLock hold(all.list.mutex);
    std::vector<gremoteStation*> out;
    for (gqueueObject* at = all.list.oldest; at; at = at->newer)
        out.push_back(at->get<gremoteStation>());
    return out;
}

void leaveRemoteCommands(sclTask& task)
{
    commandList& all = commands();
    gmutexLock hold(all.list.mutex);
    for (gqueueObject* at = all.list.oldest; at; at = at->newer) {
        gremoteStation* connection = at->get<gremoteStation>();
        if (connection->startedFor != &task)
            continue;
        // A link thread waiting for the task's mailbox holds callerLock: it gives up first.
        connection->callerLeft.set();
        gmutexLock caller(connection->callerLock);
        connection->callingTask = nullptr;
        connection->shutLink();
    }
}

sclRemoteCommands* installRemoteCommandClient()
{
    static clientStatements& statements = *new clientStatements;
    sclRemoteCommands* previous = sclRemoteCommands::installed();
    if (previous != &statements)
        statements.server = previous;
    sclRemoteCommands::install(&statements);
    return previous;
}
