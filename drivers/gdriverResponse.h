#pragma once
// A run-time response of a text device: the named point that received texts are delivered to.
// It counts the enabled commands that expect it; a response is live only while it has one (a
// MESSAGE is not counted), its device is enabled and, for a MESSAGE, no script disabled it.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "base/gobject.h"

class gbytePatternList;
class gdevice;
class gdriverCommand;
class gdriverDefinition;
class gmaskDefinition;
class gmessageField;
class gstr;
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
    // A script enables (1) or disables (0) a MESSAGE.
    void setActive(int32_t flag);
    // Tells the own fields the flag when it equals the current liveness.
    void notifyListeners(int32_t flag);
    // Its device was disabled: every own field hears that no reply came, so that what it gave
    // reads as unknown until a reply comes again.
    void valuesNotCurrent();
    bool isLive() const;

    // Registers a field: it becomes the first.
    void addListener(gmessageField* field);
    // The fields that receive this response's texts: those of the like-named response of the
    // like-named device of the port that this port's PORT names, while this port is open.
    gmessageField* firstListener();
    void applyToCommands(const gstr& text);
    void finishCommands();

    // The mask's pattern when it gave one, else the driver's, else null.
    const gbytePatternList* getPrefix() const;
    const gbytePatternList* getSuffix() const;
    // useDriverList: the driver's list even when it was never given (rather than null).
    const gbytePatternList* getErrorPattern(int useDriverList) const;

    gdevice* device = nullptr;
    gdriverDefinition* driver = nullptr; // the device's, set when bound
    jserialPort* port = nullptr;
    int32_t kind = unbound;
    gdriverCommand* reply = nullptr; // MESSAGE only
    gmaskDefinition* mask = nullptr;
    gmessageField* listeners = nullptr;
    int32_t enabledCommands = 0;
    // MESSAGE only: 0 while a script has disabled the message.
    int32_t active = 1;

private:
    // Found once by whichever thread asks first (the port thread or the model thread).
    std::mutex resolving;
    std::atomic<gdriverResponse*> resolved{nullptr};
};
