#pragma once
// Every socket, stream and link failure, thrown by value. The numbers are what callers and
// peers compare against; the sockets of this layer throw them, the byte streams above too.
enum class fsocketError : int {
    linkEnded = 1,
    connectionLost = 2,
    badData = 3,
    connectionRefused = 4,
    networkDown = 5,
    addressInUse = 6,
    timedOut = 7,
    noBuffers = 8,
    tooManySockets = 9,
    hostUnreachable = 10,
    signOnCancelled = 11,
    cannotConnect = 12,
    endOfFile = 13,
    socketFailure = 14,
};
