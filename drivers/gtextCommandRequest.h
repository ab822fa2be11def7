#pragma once
// The exchange of a POLL entry: writes one command of a text device and, when the command
// expects a live response, reads the reply until the response's time-out and recognises it by
// the response's patterns (its error pattern first).
//
// A script's exchange (SENDSTR, SENDBIN, SENDCMD, SENDREPLY) is the same request run at once on
// the script's thread with the task's record of its last exchange: the reply is then awaited
// whenever the driver defines the response, whether or not a polled command keeps it live, and
// the outcome, the reply and the error text go into the record.
#include <cstdint>
#include <memory>

#include "drivers/g2portRequest.h"
#include "drivers/gdriverCommand.h"

class gcustomPollInfo;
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
    void valuesNotCurrent() override;
    void receiveReply();

    gtextDevice* device = nullptr;
    gdriverCommand* command = nullptr;
    int32_t callerValue = 0;
    gstr reply;
    // The record of the script task that runs the exchange; null for a POLL entry.
    gcustomPollInfo* pollInfo = nullptr;
    // Sends these bytes as they are instead of the command's text (SENDSTR, SENDBIN).
    void setFrame(const gstr& bytes);
    // The command of a script's text, owned by the request (command then points to it).
    std::unique_ptr<gdriverCommand> ownCommand;

protected:
    // While the device is ready, the fields waiting for the response learn that it is missing.
    void exchangeSkipped(int deviceReady) override;

private:
    gframeList frameList;
};

// Runs one exchange at once on the calling thread, which holds the port (its own thread parked;
// a reply sent to a device needs no hold). The record is cleared first and tells afterwards how
// the exchange ended: a request that could not run (a disabled command or device, a closed port,
// a failed write, an abort) records that result, so that it never reads as a success. With
// frame, those bytes are sent in place of the command's text. Returns once the request-queue
// thread has handed the reply on; the port's status is then "held". Never call it on the
// request-queue thread.
// stop: the caller's stop event (a task told to end), or null. The holder's parked port thread
// ends the exchange's waits and reads when it is signalled (gportHold), and the wait for the
// reply's hand-over ends with it too: the exchange then records aborted, and the request, which
// the reply shares, never refers to the caller's command afterwards.
exchangeOutcome runTextCommandNow(jserialPort& port, gtextDevice* device, gdriverCommand& command, gcustomPollInfo& pollInfo,
                                  const gstr* frame = nullptr, gevent* stop = nullptr);
