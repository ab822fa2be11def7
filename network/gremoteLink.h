#pragma once
// A station's link to its computer (a viewed station's, a remote command's or a remote-value
// connection's): the socket stream, which only the thread that reads it closes while others shut
// it down; whether it is up and the stream its messages go through; the requests that steer the
// link thread; the keep-alive's watch and the computer's heartbeats; the computer entry it is up
// on or tries, and how much of the station image has come.
//
// What it says of itself changes under its station's lock, which the link's writers hold from a
// message's first byte to its post (base/glockOrder.h: station); its flags are atomics any
// thread reads. Its writers post to the stream's outbox, whose sender alone writes the socket.
#include <atomic>
#include <cstdint>
#include <functional>

#include "base/gsocketStream.h"
#include "base/gsyncObjects.h"

class gremoteLink : public _fsocketStream {
public:
    // ---- up or down (the station lock held by the caller of the mark) ----
    bool isConnected() const { return connected.load(); }
    // The stream the link's messages are read from and written to while it is up; null while
    // it is down.
    gbyteStream* stream() const { return linkStream; }
    // Up on the computer entry: through this link's own socket stream, or through another
    // stream that stands for it. The entry and the flag move together.
    void markConnected(int32_t entry, gbyteStream* through = nullptr);
    void markDown();

    // ---- the computer entries ----
    // The entry whose link is up (-1 while none).
    int32_t connectedEntry() const { return connectedIndex.load(); }
    // The entry tried or last used (-1: idle, try none).
    int32_t tryEntry() const { return tryIndex.load(); }
    void setTryEntry(int32_t entry) { tryIndex = entry; }
    void tryNextEntry() { ++tryIndex; }

    // ---- the station image's progress ----
    // Items expected (-1 unknown; 0 no count worth following) and received so far.
    int32_t imageTotal() const { return totalItems.load(); }
    int32_t imageReceived() const { return receivedItems.load(); }
    // A new image of total items, none received yet.
    void expectImage(int32_t total)
    {
        totalItems = total;
        receivedItems = 0;
    }
    // The count a cache file kept; what was received stays.
    void setImageTotal(int32_t total) { totalItems = total; }
    void noteItemsReceived(int32_t items)
    {
        if (totalItems.load() == 0)
            receivedItems = 0;
        else
            receivedItems += items;
    }
    void forgetReceivedItems() { receivedItems = 0; }
    // The message written whole and posted while the link is up; a write that fails shuts the
    // link, whose reader then takes the loss. True when posted. The station lock is held.
    bool writeMessage(const std::function<void(gbyteStream&)>& write);

    // ---- the socket ----
    void shut() { socket.shutdown(); }
    // A new socket connected to the address's link port (fsocketError::cannotConnect when it
    // cannot be),
    // with nothing of the previous connection left in it; its outbox is not started yet.
    void connectTo(uint32_t address);
    // The socket closed, and whatever a writer left unsent dropped with it. The station lock is
    // held.
    void closeSocket();

    // ---- the link thread's steering ----
    // Any thread asks the link thread to act: the link is shut between the flag and the wake,
    // so that a link thread woken by the request never has its next connection shut by the
    // request it serves.
    void raiseRequest();
    bool requestRaised() const { return requestFlag.load(); }
    // The request taken (false when none was raised).
    bool takeRequest() { return requestFlag.exchange(false); }
    // The operator's choice to keep the link down until asked again.
    void setStayDisconnected(bool stay) { stayDisconnected = stay; }
    bool staysDisconnected() const { return stayDisconnected.load(); }
    // True once since the last look when the link thread was woken (a request or the end).
    bool woken() { return linkWake.wait(gtimeout(0)); }
    // Waits up to ms on the one clock; true when woken earlier by a request or the end.
    bool pause(uint32_t ms, const std::atomic<bool>& ended);
    bool isPausing() const { return pausing.load(); }
    // The idle state: waits for a request; false when the station ended meanwhile.
    bool waitForRequest(const std::atomic<bool>& ended);

    // ---- the keep-alive and the heartbeats ----
    // The watchdog looked at this tick: a manual clock is moved only once it has.
    void noteWatchdogLook(uint32_t tick)
    {
        watchdogSeenTick = tick;
        watchdogLooked = true;
    }
    bool watchdogLookedAt(uint32_t tick) const { return watchdogLooked.load() && watchdogSeenTick.load() == tick; }
    // A new connection: no heartbeat seen yet.
    void forgetHeartbeats() { heartbeatsSeen = false; }
    // The first heartbeat bounds the link's reads by silenceMs (link thread): a computer that
    // never sends them is never taken for hung.
    void heartbeatCame(uint32_t silenceMs);

private:
    std::atomic<bool> connected{false};
    gbyteStream* linkStream = nullptr;
    std::atomic<bool> requestFlag{false};
    std::atomic<bool> stayDisconnected{false};
    gevent linkWake{true, true};
    std::atomic<bool> pausing{false};
    std::atomic<uint32_t> watchdogSeenTick{0};
    std::atomic<bool> watchdogLooked{false};
    bool heartbeatsSeen = false;
    std::atomic<int32_t> connectedIndex{-1};
    std::atomic<int32_t> tryIndex{0};
    std::atomic<int32_t> totalItems{-1};
    std::atomic<int32_t> receivedItems{0};
};
