#pragma once
// A run-time response of a text device: the named point that received texts are delivered to.
// It counts the enabled commands that expect it; a response is live only while it has one (a
// MESSAGE is not counted).
#include <cstdint>

#include "base/gobject.h"

class gdevice;
class jserialPort;

class gdriverResponse : public gobject {
public:
    static constexpr int32_t unbound = 0;
    static constexpr int32_t response = 1;
    static constexpr int32_t message = 2;

    // A command that expects the response became enabled.
    void addCommand();
    // A command that expects the response became disabled. Throws "no enabled commands in
    // gdriverResponse::removeCommand()" when none is counted; nothing changes then.
    void removeCommand();

    gdevice* device = nullptr;
    jserialPort* port = nullptr;
    int32_t kind = unbound;
    int32_t enabledCommands = 0;
    // MESSAGE only: 0 while a script has disabled the message.
    int32_t active = 1;
};
