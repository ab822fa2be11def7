/*
 * Checks how the console's start-up readers treat each setting in settingTable that is not a
 * preference. For one setting at a time, the test writes a value straight into an isolated
 * registry, runs the readers, then asks a probe what is now in force and the journal what was
 * said. The expected result is worked out from the setting's kind, bounds and default, so a new
 * table row needs a probe but no new test. The values in force belong to the whole process: a
 * probe means something only after readAtStartUp, and the fixture has to restore them when it
 * ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/consoleApp.h"
#include "base/gdateTime.h"
#include "base/gregistryKey.h"
#include "base/gsettings.h"
#include "base/gthreadBudget.h"
#include "base/plog.h"
#include "definition/gsignOnState.h"
#include "definition/gstationBounds.h"
#include "drivers/jserialPort.h"
#include "network/glinkSession.h"
#include "network/gnetworkSecurity.h"
#include "network/gstationImage.h"
#include "platform/registry.h"
#include "registers/gsoundEvents.h"
#include "script/sclMemoryAccount.h"
#include "support/testJournal.h"
#include "ui/windows/logWindow.h"

namespace {
int64_t flag(bool on) { return on ? 1 : 0; }

// What is in force of each setting of the table once the console has read its settings, in the
// setting's own unit; and, where the reader computes it, the default.
struct inForce {
    // A function rather than a number, because the test asks again after every reading of the
    // settings.
    std::function<int64_t()> value;
    // Called only when the table gives computedDefault as the default. A setting marked so needs
    // this function, since calling an empty std::function throws.
    std::function<int64_t()> computedDefault = nullptr;
};

// The level is looked up when the returned function runs, not when the table is built, so it
// follows each new reading of the levels.
std::function<int64_t()> levelOf(gaction action)
{
    return [action] { return int64_t{localSecurityLevels().actionLevel(action)}; };
}

// Keyed by the setting's name exactly as settingTable spells it. The string_view keys point at
// literals, which outlive the map.
const std::map<std::string_view, inForce>& probes()
{
    // Each probe converts back to the unit that is stored, or the comparison with the stored
    // number would fail. For example 67108864 bytes shifted right by 20 gives 64, and 30000 ms
    // divided by 1000 gives 30.
    static const std::map<std::string_view, inForce> table = {
        {"ExitTimeLimit", {[] {
             // A limit in force of UINT32_MAX stands for a stored 0, so it is turned back into 0
             // before it is compared.
             const uint32_t ms = CConsoleApp::exitTimeLimit();
             return ms == UINT32_MAX ? int64_t{0} : int64_t{ms};
         }}},
        {"MaxScreenPixels", {[] { return largestScreenPixels(); }}},
        {"StationFileSize", {[] { return largestStationFile() >> 20; }}},
        {"ScriptMemory", {[] { return sclMemoryAccount::bound() >> 20; }}},
        {"ScriptMemoryTotal",
         {[] { return sclMemoryAccount::consoleBound() >> 20; }, [] { return sclMemoryAccount::defaultConsoleBound() >> 20; }}},
        {"RemoteStationMemory", {[] { return stationImageLimits().memory >> 20; }}},
        {"StationThreads",
         {[] { return int64_t{gthreadBudget::station().bound()}; },
          [] { return int64_t{gthreadBudget::defaultForThisProcess()}; }}},
        {"LogFileSize", {[] { return int64_t{plog::getSizeLimit()} / 1024; }}},
        {"LogSizeWarning", {[] { return flag(plog::getSizeWarning()); }}},
        {"SlowPolling", {[] { return flag(isSlowPolling()); }}},
        {"UseGMT", {[] { return flag(useGMT.load()); }}},
        {"IdleSeconds", {[] { return int64_t{linkServerLimits().idleMs} / 1000; }}},
        {"OpeningSeconds", {[] { return int64_t{linkServerLimits().openingMs} / 1000; }}},
        {"AnonymousPerAddress", {[] { return int64_t{linkServerLimits().anonymousFromOneAddress}; }}},
        {"AnonymousSessions", {[] { return int64_t{linkServerLimits().anonymousSessions}; }}},
        {"Heartbeat", {[] { return flag(linkServerLimits().heartbeatMs != 0); }}},
        {"AllowConnect", {[] { return int64_t{AllowConnect.load()}; }}},
        {"ConnectAuthentication", {[] { return int64_t{ConnectAuthentication.load()}; }}},
        {"AllowSignOn", {[] { return int64_t{AllowSignOn.load()}; }}},
        {"AllowRtsRequests", {[] { return int64_t{AllowRtsRequests.load()}; }}},
        {"AuthenticateAllKinds", {[] { return int64_t{AuthenticateAllKinds.load()}; }}},
        {"AllowClearTextSignOn", {[] { return flag(clearTextSignOnAllowed()); }}},
        {"AcknowledgeLevel", {levelOf(actionAcknowledge)}},
        {"ControlLevel", {levelOf(actionControl)}},
        {"DiagnosticsLevel", {levelOf(actionDiagnostics)}},
        {"DisableDriverLevel", {levelOf(actionDisableDriver)}},
        {"MaskLevel", {levelOf(actionMask)}},
        {"CalibrateLevel", {levelOf(actionCalibrate)}},
        {"SetLimitsLevel", {levelOf(actionSetLimits)}},
        {"SetResponseTimeLevel", {levelOf(actionSetResponseTime)}},
        {"SetNameLevel", {levelOf(actionSetName)}},
        {"LogFileLevel", {levelOf(actionLogFile)}},
        {"UplinkPortLevel", {levelOf(actionUplinkPort)}},
        {"LogWindowSize", {[] { return int64_t{logWindowSizeSetting()}; }}},
        {"BlinkInterval", {[] { return int64_t{getBlinkInterval()}; }}},
        {"UseSpeaker", {[] { return flag(isSpeakerOn()); }}},
    };
    return table;
}

// Writing, deleting and the final clean-up all go through this choice of key. A value put under
// another key would not be seen by the setting's reader, and the test would find the default in
// force.
gregistryKey keyOf(const gsetting& s)
{
    switch (s.place) {
    case gsettingPlace::security: return gregistryKey(gstr("Security"));
    case gsettingPlace::profile: return gregistryKey::profileSection(gstr("Settings"));
    case gsettingPlace::settings: break;
    }
    return gregistryKey(gstr("Settings"));
}

// The settings as the console's start-up reads them.
void readAtStartUp()
{
    // Two readers are needed: the privilege levels go into the localSecurityLevels object that
    // levelOf looks at, and are read by a call of their own.
    CConsoleApp::readSettings();
    readSecurityLevels(localSecurityLevels());
}

class rangedSettings : public ::testing::Test {
protected:
    // The members are built before this body runs, so the registry is closed with the isolated
    // environment already in place.
    rangedSettings() { registryClose(); }
    ~rangedSettings() override
    {
        // Covers preferences too, and a value left behind when an assertion ends the test early.
        // Deleting comes before the reading below, which then puts the defaults back in force for
        // later tests in this process; env is still alive here, as members are destroyed after
        // this body.
        for (const gsetting& s : settingTable)
            keyOf(s).deleteValue(gstr(std::string(s.name).c_str()));
        readAtStartUp();
        registryClose();
    }

    isolatedEnvironment env;
    testJournal journal;
};

// A value put in the store under a setting, and how the journal quotes it.
struct storedValue {
    const char* what;
    // Takes the setting's name because a registryValue carries its own name.
    std::function<registryValue(const std::string& name)> make;
    // What the journal line must show after "vaut": bare digits for a number, text between
    // guillemets for anything else.
    std::string quoted;
    bool isNumber;
    // Read only when isNumber is true.
    int64_t number;
};

storedValue numberValue(const char* what, int64_t n)
{
    // The cast stores the 32-bit pattern, so -5 is stored as 4294967291, yet it is expected in
    // force and in the journal as -5. The number should therefore fit a signed 32-bit integer.
    return {what, [n](const std::string& name) { return registryValue::dword(name, static_cast<uint32_t>(n)); },
            std::to_string(n), true, n};
}

storedValue otherValue(const char* what, std::function<registryValue(const std::string& name)> make, const char* shown)
{
    return {what, std::move(make), std::string("«\u00a0") + shown + "\u00a0»", false, 0};
}

// Nine kinds of value a setting cannot take, where a number does not always fit.
std::vector<storedValue> valuesFor(const gsetting& s)
{
    std::vector<storedValue> values;
    if (s.kind == gsettingKind::onOff) {
        // All of these are taken. Two, -1 and INT32_MIN must each come out as 1, not as the number
        // stored.
        values = {numberValue("off", 0), numberValue("on", 1), numberValue("two", 2), numberValue("all ones", -1),
                  numberValue("the smallest number", INT32_MIN)};
    } else if (s.kind == gsettingKind::level) {
        // Every number is a level, as stored.
        values = {numberValue("anyone", 1),
                  numberValue("administrator", 4),
                  numberValue("nobody", 5),
                  numberValue("zero", 0),
                  numberValue("a negative number", -5),
                  numberValue("the largest number", INT32_MAX),
                  numberValue("the smallest number", INT32_MIN)};
    } else {
        // With bounds of 5 to 60, for example, 5 and 60 are taken while 4 and 61 are refused. The
        // bounds are widened to 64 bits before the step of one, so that it cannot overflow.
        // Whether the last three are taken is left to the test, which compares them with the
        // bounds.
        values = {numberValue("the lowest", s.bounds.lowest),
                  numberValue("the highest", s.bounds.highest),
                  numberValue("one below", int64_t{s.bounds.lowest} - 1),
                  numberValue("one above", int64_t{s.bounds.highest} + 1),
                  numberValue("the largest number", INT32_MAX),
                  numberValue("the smallest number", INT32_MIN),
                  numberValue("a negative number", -5)};
    }
    values.push_back(otherValue(
        "a text", [](const std::string& name) { return registryValue::string(name, "beaucoup"); }, "beaucoup"));
    values.push_back(otherValue(
        "an empty text", [](const std::string& name) { return registryValue::string(name, ""); }, ""));
    values.push_back(otherValue(
        "bytes", [](const std::string& name) { return registryValue::binary(name, "\x01\xff"); }, "hex:01,ff"));
    values.push_back(otherValue(
        "no bytes", [](const std::string& name) { return registryValue::binary(name, ""); }, "hex:"));
    values.push_back(otherValue(
        "a word cut short",
        [](const std::string& name) {
            // Made as a whole number, 42, then cut to its first two bytes: it keeps the type of a
            // number without the length of one, and the journal must show it as bytes.
            registryValue v = registryValue::dword(name, 0x2a);
            v.data.resize(2);
            return v;
        },
        "hex:2a,00"));
    return values;
}
}

// Every setting of the table, read by the console's own readers, with the values at both ends
// of its range and what it cannot take: a number outside its range, a text, bytes. A switch
// takes any number, 0 off and every other on; a privilege level any number as it is. What it
// cannot take is refused with one journal line that names the setting, the value given and the
// value used, which is its safe side where it has one, else its default (a level's).
TEST_F(rangedSettings, EachRefusesWhatItCannotTakeWithOneLine)
{
    for (const gsetting& s : settingTable) {
        // A preference is read where it is used, and refused unsaid (tests/base/gsettings_test.cpp).
        if (s.kind == gsettingKind::preference)
            continue;
        const std::string name(s.name);
        // A setting added to the table without a probe stops the test here, instead of going
        // unchecked.
        const auto probe = probes().find(s.name);
        ASSERT_NE(probes().end(), probe) << name << ": what is in force of it";
        // Nothing is stored for this setting yet, so this reading shows its default.
        readAtStartUp();
        const int64_t defaultValue =
            s.defaultValue == gsetting::computedDefault ? probe->second.computedDefault() : int64_t{s.defaultValue};
        EXPECT_EQ(defaultValue, probe->second.value()) << name << " unset";
        const int64_t refused = s.fallback(static_cast<int32_t>(defaultValue));
        for (const storedValue& v : valuesFor(s)) {
            SCOPED_TRACE(name + ", " + v.what);
            const gregistryKey key = keyOf(s);
            // Written with registrySetValue, not with the key's typed writers, so that the type
            // and length can be wrong for the setting.
            ASSERT_EQ(0, registrySetValue(key.getRoot(), std::string(key.getPath().c_str()), v.make(name)));
            // Bounds count only for the number kind; for a switch or a level, being a number is
            // enough.
            const bool taken =
                v.isNumber && (s.kind != gsettingKind::number || (v.number >= s.bounds.lowest && v.number <= s.bounds.highest));
            const int64_t expected = !taken ? refused : s.kind == gsettingKind::onOff ? flag(v.number != 0) : v.number;
            // Counted after the write and before the readings, so that only lines from the
            // readings are compared.
            const size_t before = journal.lines().size();
            // The second reading must leave the same value in force and add no second line. No
            // reading happens between deleting one value and writing the next, so a different
            // refused value must be reported even straight after another.
            for (int read = 0; read < 2; ++read) {
                readAtStartUp();
                EXPECT_EQ(expected, probe->second.value());
            }
            const std::vector<std::string> lines = journal.lines();
            // Deleted before the assertions below, so that a failing one does not leave the value
            // in the store.
            key.deleteValue(gstr(name.c_str()));
            if (taken) {
                EXPECT_EQ(before, lines.size());
                continue;
            }
            // Must stop the test on failure, as lines.back() below needs a line to exist.
            ASSERT_EQ(before + 1, lines.size()) << "one line, however often it is read";
            const std::string& line = lines.back();
            EXPECT_EQ('R', line[0]) << "a fault entry";
            // The backslash and " vaut " enclose the whole name, so a line about ScriptMemoryTotal
            // does not pass for ScriptMemory. The comma ends the value in the same way: -5 does
            // not match -50.
            EXPECT_NE(std::string::npos, line.find("\\" + name + " vaut " + v.quoted + ",")) << line;
            // For bounds of 5 to 60, a refused number calls for "(5 à 60)" and a text or bytes for
            // "(il en faut un de 5 à 60)". For a level only the start of the list of levels is
            // compared, hence the bracket left open.
            const std::string takes = s.kind == gsettingKind::onOff ? "(0 pour non, tout autre pour oui)"
                                      : s.kind == gsettingKind::level
                                          ? "qui n'est pas un niveau (un nombre\u00a0: 1 Aucune"
                                          : "(" + std::string(v.isNumber ? "" : "il en faut un de ") +
                                                std::to_string(s.bounds.lowest) + " à " + std::to_string(s.bounds.highest) + ")";
            EXPECT_NE(std::string::npos, line.find(takes)) << line;
            // A level's line never speaks of the safest value, even if the table gives it a safe
            // side.
            const bool safeSide = s.safe != gsafeSide::none && s.kind != gsettingKind::level;
            // The words follow the number directly, so each wording excludes the other: "la valeur
            // 5 est utilisée" is not found in "la valeur 5, la plus sûre, est utilisée".
            const std::string used =
                "la valeur " + std::to_string(refused) + (safeSide ? ", la plus sûre, est utilisée" : " est utilisée");
            EXPECT_NE(std::string::npos, line.find(used)) << line;
        }
    }
}
