#pragma once
// The task of a device program: MESSAGE_CONTROL for a message the device (or its port)
// received, ENABLE_CONTROL and DISABLE_CONTROL when the device is switched. It talks to the
// local user and knows what started it: TRIGGER$ the port, TRIGGERDRV$ the device,
// TRIGGERMSG$ the message.
#include "script/sclInteractiveTask.h"

class gargumentList;
class gdevice;
class gobject;

class sclDriverMessageTask : public sclInteractiveTask {
public:
    // The text is copied; none (null) for ENABLE_CONTROL and DISABLE_CONTROL.
    sclDriverMessageTask(const gargumentList& call, gdevice& device, const gstr& text, const gobject* message);

    // TRIGGER$ and TRIGGERDRV$ always, TRIGGERMSG$ while there is a message text; never the
    // buffer, the trigger parameters or the answers of remote and serial-bus requests.
    int allows(sclCategory category) override;
    const gstr& getBuffer() override { return text; }
    gstr getTriggerName() override;
    gstr getTriggerDriverName() override;
    // The message's name; empty without one.
    gstr getTriggerMessageName() override;

    gdevice& device;
    const gstr text;
    const gobject* message;
};

// Starts the call's program for the device (text null for ENABLE_CONTROL and DISABLE_CONTROL;
// message the driver's message that was recognised, or none), unless the call names no
// defined program or tasks may not start; returns at once.
void startDriverMessageTask(const gargumentList& call, gdevice& device, const gstr& text = gstr::nullString,
                            const gobject* message = nullptr);
