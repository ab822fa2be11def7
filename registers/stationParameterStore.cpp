/*
 * Keeps the operator's parameter texts in the registry, opening the current station's key afresh
 * on each call. Writes and deletes share one failure flag, so after a refusal is journaled later
 * ones stay silent until the flag is cleared.
 */
#include "registers/stationParameterStore.h"

#include <atomic>

#include "base/gjournalSink.h"
#include "base/gregistryKey.h"
#include "base/gstationPath.h"

namespace {
std::atomic<bool> storeFailureJournaled{false};

// The exchange runs only on a failure, so a success neither sets nor clears the flag, and of two
// threads failing together just one journals.
bool noteUnlessStored(bool stored, const gstr& name)
{
    // A store that refuses one write usually refuses them all: one line tells the operator.
    if (stored || storeFailureJournaled.exchange(true))
        return stored;
    gstr pattern;
    pattern.loadString(parameterNotStoredText);
    gstr text;
    text.appendFormat(pattern, name);
    writeJournalEntry(text, journalFaultKind);
    return false;
}

gregistryKey parametersKey()
{
    gstr path(gregistryKey::programKey);
    path.appendCharacter('\\');
    path.append(parametersKeyPath());
    return gregistryKey::atPath(path, registryHive::machine);
}
}

gstr parametersKeyPath()
{
    gstr path("Parameters\\");
    // Station files with the same name in different folders share one key.
    path.append(gstationPath::fileName());
    return path;
}

int readStationParameter(gstr& value, const gstr& name)
{
    gstr stored;
    if (!parametersKey().queryBinary(name, stored))
        return 0;
    // A stored empty text must read as empty, not as "no text".
    if (stored.isNull())
        stored.setLength(0);
    value = std::move(stored);
    return 1;
}

bool writeStationParameter(const gstr& value, const gstr& name)
{
    // The explicit length keeps zero bytes inside the text.
    return noteUnlessStored(parametersKey().writeBinary(name, value.c_str(), value.length), name);
}

bool deleteStationParameter(const gstr& name) { return noteUnlessStored(parametersKey().deleteValue(name), name); }

void forgetParameterStoreFailures() { storeFailureJournaled = false; }
