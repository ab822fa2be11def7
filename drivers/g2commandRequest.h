#pragma once
// The exchange of a COMMAND entry: one command of a G2DEVICE, sent with its parameter values as
// its driver's command-response template composes them, its reply read and judged by the
// template's elements, and every reference that reads the command's replies told of the
// outcome.
//
// A request is a COMMAND entry of a polling sequence or of a device's INIT_SEQUENCE, or a copy
// that a device makes of an entry of its driver's default lists; it is prepared once when the
// station opens. Recovery is decided here, per run:
// - a time-out is retried at once while the device's consecutive time-outs stay below the
//   command's RETRIES (else the device's); the last one ends the run without a reply and makes
//   a re-initialisation of the device due;
// - an error reply follows the driver's ERROR_HANDLING: retried after its DELAY while under its
//   RETRIES, a re-initialisation, or ignored. An error reply is an answer: it never counts as a
//   failure of the device's communications.
#include <cstdint>
#include <memory>

#include "definition/gparseObject.h"
#include "drivers/g2portRequest.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

class g2command;
class g2device;
class g2deviceCommand;
class g2driverCommandEntry;
class g2replyMatcher;
class g2serialTransaction;
class gcustomPollInfo;

class g2commandRequest : public g2portRequest, public gparseObject {
public:
    // An entry of a list of the port, at that polling position (-1: not polled).
    g2commandRequest(jserialPort& port, int32_t pollingPosition);
    // The device's own copy of an entry of its driver's default list.
    g2commandRequest(g2device& device, const g2driverCommandEntry& entry);
    ~g2commandRequest() override;

    // The COMMAND value "device, driver, command": the G2DEVICE of the port (made when new) and
    // its command instance. The device takes the driver when it has none; 0 when the value does
    // not read as three names or names another driver than the device's.
    int parseTarget(const gstr& value);

    // KEEP_WITH_NEXT n (n >= 0) and PARAMETER name, typed value; each once.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    // The device's driver has the command, and each value has the type that the command
    // declares for its name (a name it does not declare yet takes the value's type).
    int isComplete() override;

    int isForDevice(const gdevice* owner) override;
    int isDeviceEnabled() override;
    int isDeviceInitialising() override;
    // Composes the command and makes the display name: "name (A = HIGH, B = « x »)".
    void prepare() override;
    gstr deviceName() override;
    gstr commandName() override { return displayName; }
    int isEnabled() override;
    int getKind() override { return kindCommand; }
    int expectsReply() override;
    gstr& describe(gstr& text) override;
    const gframeList& frames() override;
    void processReply() override;
    void noReplyDelay(int32_t& ms) override;
    // Request-queue thread: after a valid reply the subscribers whose values match get the
    // run, after any other outcome they lose their value.
    void notifyResult() override;
    void valuesNotCurrent() override;

    g2deviceCommand* target = nullptr; // not owned
    g2driverParameterValueHashtable parameters{5};
    gstr displayName;
    int32_t errorReplies = 0; // consecutive
    int32_t timeouts = 0;     // consecutive
    // The record of the script task that runs the command (null for a sequence's entry); the
    // capture names its program.
    gcustomPollInfo* pollInfo = nullptr;

    const g2serialTransaction* run() const { return transaction.get(); }

protected:
    // A skipped run starts the counts of failures anew.
    void exchangeSkipped(int deviceReady) override;

private:
    g2device* device() const;
    const g2command* definition() const;
    void judgeTimeout();
    void judgeErrorReply();
    // Tells the device whether this run failed for want of a reply.
    void reportCommunication();

    std::unique_ptr<g2serialTransaction> transaction;
    std::unique_ptr<g2replyMatcher> matcher;
    gframeList nothing;
};

// Runs one command of a device at once on the calling thread (a script's SENDCMD; the caller
// holds the port, whose own thread is parked). The request takes over the caller's parameter
// values (the table comes back empty), is prepared and sent outside any chain; the port's
// status becomes "held". Returns once the request-queue thread has released the reply, so that
// no notice outlives the request. Never call it on the request-queue thread. The result is the
// request's. stop: the caller's stop event, or null; when it is signalled the exchange ends at
// once as for runTextCommandNow (aborted), the shared request left to its reply.
exchangeOutcome runCommandNow(jserialPort& port, g2deviceCommand& command, g2driverParameterValueHashtable& values,
                              gcustomPollInfo* pollInfo = nullptr, gevent* stop = nullptr);
