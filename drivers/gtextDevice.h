#pragma once
// A DEVICE of a port: a device that speaks a text driver (the DRIVER block of its name).
#include <cstdint>
#include <memory>

#include "base/gdatabaseTable.h"
#include "base/gyesNo.h"
#include "drivers/gdevice.h"
#include "drivers/gdriverCommand.h"
#include "drivers/gportReceiver.h"
#include "stationobjects/gcommandList.h"
#include "drivers/gdriverResponse.h"

class gbytePatternList;
class gdriverDefinition;

class gtextDevice : public gdevice, public gportReceiver {
public:
    gdriverDefinition* driver = nullptr;     // not owned
    int32_t tolerance = -1;                  // -1 until TOLERANCE
    gyesNo initOnTimeout = gyesNo::notGiven; // INIT_ON_TIMEOUT; not given counts as YES
    // Run-time responses, messages and commands, made when the driver is bound.
    jhashTypedTable<gdriverResponse> responses{20};
    jhashTypedTable<gdriverCommand> commands{30};
    int32_t failureCount = 0;
    // INIT_SEQUENCE: POLL entries run before polling, and again after a reported failure unless
    // INIT_ON_TIMEOUT is NO.
    std::unique_ptr<gcommandList> initialisationSequence;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;

    int isFailing() const override { return tolerance < failureCount; }
    // The TITLE, else "<driver> sur <port>" with their titles, else their names.
    gstr fullName() const override;
    void notifyActivity(int32_t flag) override;
    // Port thread, after each exchange: 1 when the result was reported, 0 when a failure was
    // tolerated.
    int reportResult(int32_t failed);
    // Port thread, before each polling round: runs a pending initialisation, reporting a failed
    // command at once; a failed one stays pending.
    void runInitialisation() override;
    // Numbers the INIT_SEQUENCE entries; re-initialisation positions only with INIT_ON_TIMEOUT.
    void prepareInitialisation(int32_t& firstCounter, int32_t& reinitCounter) override;

    // Makes the device's commands and responses from its driver's entries and defines those
    // that the station file named before. 0 when the driver was never defined or an entry's
    // kind clashes with the object of its name.
    int bindDriver() override;

    // Port thread, on a WAIT_FOR_DATA port: the bytes received so far, offered to the device's
    // MESSAGE entries (in the order of its responses table), then to its driver's ERROR_PATTERN.
    // 1 when they made a message or an error message of this device.
    int receive(const char* bytes, int32_t length) override;
    // 1 when the message, or its error pattern, matched.
    int handleMessage(const char* bytes, int32_t length, gdriverResponse& message);
    int handleErrorMessage(const char* bytes, int32_t length, const gbytePatternList& errorPattern);
    // The TITLE, else the driver's TITLE, else the driver's name.
    gstr displayName() const override;
    // Whether any MESSAGE entry was bound: such a device listens on its port.
    bool hasMessages = false;

private:
    // The device's MESSAGE_CONTROL program, else its port's; message null for an error message.
    void startMessageProgram(const gstr& text, const gobject* message);
    void sendReply(gdriverCommand& reply);
};
