/*
 * Holds the action levels in atomics and copies them between a record and the settings key. Name,
 * default and level are tied together by the action's index alone. Reading stores one level at a
 * time, so another thread may see some new levels beside old ones.
 */
#include "screens/gsecurityLevels.h"

#include "base/gregistryKey.h"

// Must stay in the order of gaction: entry 4, MaskLevel, is actionMask, whose default is entry 4
// of defaultLevels, 2.
const char* const gsecurityLevels::settingNames[actionCount] = {
    "AcknowledgeLevel",    "ControlLevel",  "DiagnosticsLevel",     "DisableDriverLevel",
    "MaskLevel",           "CalibrateLevel", "SetLimitsLevel",      "SetResponseTimeLevel",
    "SetNameLevel",        "LogFileLevel",  "UplinkPortLevel",
};

gsecurityLevels::gsecurityLevels(int32_t initialUserLevel) : userLevel(initialUserLevel)
{
    // Atomics cannot be copied as an array, so each is stored separately.
    for (int32_t i = 0; i < actionCount; ++i)
        levels[static_cast<size_t>(i)] = defaultLevels[static_cast<size_t>(i)];
}

int32_t gsecurityLevels::actionLevel(int32_t action) const
{
    if (action < 0 || action >= actionCount)
        return 0;
    return levels[static_cast<size_t>(action)].load();
}

gsecurityLevels& localSecurityLevels()
{
    // Never destroyed: screens and link sessions may still look at it while the program ends.
    static gsecurityLevels* record = new gsecurityLevels(1);
    return *record;
}

void readSecurityLevels(gsecurityLevels& record)
{
    gregistryKey security(gstr("Security"));
    for (int32_t i = 0; i < gsecurityLevels::actionCount; ++i) {
        const auto at = static_cast<size_t>(i);
        record.levels[at] = security.readInt(gstr(gsecurityLevels::settingNames[i]), gsecurityLevels::defaultLevels[at]);
    }
}

bool writeSecurityLevels(const gsecurityLevels& record)
{
    gregistryKey security(gstr("Security"));
    bool stored = true;
    // The write stands before the && so that one failure still lets the remaining levels be
    // written.
    for (int32_t i = 0; i < gsecurityLevels::actionCount; ++i)
        stored = security.writeInt(gstr(gsecurityLevels::settingNames[i]), record.actionLevel(i)) && stored;
    return stored;
}
