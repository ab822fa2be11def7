/*
 * Handles a device's enabled state and its communication failures, passing each on to listeners,
 * the journal and a script task or sound. State changes run through setEnabled, while
 * loadEnableState queues a request carrying the stored state instead of setting it directly. The
 * two free functions at the end read and write the stored flag under one shared key layout.
 */
#include "drivers/gdevice.h"

#include "base/gjournalSink.h"
#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2portRequest.h"
#include "drivers/jserialPort.h"
#include "platform/clock.h"
#include "registers/gsoundEvents.h"
#include "script/sclDriverMessageTask.h"

namespace {
constexpr int enabledText = 59043;
constexpr int disabledText = 59044;
constexpr int failureText = 59310;
constexpr int recoveryText = 59311;
constexpr int32_t timeoutSound = 4;
constexpr int32_t timeoutClearedSound = 5;

gstr entryText(int textId, const gstr& argument)
{
    gstr pattern;
    pattern.loadString(textId);
    gstr text;
    text.appendFormat(pattern, argument);
    return text;
}

// The path holds the station file and the port, and the device name is the value's name, so
// devices of the same name on different ports keep separate states.
gregistryKey enableStateKey(const gstr& portName)
{
    gstr path("Drivers\\");
    path.append(gstationPath::fileName());
    path.append("\\");
    path.append(portName);
    return gregistryKey(path);
}

gstr portName(const jserialPort* port) { return port ? port->name : gstr(""); }
} // namespace

int gdevice::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwENABLE_CONTROL: return enableControl.openAsChild(*this, value);
    case kwDISABLE_CONTROL: return disableControl.openAsChild(*this, value);
    case kwMESSAGE_CONTROL: return messageControl.openAsChild(*this, value);
    default: return gtitledObject::setAttribute(token, value);
    }
}

void gdevice::setEnabled(int32_t flag, int32_t save)
{
    flag = flag ? 1 : 0;
    // The flag is reduced to 0 or 1 first, so a repeated state ends here without a listener call,
    // a journal line or a script task.
    if (flag == enabled)
        return;
    // Listeners are called while enabled still holds the old value; they get 1 when the device is
    // being disabled.
    notifyActivity(flag ? 0 : 1);
    // Must precede the saving below, because saveEnableState stores this field and not the flag.
    enabled = flag;
    enabledSince = static_cast<uint64_t>(getSystemFileTime());
    // Stored before it is journaled: the journal's last word on the device is what the console
    // holds when it starts again.
    const bool stored = !save || saveEnableState();
    // The stored argument is false only when saving was asked for and failed; with save 0 nothing
    // is written and it is true.
    writeForwardedJournalEntry(settingChangeLine(entryText(flag ? enabledText : disabledText, fullName()), stored),
                               plogKind::ordinary);
    if (flag && port)
        port->abort(1);
    startDriverMessageTask(flag ? enableControl : disableControl, *this);
}

void gdevice::notifyActivity(int32_t flag)
{
    for (gportTimeoutListener* listener : timeoutListeners)
        listener->deviceActivity(flag);
}

void gdevice::communicationStateChanged(int32_t failed, int32_t changed)
{
    // Listeners are told of every report, even a repeated one, whereas the journal line and the
    // sound need a change of state.
    if (!timeoutListeners.empty())
        (new gtimeoutListenerRequest(timeoutListeners, port, failed))->queue(grequestWait::senderGoesOn);
    if (!changed)
        return;
    // The consoles that follow the station learn it as its own operator does: their values of
    // the device stop being current.
    writeForwardedJournalEntry(entryText(failed ? failureText : recoveryText, fullName()),
                               failed ? plogKind::fault : plogKind::recovered);
    playEventSound(failed ? timeoutSound : timeoutClearedSound, 0);
}

void gdevice::loadEnableState()
{
    (new gdeviceEnableRequest(*this, loadStoredEnableState(portName(port), name), 0))->queue(grequestWait::senderGoesOn);
}

bool gdevice::saveEnableState() const { return storeEnableState(enabled, portName(port), name); }

int32_t loadStoredEnableState(const gstr& portName, const gstr& deviceName)
{
    // A missing value reads as 1, so a device counts as enabled until a 0 is stored for it.
    return enableStateKey(portName).readInt(deviceName, 1) ? 1 : 0;
}

bool storeEnableState(int32_t flag, const gstr& portName, const gstr& deviceName)
{
    gregistryKey key = enableStateKey(portName);
    // Only the disabled state is kept as a value. Enabling deletes it, and the default of the
    // reader then gives 1.
    return flag ? key.deleteValue(deviceName) : key.writeInt(deviceName, 0);
}
