#pragma once
// The exchange of a POLL entry: writes one command of a text device and, when the command
// expects a live response, reads the reply until the response's time-out and recognises it by
// the response's patterns (its error pattern first).
#include <cstdint>

#include "drivers/g2portRequest.h"

class gdriverCommand;
class gtextDevice;

class gtextCommandRequest : public g2portRequest {
public:
    gtextCommandRequest(jserialPort& port, int32_t pollingPosition) : g2portRequest(port, pollingPosition) {}

    // "device, command[, integer]": the DEVICE and its command on the port (made when new). 1
    // taken; 0 for an empty item or a command already known as a REPLY.
    int parseReference(const gstr& text);

    int isForDevice(const gdevice* owner) override;
    int isDeviceEnabled() override;
    int isDeviceInitialising() override;
    void prepare() override;
    gstr deviceName() override;
    gstr commandName() override;
    int isEnabled() override;
    int getKind() override;
    int expectsReply() override;
    gstr& describe(gstr& text) override;
    const gframeList& frames() override;
    void processReply() override { receiveReply(); }
    void noReplyDelay(int32_t& ms) override;
    void notifyResult() override;
    void receiveReply();

    gtextDevice* device = nullptr;
    gdriverCommand* command = nullptr;
    int32_t callerValue = 0;
    gstr reply;

protected:
    // While the device is ready, the fields waiting for the response learn that it is missing.
    void exchangeSkipped(int deviceReady) override;

private:
    gframeList frameList;
};
