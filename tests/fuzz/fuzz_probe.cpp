// Any datagram from any sender reaches the probe responder's gate: only the exact probe from a
// single ordinary sender is answered, and never more than the gate's rate allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "network/gconsoleProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    uint32_t address = 0;
    uint16_t port = 0;
    std::memcpy(&address, data, 4);
    std::memcpy(&port, data + 4, 2);
    data += 6;
    size -= 6;
    gprobeGate gate;
    bool answered = gate.admits(data, size, address, port, 1000);
    bool exact = size == probeLength && std::memcmp(data, probeText, probeLength) == 0;
    if (answered && (!exact || !gprobeGate::isAcceptableSender(address, port)))
        std::abort();
    if (exact && gprobeGate::isAcceptableSender(address, port) && !answered)
        std::abort();
    for (uint32_t i = 1; i < 2 * gprobeGate::maxAnswersPerSecond; ++i)
        if (gate.admits(data, size, address, port, 1000 + i) && i >= gprobeGate::maxAnswersPerSecond)
            std::abort();
    return 0;
}
