#pragma once
// The serial-bus port on which the console answers a master's request, as the task that runs
// the request's program sees it. The serial-bus device service implements it.
#include <cstdint>

#include "base/gstr.h"

class sclQlbusReplyChannel {
public:
    // Reply kinds: the master's acknowledgement or refusal.
    static constexpr int32_t refusal = 0;
    static constexpr int32_t acknowledgement = 1;

    virtual ~sclQlbusReplyChannel() = default;
    // Sends one reply frame: its kind, the request's code byte and the text.
    virtual void sendReply(int32_t kind, uint8_t valueByte, const gstr& data) = 0;
};
