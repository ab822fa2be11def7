#pragma once
// The console's number settings, in one table: where each lives, its unit, default, bounds and
// safe side, and the file that reads it. A reader or a writer names its row, checked as it
// compiles (setting(gsettingPlace::settings, "LogFileSize")), and reads it with readSetting,
// writes it with writeSetting: a setting is written under the key and name it is read from. The
// table of docs/settings.md is this one, and tests/base/gsettings_test.cpp compares them.
//
// How a value is read, by the row's kind:
// - number: a number within the bounds is taken. A number outside them, a text, bytes or an
//   empty value is refused: the safe side holds where the row has one, else the default.
// - switch: 0 is off and any other number on, as the dialogs and the link have always read
//   them; a text, bytes or an empty value is refused as above.
// - level: any number is taken as stored, above 4 closing the action to everyone; a text,
//   bytes or an empty value is refused and the default holds, as earlier versions read them.
// - preference: a window's or a dialog's choice kept in the profile, read where it is used: any
//   number is taken as stored (a switch's reader takes 0 as off); anything else, and a store
//   that cannot be read, gives the default without a word, as earlier versions read them.
// A refusal of the other kinds is journaled once for the process (the setting, the value
// given, the value used); a missing value is no refusal and takes the default.
//
// A setting whose safe side differs from its default fails closed when the store cannot be
// read: a security switch gives what keeps the console shut (no connection, a sign-on
// demanded), a privilege level closes its action to everyone (closedLevel), since the value it
// could not read may have been one.
#include <cstdint>
#include <string_view>

// The keys the settings live in: the machine's "Settings" and "Security", the profile's
// "Settings" (per user).
enum class gsettingPlace : uint8_t { settings, security, profile };

enum class gsettingKind : uint8_t { number, onOff, level, preference };

// Which end of its bounds a setting takes when its value cannot be used: none (the default),
// the lowest (a switch off) or the highest (a switch on; a level closed to everyone).
enum class gsafeSide : uint8_t { none, lowest, highest };

// The privilege level that no user has, the built-in administrator (4) included: the action
// it guards is closed to everyone. Any stored level above 4 does the same.
inline constexpr int32_t closedLevel = 5;

// The values a number setting can take, both ends included.
struct gsettingRange {
    int32_t lowest;
    int32_t highest;
};

struct gsetting {
    gsettingPlace place;
    std::string_view name;
    gsettingKind kind;
    int32_t defaultValue; // computedDefault: the reader computes it
    gsettingRange bounds;
    gsafeSide safe;
    std::string_view unit;   // as docs/settings.md writes it; empty for a switch or a level
    std::string_view readBy; // the file that reads it

    static constexpr int32_t computedDefault = INT32_MIN;

    // What a value refused gives: a number outside the bounds, a text or bytes.
    constexpr int32_t fallback(int32_t defaultInForce) const
    {
        if (kind == gsettingKind::level)
            return defaultInForce;
        return safe == gsafeSide::lowest ? bounds.lowest : safe == gsafeSide::highest ? bounds.highest : defaultInForce;
    }
    // What a store that cannot be read gives.
    constexpr int32_t unreadable(int32_t defaultInForce) const
    {
        if (kind == gsettingKind::level && safe == gsafeSide::highest)
            return closedLevel;
        return fallback(defaultInForce);
    }
};

// The rows' makers, and the names the rows use.
namespace settingRow {
using enum gsettingPlace;
constexpr gsafeSide noSafeSide = gsafeSide::none, safeOff = gsafeSide::lowest, safeOn = gsafeSide::highest;

constexpr gsetting number(gsettingPlace place, std::string_view name, std::string_view unit, int32_t defaultValue,
                          gsettingRange bounds, std::string_view readBy)
{
    return {place, name, gsettingKind::number, defaultValue, bounds, gsafeSide::none, unit, readBy};
}
constexpr gsetting onOff(gsettingPlace place, std::string_view name, int32_t defaultValue, gsafeSide safe,
                         std::string_view readBy)
{
    return {place, name, gsettingKind::onOff, defaultValue, {0, 1}, safe, {}, readBy};
}
// An operator action's privilege level under "Security": 1 (anyone) to 4 (administrator),
// above 4 nobody; any number is taken.
constexpr gsetting level(std::string_view name, int32_t defaultValue, std::string_view readBy)
{
    return {security, name, gsettingKind::level, defaultValue, {INT32_MIN, INT32_MAX}, gsafeSide::highest, {}, readBy};
}
// A choice of the profile's "Settings" that the windows read as they need it (see above).
constexpr gsetting preference(std::string_view name, int32_t defaultValue, std::string_view readBy)
{
    return {profile, name, gsettingKind::preference, defaultValue, {INT32_MIN, INT32_MAX}, gsafeSide::none, {}, readBy};
}
constexpr int32_t computed = gsetting::computedDefault;

// One line a setting, in docs/settings.md's order.
inline constexpr gsetting table[] = {
    number(settings, "ExitTimeLimit", "ms", 700, {0, 60000}, "app/consoleApp.cpp"),
    number(settings, "MaxScreenPixels", "pixels", 16777216, {1, 268435456}, "definition/gstationBounds.cpp"),
    number(settings, "StationFileSize", "MB", 64, {1, 1024}, "definition/gstationBounds.cpp"),
    number(settings, "ScriptMemory", "MB", 256, {16, 1048576}, "script/sclMemoryAccount.cpp"),
    number(settings, "ScriptMemoryTotal", "MB", computed, {16, 1048576}, "script/sclMemoryAccount.cpp"),
    number(settings, "RemoteStationMemory", "MB", 1280, {16, 65536}, "network/gstationImage.cpp"),
    number(settings, "StationThreads", "threads", computed, {16, 65536}, "base/gthreadBudget.cpp"),
    number(settings, "LogFileSize", "KB", 2048, {0, 4194303}, "base/plogSettings.cpp"),
    onOff(settings, "LogSizeWarning", 0, noSafeSide, "base/plogSettings.cpp"),
    onOff(settings, "SlowPolling", 0, noSafeSide, "drivers/jserialPortThread.cpp"),
    onOff(settings, "UseGMT", 0, noSafeSide, "app/consoleApp.cpp"),
    number(security, "IdleSeconds", "s", 20, {0, 86400}, "network/glinkServer.cpp"),
    number(security, "OpeningSeconds", "s", 5, {1, 600}, "network/glinkServer.cpp"),
    number(security, "AnonymousPerAddress", "sessions", 4, {1, 8}, "network/glinkServer.cpp"),
    number(security, "AnonymousSessions", "sessions", 48, {1, 64}, "network/glinkServer.cpp"),
    onOff(security, "Heartbeat", 1, noSafeSide, "network/glinkServer.cpp"),
    onOff(security, "AllowConnect", 1, safeOff, "network/gnetworkSecurity.cpp"),
    onOff(security, "ConnectAuthentication", 0, safeOn, "network/gnetworkSecurity.cpp"),
    onOff(security, "AllowSignOn", 1, safeOff, "network/gnetworkSecurity.cpp"),
    onOff(security, "AllowRtsRequests", 0, safeOff, "network/gnetworkSecurity.cpp"),
    onOff(security, "AuthenticateAllKinds", 1, safeOn, "network/gnetworkSecurity.cpp"),
    onOff(security, "AllowClearTextSignOn", 0, safeOff, "network/gnetworkSecurity.cpp"),
    level("AcknowledgeLevel", 2, "definition/gsignOnState.cpp"),
    level("ControlLevel", 2, "definition/gsignOnState.cpp"),
    level("DiagnosticsLevel", 2, "definition/gsignOnState.cpp"),
    level("DisableDriverLevel", 3, "definition/gsignOnState.cpp"),
    level("MaskLevel", 2, "definition/gsignOnState.cpp"),
    level("CalibrateLevel", 3, "definition/gsignOnState.cpp"),
    level("SetLimitsLevel", 3, "definition/gsignOnState.cpp"),
    level("SetResponseTimeLevel", 3, "definition/gsignOnState.cpp"),
    level("SetNameLevel", 4, "definition/gsignOnState.cpp"),
    level("LogFileLevel", 4, "definition/gsignOnState.cpp"),
    level("UplinkPortLevel", 4, "definition/gsignOnState.cpp"),
    number(profile, "LogWindowSize", "lines", 100, {1, 400}, "ui/windows/logWindow.cpp"),
    number(profile, "BlinkInterval", "ms", 1000, {100, 10000}, "registers/gsoundEvents.cpp"),
    onOff(profile, "UseSpeaker", 0, noSafeSide, "registers/gsoundEvents.cpp"),
    preference("ActivateOnAlarm", 0, "registers/gregisterState.cpp"),
    preference("ResizeWindow", 1, "ui/windows/screenView.cpp"),
    preference("ShowLocalOnly", 0, "network/gconsoleProbe.cpp"),
    preference("RedundantConnect", 0, "ui/dialogs/remoteConnectBase.cpp"),
    preference("Reconnect", 1, "ui/dialogs/remoteConnectBase.cpp"),
    preference("UseCachedStation", 0, "ui/dialogs/remoteConnectBase.cpp"),
    preference("UseLocalImages", 0, "ui/dialogs/remoteConnectBase.cpp"),
    preference("LogOnlyAlarms", 0, "ui/dialogs/remoteConnectBase.cpp"),
    preference("DisconnectLevel", 0, "ui/dialogs/remoteConnectBase.cpp"),
    preference("UplinkAddressHex", 1, "ui/controls/uplinkAddressEdit.cpp"),
};
}
inline constexpr const auto& settingTable = settingRow::table;

// The row of that setting; a name the table lacks does not compile.
consteval const gsetting& setting(gsettingPlace place, std::string_view name)
{
    for (const gsetting& row : settingTable)
        if (row.place == place && row.name == name)
            return row;
    throw "a setting that the table lacks";
}

// The setting as it is in force (see above). A row whose default the reader computes is read
// with that default.
int32_t readSetting(const gsetting& row);
int32_t readSetting(const gsetting& row, int32_t computedDefault);
// Stores the value as a 32-bit number under the row's key and name; whether the store took it.
bool writeSetting(const gsetting& row, int32_t value);
