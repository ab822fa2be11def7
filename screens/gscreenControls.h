#pragma once
// The kinds of screen controls: SCREEN (shows another screen), PROGRAM (runs a program call
// and shows itself pressed until the program ends), NETWORK, and the PROGRAM control of a
// remote computer's screen as it arrives on the link.
#include <atomic>
#include <cstdint>

#include "screens/gwindowDefinition.h"
#include "stationobjects/gargumentList.h"

class gscreenControlScreen : public gwindowDefinition {
public:
    static constexpr uint8_t recordTag = 1;

    using gwindowDefinition::gwindowDefinition;

    // SCREEN: the screen it shows; found by name in its owner's table, made there when it
    // comes later.
    gscreen* target = nullptr;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    void run() override;
    // A control that leads to a LOCAL screen is not sent: its peer would have nowhere to go.
    int isTransmitted() const override;
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;
};

class gscreenControlProgram : public gwindowDefinition {
public:
    using gwindowDefinition::gwindowDefinition;

    // PROGRAM and ARGUMENT.
    gargumentList call;
    std::atomic<int32_t> pressed{0};

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    // Only users who reach the CONTROL level, then the control's own USER_LEVEL.
    bool isAllowed(const gsecurityLevels& levels) const override;
    bool isBusy() const override { return pressed.load() != 0; }
    // Marks the control pressed (while script tasks may start) and repaints its button.
    void press() override;
    // Starts the program; the control is released when the program's task ends.
    void run() override;
    // Linked computers address program controls by number, and this console does not number
    // them yet: the control is not sent, so a viewer never shows a button that cannot work.
    int isTransmitted() const override { return 0; }
    void writeTo(gbyteStream&) const override {}
    void readFrom(gbyteStream& stream) override;

    // The task's end: released and repainted.
    void taskEnded();
};

class gscreenControlNetwork : public gwindowDefinition {
public:
    using gwindowDefinition::gwindowDefinition;

    int isTransmitted() const override { return 0; }
    void writeTo(gbyteStream&) const override {}
    void readFrom(gbyteStream& stream) override;
};

// A PROGRAM control of a remote computer's screen: the program number that the computer gave
// it and whether the program lets users below the CONTROL level use it.
class gremoteProgramControl : public gwindowDefinition {
public:
    static constexpr uint8_t recordTag = 3;

    using gwindowDefinition::gwindowDefinition;

    int32_t programNumber = 0;
    int32_t openToAll = 0;

    bool isAllowed(const gsecurityLevels& levels) const override;
    // The same record as a local PROGRAM control, so a received screen can be passed on.
    void writeTo(gbyteStream& stream) const override;
    // Below version 514 the number travels as a four-byte string (its own bytes, low first).
    void readFrom(gbyteStream& stream) override;
};
