#pragma once
// The sign-on state record: the minimum user level of each of the eleven operator actions,
// and who is signed on (name, place, level, until when), so that an action check is one
// comparison inside one record. This computer has one, read from the "Security" settings at
// start-up and filled by the sign-on; each remote station keeps one, filled from its link.
//
// User levels: 1 no particular right (this computer while nobody is signed on), 2 operator,
// 3 supervisor, 4 administrator. Levels are compared as signed numbers. An action's level is
// taken from the settings as stored: one above 4 closes the action to everyone, the built-in
// administrator included, whatever level a user or a bus port claims. The words are read and
// written from several threads, each on its own, so they are atomics.
#include <array>
#include <atomic>
#include <cstdint>

#include "base/gdateTime.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"

class gbyteStream;

// The user levels, as records and settings store them.
enum guserLevelNumber : int32_t {
    userLevelNone = 1,
    userLevelOperator = 2,
    userLevelSupervisor = 3,
    userLevelAdministrator = 4,
};

// A level as the dialogs name it ("Aucune", "Opérateur", "Surveillant", "Administrateur"); one
// above them as closed to everyone ("Personne (niveau 5)"); one below as its number.
gstr userLevelName(int32_t level);

// Whether a user of that level may take an action that requires the other.
constexpr bool levelReaches(int32_t userLevel, int32_t required)
{
    return required <= userLevelAdministrator && userLevel >= required;
}

// The actions, in the order of the record (and of the USER_LEVEL action words, which name
// entries 0 to 8).
enum gaction : int32_t {
    actionAcknowledge = 0,
    actionControl = 1,
    actionDiagnostics = 2,
    actionDisableDriver = 3,
    actionMask = 4,
    actionCalibrate = 5,
    actionSetLimits = 6,
    actionSetResponseTime = 7,
    actionSetName = 8,
    actionLogFile = 9,
    actionUplinkPort = 10,
};

class gsignOnState {
public:
    static constexpr int32_t actionCount = 11;
    // The level of each action in a new record (and the settings' defaults).
    static constexpr std::array<int32_t, actionCount> defaultLevels = {2, 2, 2, 3, 2, 3, 3, 3, 4, 4, 4};
    // The settings value of each action, in record order.
    static constexpr const char* settingNames[actionCount] = {
        "AcknowledgeLevel", "ControlLevel",         "DiagnosticsLevel", "DisableDriverLevel", "MaskLevel",       "CalibrateLevel",
        "SetLimitsLevel",   "SetResponseTimeLevel", "SetNameLevel",     "LogFileLevel",       "UplinkPortLevel",
    };

    // Every action at its default; userLevel is the level while nobody is signed on (1 for
    // this computer, 0 for a remote station's record). The sign-on lock's rank in the lock
    // order (base/glockOrder.h): signOn for this computer's, stationSignOn for a station's;
    // none for a record of passage.
    explicit gsignOnState(int32_t userLevel = 0, glockRank signOnRank = glockRank{});
    gsignOnState(const gsignOnState&) = delete;
    gsignOnState& operator=(const gsignOnState&) = delete;

    // The sign-on lock.
    gmutex signOnLock;
    std::array<std::atomic<int32_t>, actionCount> levels;
    std::atomic<int32_t> userLevel;

    // Who is signed on. The sign-on lock guards these four; the record's own operations do not
    // take it. The place is the serial-bus port the user signed on through (null otherwise);
    // the sign-off time is when the sign-on ends by itself (invalid: never, or nobody), and
    // signOffSeconds the same on the continuous scale (minus infinity: none).
    gstr userName;
    gstr place;
    int32_t signedOnLevel = 0;
    gdateTime signOffTime;
    double signOffSeconds;

    // Nobody signed on: the user level back to 1 for this computer, 0 for a remote one.
    void clear();
    // A sign-on (or, signingOff, its end: name and place kept, level 0, no time). userLevel is
    // left to the caller, which knows whether the local operator gains the level.
    void setFromSession(const gstr& name, const gstr& signOnPlace, int32_t level, const gdateTime& ends, bool signingOff);
    // The link form: the name, the place for peers of 517 and later, the signed-on level, the
    // acknowledge and control levels, the sign-off time. readFrom takes only those two levels
    // and sets the user level from the byte; a damaged record throws fsocketError::badData.
    void writeTo(gbyteStream& stream) const;
    void readFrom(gbyteStream& stream);
    // The short form: the name, and the place for peers of 517 and later; nothing else known.
    void readNameOnly(gbyteStream& stream);

    // The level of the action; 0 (no requirement) outside 0..10.
    int32_t actionLevel(int32_t action) const;
    bool reaches(int32_t required) const { return levelReaches(userLevel.load(), required); }
    bool allows(int32_t action) const { return reaches(actionLevel(action)); }

    static constexpr int32_t placeVersion = 517;

private:
    const int32_t idleLevel;
};

// This computer's record.
gsignOnState& localSecurityLevels();

// The eleven levels from the machine's "Security" key with their rows of the settings table
// (base/gsettings.h): a number as stored, a missing value, a text or bytes at its default, a
// store that cannot be read closed. And back. Reading happens once at start-up, writing when
// the privileges change.
void readSecurityLevels(gsignOnState& record);
bool writeSecurityLevels(const gsignOnState& record);
