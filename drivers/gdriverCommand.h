#pragma once
// A run-time command of a device, counted as enabled on the response it expects. Enabling it
// wakes the port's thread so that the command is sent without waiting for the next round.
#include <cstdint>

#include <vector>

#include "base/gobject.h"
#include "base/gstr.h"

class gdevice;
class gdriverResponse;

class gdriverCommand : public gobject {
public:
    // A table's element: no response, context 0, enabled; the owner is left for the caller.
    gdriverCommand() = default;
    gdriverCommand(uint32_t context, gdriverResponse* response);

    // Nothing when unchanged. Lets the response's exception pass when a command is disabled on a
    // response that counts none; the command then stays enabled.
    void setEnabled(int32_t flag);

    // The device that owns the response (and runs the command on its port); null without one.
    gdevice* owner = nullptr;
    int32_t number = 0;
    gdriverResponse* response = nullptr;
    // Kept for the creator.
    uint32_t context = 0;
    int32_t enabled = 1;
    // Until bound to a driver entry; then the entry's kind (gdriverCommandText: REPLY or COMMAND).
    static constexpr int32_t unbound = 0;
    int32_t kind = unbound;
    // The text to send in parts (a marker of -1: a literal part), from the driver entry.
    std::vector<gstr> parts;
    std::vector<int32_t> markers;
};
