#pragma once
// Deadlines for what a peer owes as a whole: a link server's peer its part of the opening, and a
// remote request once begun; a follower's server its opening (network/gremoteLink.h). A bound on
// each read alone let a peer that sends one byte at a time, or says nothing after its kind byte,
// hold the other side for as long as it liked.
//
// One thread, started at the first deadline, watches them all on the one clock and shuts the
// socket of a peer whose deadline passed; the reader blocked on it then ends its session as for
// any lost connection. Arming again replaces the deadline; a connection's owner disarms it
// before the socket goes, after which the watch never touches it again.
//
// The watch's lock is a leaf (base/glockOrder.h: deadlineWatch): under it a socket is only shut,
// which waits for nothing.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/glockOrder.h"
#include "base/grankedMutex.h"

class fsocket;

class glinkDeadlineWatch {
public:
    // The peer of that socket owes its next bytes within ms on the one clock, however it sends
    // them. False when the watch could not start: only the reads' own bounds hold then.
    bool arm(fsocket& socket, uint32_t ms);
    // Nothing is owed now (the server works, or waits for a person): no deadline.
    void disarm(fsocket& socket);

private:
    struct deadline {
        fsocket* socket;
        uint32_t due;
    };
    static void runWatch(void* self);
    void watch();

    grankedMutex lock{glockRank::deadlineWatch};
    std::condition_variable changed;
    std::vector<deadline> deadlines;
    bool started = false;
};

// The watch of the link server and of the followers' links. Never destroyed: sessions may disarm
// while the program exits.
glinkDeadlineWatch& linkDeadlines();
