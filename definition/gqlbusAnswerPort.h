#pragma once
// The serial-bus port on which a REQUEST is answered, as the request definitions see it: the
// reply frame, and the port's own sign-on record, which decides whether the bus may control.
// The serial-bus device service implements it, one per bus port.
#include "script/sclQlbusReplyChannel.h"

class gbusSignOnPort;

class gqlbusAnswerPort : public sclQlbusReplyChannel {
public:
    // The port's sign-on record: its user level is the port's "UserLevel".
    virtual gbusSignOnPort& signOnRecord() = 0;
};
