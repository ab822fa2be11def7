#pragma once
// What a link request needs of the session it is sent on (a link server session, a remote
// station's link): the lock that writers hold from a message's first byte to its flush, the
// stream whose version is the peer's, whether it is open, and the pending list that its
// reader completes by number and cancels when the session ends.
#include "base/gbyteStream.h"
#include "base/gqueue.h"
#include "base/gsyncObjects.h"

class glinkChannel {
public:
    virtual ~glinkChannel() = default;
    virtual gmutex& writeLock() = 0;
    virtual gbyteStream& stream() = 0;
    virtual bool isOpen() = 0;
    // A write failed: the session is marked not open and its socket shut, so that its reader
    // ends it and cancels what is pending.
    virtual void writeFailed() = 0;
    virtual gqueue& pendingRequests() = 0;
};
