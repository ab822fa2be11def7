#include "definition/gsignOnState.h"

#include <algorithm>
#include <cmath>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/glockOrder.h"
#include "base/gsettings.h"

namespace {
constexpr int textLevelNames = 57752; // + the level: 1 "Aucune" to 4 "Administrateur"
constexpr int textLevelNobody = 60662;

// The levels' rows of the settings table, in record order.
constexpr std::array<const gsetting*, gsignOnState::actionCount> levelSettings = {
    &setting(gsettingPlace::security, "AcknowledgeLevel"), &setting(gsettingPlace::security, "ControlLevel"),
    &setting(gsettingPlace::security, "DiagnosticsLevel"), &setting(gsettingPlace::security, "DisableDriverLevel"),
    &setting(gsettingPlace::security, "MaskLevel"),        &setting(gsettingPlace::security, "CalibrateLevel"),
    &setting(gsettingPlace::security, "SetLimitsLevel"),   &setting(gsettingPlace::security, "SetResponseTimeLevel"),
    &setting(gsettingPlace::security, "SetNameLevel"),     &setting(gsettingPlace::security, "LogFileLevel"),
    &setting(gsettingPlace::security, "UplinkPortLevel"),
};

// A new record's levels are the settings' defaults, and the table reads levels of this scale.
constexpr bool levelsAgree()
{
    for (size_t i = 0; i < levelSettings.size(); ++i) {
        const gsetting& row = *levelSettings[i];
        if (row.kind != gsettingKind::level || row.name != gsignOnState::settingNames[i] ||
            row.defaultValue != gsignOnState::defaultLevels[i] || row.unreadable(row.defaultValue) != closedLevel)
            return false;
    }
    return true;
}
static_assert(levelsAgree());
static_assert(closedLevel == userLevelAdministrator + 1);

// A level as one byte of the link: a peer refuses a record whose levels pass the first closed
// one, and a byte would wrap a level below 0 round to a closed one.
uint8_t levelByte(int32_t level) { return static_cast<uint8_t>(std::clamp(level, 0, closedLevel)); }
}

gsignOnState::gsignOnState(int32_t initialUserLevel, glockRank signOnRank)
    : signOnLock(signOnRank), userLevel(initialUserLevel), signOffSeconds(-HUGE_VAL), idleLevel(initialUserLevel)
{
    for (int32_t i = 0; i < actionCount; ++i)
        levels[static_cast<size_t>(i)] = defaultLevels[static_cast<size_t>(i)];
}

void gsignOnState::clear()
{
    userName = gstr();
    place = gstr();
    signedOnLevel = 0;
    userLevel = idleLevel;
    signOffTime = gdateTime::invalid;
    signOffSeconds = -HUGE_VAL;
}

void gsignOnState::setFromSession(const gstr& name, const gstr& signOnPlace, int32_t level, const gdateTime& ends,
                                  bool signingOff)
{
    userName = name;
    place = signOnPlace;
    signedOnLevel = signingOff ? 0 : level;
    signOffTime = signingOff ? gdateTime::invalid : ends;
    signOffSeconds = signOffTime == gdateTime::invalid ? -HUGE_VAL : signOffTime.toSeconds();
}

void gsignOnState::writeTo(gbyteStream& stream) const
{
    userName.writeTo(stream);
    if (stream.version >= placeVersion)
        place.writeTo(stream);
    stream.writeByte(static_cast<uint8_t>(signedOnLevel));
    stream.writeByte(levelByte(levels[actionAcknowledge].load()));
    stream.writeByte(levelByte(levels[actionControl].load()));
    signOffTime.writeTo(stream);
}

void gsignOnState::readFrom(gbyteStream& stream)
{
    gstr name, at;
    name.readFrom(stream, gbadData::throws);
    if (stream.version >= placeVersion)
        at.readFrom(stream, gbadData::throws);
    int32_t level = stream.readByte();
    int32_t acknowledge = stream.readByte();
    int32_t control = stream.readByte();
    gdateTime ends;
    ends.readFrom(stream);
    // A level no account can have, or a date that is neither none nor a real one, is not a
    // record this console could have written.
    if (level > userLevelAdministrator || acknowledge > userLevelAdministrator + 1 || control > userLevelAdministrator + 1 ||
        (!(ends == gdateTime::invalid) && ends.validate() != -1))
        throw fsocketError::badData;
    userName = name;
    place = at;
    signedOnLevel = level;
    userLevel = level;
    levels[actionAcknowledge] = acknowledge;
    levels[actionControl] = control;
    signOffTime = ends;
    signOffSeconds = ends == gdateTime::invalid ? -HUGE_VAL : ends.toSeconds();
}

void gsignOnState::readNameOnly(gbyteStream& stream)
{
    gstr name, at;
    name.readFrom(stream, gbadData::throws);
    if (stream.version >= placeVersion)
        at.readFrom(stream, gbadData::throws);
    userName = name;
    place = at;
    signedOnLevel = 0;
    userLevel = 0;
    signOffTime = gdateTime::invalid;
    signOffSeconds = -HUGE_VAL;
}

gstr userLevelName(int32_t level)
{
    if (level >= userLevelNone && level <= userLevelAdministrator)
        return gstr::loaded(textLevelNames + level);
    if (level > userLevelAdministrator) {
        gstr number, nobody;
        number.appendInteger(level);
        nobody.appendFormat(gstr::loaded(textLevelNobody), number);
        return nobody;
    }
    gstr number;
    number.appendInteger(level);
    return number;
}

int32_t gsignOnState::actionLevel(int32_t action) const
{
    if (action < 0 || action >= actionCount)
        return 0;
    return levels[static_cast<size_t>(action)].load();
}

gsignOnState& localSecurityLevels()
{
    // Never destroyed: screens and link sessions may still look at it while the program ends.
    static gsignOnState* record = new gsignOnState(1, glockRank::signOn);
    return *record;
}

void readSecurityLevels(gsignOnState& record)
{
    for (size_t i = 0; i < levelSettings.size(); ++i)
        record.levels[i] = readSetting(*levelSettings[i]);
}

bool writeSecurityLevels(const gsignOnState& record)
{
    bool stored = true;
    for (int32_t i = 0; i < gsignOnState::actionCount; ++i)
        stored = writeSetting(*levelSettings[static_cast<size_t>(i)], record.actionLevel(i)) && stored;
    return stored;
}
