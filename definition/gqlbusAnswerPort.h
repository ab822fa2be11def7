#pragma once
// The serial-bus port on which a REQUEST is answered, as the request definitions see it: the
// reply frame, and the port's own sign-on record, which decides whether the bus may control.
// The serial-bus device service implements it, one per bus port. The refusal texts that the
// master reads are named here once, for the port and the requests alike.
#include <cstdint>

#include "base/gstr.h"
#include "script/sclQlbusReplyChannel.h"

class gbusSignOnPort;

class gqlbusAnswerPort : public sclQlbusReplyChannel {
public:
    // The port's sign-on record: its user level is the port's "UserLevel".
    virtual gbusSignOnPort& signOnRecord() = 0;
};

namespace qlbusRefusal {
// No such request, no station, or no program may answer now.
constexpr char unknownOpcode[] = "OPC";
// Bytes left over once every part of the message was read.
constexpr char extraBytes[] = "PRM##";
// Nobody signed on through this port, or not at the level needed.
constexpr char notAllowed[] = "USR";
}

// "PRM" and the number of the part that could not be read, in two digits (above 99: 99).
gstr parameterRefusal(int32_t number);
