#pragma once
// What a link request needs of the session it is sent on: the connection it posts on (its
// stream's version is the peer's; a dropped one takes nothing), and the pending list that the
// session's reader completes by number and cancels when the session ends.
#include "base/glinkConnection.h"
#include "base/gqueue.h"

class glinkChannel : public virtual glinkConnection {
public:
    ~glinkChannel() override = default;
    virtual gqueue& pendingRequests() = 0;
};
