#pragma once
// The one way a test brings a station's link up without its link thread, as that thread leaves
// it once connected: the station's socket connected on loopback to a peer that plays the
// computer, written through its outbox, or another stream standing in for the socket (what the
// station writes stays there).
// The link is down again when the door goes; the station outlives it.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>

#include "network/gremoteStation.h"
#include "support/loopbackLink.h"
#include "support/stationTablesDoor.h"

// A station shown as linked on the entry, or not, where nothing reads what it would write: its
// link is marked up on its own socket, which nothing connected (writes go nowhere).
inline void showStationLinked(gremoteStation& station, bool up, int32_t entry = 0)
{
    gmutexLock hold(stationLockOf(station));
    if (up)
        station.markLinkUp(entry);
    else
        station.markLinkDown();
}

// The link as the network window reads it: up on the entry connected (-1: down), the entry
// tried, the image's items expected and received (none counted while the total is 0).
inline void showLinkProgress(gremoteStation& station, int32_t connected, int32_t tried, int32_t total, int32_t received)
{
    showStationLinked(station, connected != -1, connected);
    station.link().setTryEntry(tried);
    station.link().expectImage(total);
    station.link().noteItemsReceived(received);
}

// Everything the station's link wrote reaches the peer, then the station's end is shut: the peer
// reads what it was told to its end.
inline void shutAfterWritten(gremoteStation& station)
{
    if (gsocketOutbox* outbox = station.link().outbox()) {
        EXPECT_TRUE(outbox->waitUntilSent(gtimeout(10000))) << "the link's outbox did not empty";
    }
    station.link().socket.shutdown();
}

class stationLinkDoor {
public:
    // The peer listens on serverAddress, the station's socket is bound to clientAddress (host
    // order); the station's entry takes the peer's address.
    stationLinkDoor(gremoteStation& station, uint32_t serverAddress, uint32_t clientAddress, int32_t entry = 0) : station(station)
    {
        served = connectOnLoopback(listener, station.link().socket, serverAddress, clientAddress);
        // As the link thread connects: no writer waits for the peer, under the station's lock.
        if (served) {
            EXPECT_TRUE(station.startLinkOutbox()) << "the link's outbox did not start";
        }
        if (station.computers().computerCount() <= entry)
            station.computers().setComputerCount(entry + 1);
        station.computers().setAddress(entry, htonl(serverAddress));
        up(entry, nullptr);
    }
    stationLinkDoor(gremoteStation& station, gbyteStream& through, int32_t entry = 0) : station(station) { up(entry, &through); }
    ~stationLinkDoor() { close(); }
    stationLinkDoor(const stationLinkDoor&) = delete;
    stationLinkDoor& operator=(const stationLinkDoor&) = delete;

    // The peer's end (loopback only; null when it could not connect), or the peer's end taken
    // by a test that hands it on (to a session that serves it).
    fsocketStream* peer() { return served.get(); }
    std::unique_ptr<fsocketStream> takePeer() { return std::move(served); }
    // The link down, as its thread leaves it after a loss; the sockets stay as they are.
    void close()
    {
        gmutexLock hold(stationLockOf(station));
        station.markLinkDown();
    }

private:
    void up(int32_t entry, gbyteStream* through)
    {
        gmutexLock hold(stationLockOf(station));
        station.noteLinkEstablished();
        station.markLinkUp(entry, through);
    }

    gremoteStation& station;
    fsocket listener;
    std::unique_ptr<fsocketStream> served;
};
