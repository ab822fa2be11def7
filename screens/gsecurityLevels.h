#pragma once
// The security levels record: the minimum user level of each of the eleven operator actions,
// and the level of the user signed on, so that an action check is one comparison inside one
// record. This computer has one, read from the "Security" settings at start-up; each remote
// station keeps one for its own screens.
//
// User levels: 1 no particular right (this computer while nobody is signed on), 2 operator,
// 3 supervisor, 4 administrator. Levels are compared as signed numbers and never clamped, so a
// stored level of 5 closes an action to everyone. The words are read and written from several
// threads, each on its own, so they are atomics.
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "base/gdateTime.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"

// The user levels, as records and settings store them.
enum guserLevelNumber : int32_t {
    userLevelNone = 1,
    userLevelOperator = 2,
    userLevelSupervisor = 3,
    userLevelAdministrator = 4,
};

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

class gsecurityLevels {
public:
    static constexpr int32_t actionCount = 11;
    // The level of each action in a new record (and the settings' defaults).
    static constexpr std::array<int32_t, actionCount> defaultLevels = {2, 2, 2, 3, 2, 3, 3, 3, 4, 4, 4};
    // The settings value of each action, in record order.
    static const char* const settingNames[actionCount];

    // Every action at its default; userLevel is the level while nobody is signed on (1 for
    // this computer, 0 for a remote station's record).
    explicit gsecurityLevels(int32_t userLevel = 0);
    gsecurityLevels(const gsecurityLevels&) = delete;
    gsecurityLevels& operator=(const gsecurityLevels&) = delete;

    // The sign-on lock.
    gmutex signOnLock;
    std::array<std::atomic<int32_t>, actionCount> levels;
    std::atomic<int32_t> userLevel;
    // Who is signed on, under the sign-on lock. The name is null while nobody is; the place
    // (the computer or port the user came through) may be null. The date and its instant
    // (seconds since 1601, universal) are when the sign-on runs out: no date and minus
    // HUGE_VAL for a sign-on without end, as one made from another computer.
    gstr userName;
    gstr place;
    gdateTime signOnDate;
    double signOnTime = -HUGE_VAL;

    // The level of the action; 0 (no requirement) outside 0..10.
    int32_t actionLevel(int32_t action) const;
    bool reaches(int32_t required) const { return userLevel.load() >= required; }
    bool allows(int32_t action) const { return reaches(actionLevel(action)); }
};

// This computer's record.
gsecurityLevels& localSecurityLevels();

// The eleven levels from the machine's "Security" key (each missing or non-number value at its
// default), and back. Reading happens once at start-up, writing when the privileges change.
void readSecurityLevels(gsecurityLevels& record);
bool writeSecurityLevels(const gsecurityLevels& record);
