#pragma once
// A remote command's call, as the command's link sees it: the script task that waits for the
// command and whose variables the command reads and sets, and, when that task itself runs for a
// third computer, the session the command's messages go on to.
//
// The calling task may be told to stop and freed while the command runs: the link thread
// touches it only under the caller lock and while it is still there, and a wait for its mailbox
// ends when the task leaves. Locks (base/glockOrder.h): the caller lock (remoteCaller) before
// the station lock; the relay session's lock under the caller lock alone; the relayed dialogs'
// lock alone.
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/glockOrder.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"

class gbyteStream;
class glinkEvent;
class gremoteStation;
class sclLinkSession;
class sclRemoteEvent;
class sclTask;

class gremoteCall {
public:
    // Before the link's thread runs: the task the command runs for (null: none), which is
    // told of the command's end, and the session that task answers to, if any; and the
    // command's name, as it was asked for.
    void begin(sclTask* task, const gstr& command = gstr());
    const gstr& command() const { return commandName; }
    // The task the command was started for (null for none), kept after the task left.
    sclTask* startedFor() const { return startedTask.load(); }
    // True while the task is there to be told (it has not left, nor been told the end).
    bool callerWaits() const;
    // The task leaves its call before the end: a link thread waiting for its mailbox gives up,
    // and nothing reaches the task any more.
    void leave();
    // Tells the task, if still there, that the command ended (result 1) or failed (0), and lets
    // it go.
    void complete(int32_t result);
    // One of the command's boxes to the waiting task (relayed: on to the computer the task runs
    // for); false, with the event given back, when the task left.
    bool handOver(std::unique_ptr<glinkEvent>& event, bool relayed);
    // The command reads or sets one of the task's variables (its message's code, the payload
    // next on the stream), the answer written under the station's lock; false when the task is
    // not there (the payload unread).
    bool serveVariable(gbyteStream& stream, int32_t code, gmutex& stationLock);
    // Consulted first for every message of the command's link when the task relays: 1 when the
    // message was taken (its payload read), 0 when the station's loop handles it. A failure of
    // the command, passed on, ends the link (fsocketError::linkEnded) after relayErrorDelay.
    int relay(gremoteStation& station, gbyteStream& stream, int32_t code);
    bool relays() const { return relayHandler != nullptr; }
    // How long the relay keeps the link after passing on the command's error, so the third
    // computer hears of it before the calling program goes on.
    static constexpr uint32_t relayErrorDelay = 500;

    // The command's dialogs passed on and shown there, by the handle the showing computer gave,
    // with their number of values; -1 forgets one, or is what an unknown handle gives.
    void noteRelayedDialog(int32_t handle, int32_t valueCount);
    int32_t relayedDialogValues(int32_t handle);
    static constexpr size_t maximumRelayedDialogs = 64;

private:
    std::unique_ptr<sclRemoteEvent> deliver(std::unique_ptr<sclRemoteEvent> event);
    // A relayed error (88) to the relay session while the task is there; dropped when it is not
    // or the session's link is down.
    void relayError(int32_t number, int32_t line, const gstr& program, uint32_t address, uint8_t errorCode);

    mutable gmutex callerLock{glockRank::remoteCaller};
    // Null once told, once left, and on a call without a task; under callerLock.
    sclTask* callingTask = nullptr;
    gevent callerLeft{true, false};
    std::atomic<sclTask*> startedTask{nullptr};
    // Set once before the link's thread runs; used while callingTask is set.
    sclLinkSession* relayHandler = nullptr;
    gstr commandName; // set once before the link's thread runs
    gmutex relayedDialogsLock{glockRank::relayedDialogs};
    std::vector<std::pair<int32_t, int32_t>> relayedDialogs;
};
