#pragma once
// Assembles the request frames of the serial bus from the bytes a bus port reads: STX, the
// address of the device asked, a payload of printable characters, ETX, and the XOR of every
// byte from STX to ETX. Only a frame for the console's own address with a right checksum is
// handed on; every other frame is read to its end and forgotten, so that no reply is ever sent
// for it. A control byte in the payload, a payload longer than maxPayload or a gap between two
// bytes drops the frame; reading starts again at the next STX (an STX inside a frame is one).
// Pure: the port's thread feeds it, and tests and the fuzzer drive it without a device.
#include <cstdint>

#include "base/gstr.h"

class gqlbusFrameReader {
public:
    static constexpr uint8_t stx = 0x02;
    static constexpr uint8_t etx = 0x03;
    // The longest payload the console takes; a master that sends more is out of step.
    static constexpr int32_t maxPayload = 1024;
    // The longest wait for the next byte of a frame, in milliseconds.
    static constexpr uint32_t byteGapMs = 1000;

    explicit gqlbusFrameReader(uint8_t address) : address(address) {}

    // True when the byte completed a frame for the console: its payload is then payload().
    bool take(uint8_t byte);
    // The next byte did not come within byteGapMs: the frame under way is dropped.
    void timedOut() { step = waitingForStart; }
    // True while a frame is under way, when the next byte must come within byteGapMs.
    bool insideFrame() const { return step != waitingForStart; }
    const gstr& payload() const { return text; }

private:
    enum stepKind { waitingForStart, waitingForAddress, inPayload, waitingForChecksum };

    const uint8_t address;
    stepKind step = waitingForStart;
    bool forUs = false;
    uint8_t sum = 0;
    int32_t length = 0;
    gstr text;
};
