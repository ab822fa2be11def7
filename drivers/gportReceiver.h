#pragma once
// A device that recognises unsolicited messages on a WAIT_FOR_DATA port.
#include <cstdint>

class gportReceiver {
public:
    virtual ~gportReceiver() = default;
    // The bytes received so far (the newest ones when the buffer is full); 1 when they made a
    // message of this device, which then ends the receive step.
    virtual int receive(const char* bytes, int32_t length) = 0;
};
