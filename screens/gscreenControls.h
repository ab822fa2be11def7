#pragma once
// The kinds of screen controls: SCREEN (shows another screen), PROGRAM (runs a program call
// and shows itself pushed until the program ends), and the PROGRAM control of a remote
// computer's screen as it arrives on the link. NETWORK is gstationScreenWindow.h.
#include <cstdint>

#include "base/gqueue.h"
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

// The PROGRAM controls of the open station's screens, each numbered one above the newest when
// it is made (0, 1, 2 ... as the station file defines them): a linked computer names one by
// that number to have its program run here. Numbering, walks and look-ups hold its mutex.
gqueue& screenProgramEntries();

class gscreenControlProgram : public gwindowDefinition {
public:
    static constexpr uint8_t recordTag = 3;

    // Joins the numbered entries; the destructor leaves them.
    explicit gscreenControlProgram(gscreen& owner);
    ~gscreenControlProgram() override;

    // PROGRAM and ARGUMENT.
    gargumentList call;
    gnumberedQueueObject entry{this};

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    // Users who reach the CONTROL level, or everybody for a program with SHOW_ALWAYS; then the
    // control's own USER_LEVEL.
    bool isAllowed(const gsignOnState& levels) const override;
    // Starts the program (while script tasks may start and the control is not running it
    // already); its task keeps the control running until it ends.
    void press() override;
    // Its entry number, and whether its program lets users below the CONTROL level run it.
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;

    // SHOW_ALWAYS of its program.
    bool isOpenToAll() const;
};

// A PROGRAM control of a remote computer's screen: the program number that the computer gave
// it and whether the program lets users below the CONTROL level use it.
class gremoteProgramControl : public gwindowDefinition {
public:
    static constexpr uint8_t recordTag = gscreenControlProgram::recordTag;

    using gwindowDefinition::gwindowDefinition;
    // Leaves its station's queue of remote PROGRAM controls.
    ~gremoteProgramControl() override;

    int32_t programNumber = 0;
    int32_t openToAll = 0;
    // Its number in the station's queue of remote PROGRAM controls (gremoteStation), by which
    // the computer's answer to a run names it.
    gnumberedQueueObject entry{this};

    bool isAllowed(const gsignOnState& levels) const override;
    // A press marks the control running (its button shows pushed and takes no click) until the
    // computer answers that the program ended, failed or was refused (the station's receive
    // loop); run asks the computer to run the program, while the link is up (otherwise the
    // mark goes at once: no answer will come).
    void press() override;
    void run() override;
    // The same record as a local PROGRAM control, so a received screen can be passed on.
    void writeTo(gbyteStream& stream) const override;
    // Below version 514 the number travels as a four-byte string (its own bytes, low first).
    // The control joins its remote station's queue.
    void readFrom(gbyteStream& stream) override;
};
