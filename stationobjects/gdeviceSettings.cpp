/*
 * Keeps one DWORD per object in the registry, building the key path from the current station file
 * name and opening the key anew at each call. Refused reads and refused writes share one flag, so
 * whichever fails first writes the only journal line until the flag is reset.
 */
#include "stationobjects/gdeviceSettings.h"

#include <atomic>
#include <cerrno>
#include <string>

#include "base/gjournalSink.h"
#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "base/gstrBytes.h"
#include "platform/registry.h"

namespace {
std::atomic<bool> failureJournaled{false};

// A store that refuses one device setting usually refuses them all: one line tells the
// operator, a line per poll or per enabling would bury the journal.
void noteFailure(int textId, const gstr& keyName, const gstr& valueName)
{
    // The exchange sets the flag and fetches its old value in one step, so of two threads failing
    // together only one goes on to write.
    if (failureJournaled.exchange(true))
        return;
    gstr pattern;
    pattern.loadString(textId);
    gstr text;
    text.appendFormat(pattern, deviceSettingKeyPath(keyName), valueName);
    writeJournalEntry(text, journalFaultKind);
}
}

gstr deviceSettingKeyPath(const gstr& keyName)
{
    gstr path("Devices\\");
    path.append(gstationPath::fileName());
    path.appendCharacter('\\');
    path.append(keyName);
    return path;
}

int32_t readDeviceSetting(const gstr& keyName, const gstr& valueName)
{
    gregistryKey key(deviceSettingKeyPath(keyName));
    registryValue value;
    int rc = registryQueryValue(key.getRoot(), bytesOf(key.getPath()), bytesOf(valueName), value);
    uint32_t stored = 1;
    if (rc == 0 && value.asDword(stored))
        return static_cast<int32_t>(stored);
    // ENOENT is the normal state of a setting still at its default and stays out of the journal. A
    // value that is not a DWORD comes here with rc 0 and also ends quietly at 1.
    if (rc != 0 && rc != ENOENT)
        noteFailure(deviceSettingNotReadText, keyName, valueName);
    return 1;
}

bool writeDeviceSetting(int32_t restoreDefault, const gstr& keyName, const gstr& valueName)
{
    gregistryKey key(deviceSettingKeyPath(keyName));
    bool stored = restoreDefault ? key.deleteValue(valueName) : key.writeInt(valueName, 0);
    if (!stored)
        noteFailure(deviceSettingNotStoredText, keyName, valueName);
    return stored;
}

void forgetDeviceSettingFailures() { failureJournaled = false; }
