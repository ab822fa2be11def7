#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/consoleApp.h"
#include "base/gdateTime.h"
#include "base/gregistryKey.h"
#include "base/gthreadBudget.h"
#include "base/plog.h"
#include "definition/gstationBounds.h"
#include "drivers/jserialPort.h"
#include "network/glinkSession.h"
#include "network/gnetworkSecurity.h"
#include "platform/registry.h"
#include "registers/gsoundEvents.h"
#include "script/sclMemoryAccount.h"
#include "support/testJournal.h"
#include "ui/windows/logWindow.h"

namespace {
// A number setting as the console reads it: where, its default and range, and what is in force
// once it is read, in the setting's own unit.
struct rangedSetting {
    const char* key; // below the program's key; null: the profile's "Settings" section
    const char* name;
    int64_t defaultValue;
    int64_t lowest;
    int64_t highest;
    std::function<int64_t()> inForce;
};

int64_t flag(bool on) { return on ? 1 : 0; }

const std::vector<rangedSetting>& settingsWithARange()
{
    static const std::vector<rangedSetting> table = {
        {"Settings", "MaxScreenPixels", 16777216, 1, 268435456, [] { return largestScreenPixels(); }},
        {"Settings", "StationFileSize", 64, 1, 1024, [] { return largestStationFile() >> 20; }},
        {"Settings", "ExitTimeLimit", 700, 0, 60000,
         [] {
             const uint32_t ms = CConsoleApp::exitTimeLimit();
             return ms == UINT32_MAX ? int64_t{0} : int64_t{ms};
         }},
        {"Settings", "LogFileSize", 2048, 0, 4194303, [] { return int64_t{plog::getSizeLimit()} / 1024; }},
        {"Settings", "LogSizeWarning", 0, 0, 1, [] { return flag(plog::getSizeWarning()); }},
        {"Settings", "SlowPolling", 0, 0, 1, [] { return flag(isSlowPolling()); }},
        {"Settings", "UseGMT", 0, 0, 1, [] { return flag(useGMT.load()); }},
        {"Settings", "ScriptMemory", 256, 16, 1048576, [] { return sclMemoryAccount::bound() >> 20; }},
        {"Settings", "StationThreads", gthreadBudget::defaultForThisProcess(), 16, 65536,
         [] { return int64_t{gthreadBudget::station().bound()}; }},
        {"Security", "AllowConnect", 1, 0, 1, [] { return int64_t{AllowConnect.load()}; }},
        {"Security", "ConnectAuthentication", 0, 0, 1, [] { return int64_t{ConnectAuthentication.load()}; }},
        {"Security", "AllowSignOn", 1, 0, 1, [] { return int64_t{AllowSignOn.load()}; }},
        {"Security", "AllowRtsRequests", 0, 0, 1, [] { return int64_t{AllowRtsRequests.load()}; }},
        {"Security", "AuthenticateAllKinds", 1, 0, 1, [] { return int64_t{AuthenticateAllKinds.load()}; }},
        {"Security", "IdleSeconds", 20, 0, 86400, [] { return int64_t{linkServerLimits().idleMs} / 1000; }},
        {"Security", "OpeningSeconds", 5, 1, 600, [] { return int64_t{linkServerLimits().openingMs} / 1000; }},
        {"Security", "AnonymousPerAddress", 4, 1, 8, [] { return int64_t{linkServerLimits().anonymousFromOneAddress}; }},
        {"Security", "AnonymousSessions", 48, 1, 64, [] { return int64_t{linkServerLimits().anonymousSessions}; }},
        {"Security", "Heartbeat", 1, 0, 1, [] { return flag(linkServerLimits().heartbeatMs != 0); }},
        {nullptr, "BlinkInterval", 1000, 100, 10000, [] { return int64_t{getBlinkInterval()}; }},
        {nullptr, "LogWindowSize", 100, 1, 400, [] { return int64_t{logWindowSizeSetting()}; }},
    };
    return table;
}

class rangedSettings : public ::testing::Test {
protected:
    rangedSettings() { registryClose(); }
    ~rangedSettings() override
    {
        for (const rangedSetting& s : settingsWithARange())
            keyOf(s).deleteValue(gstr(s.name));
        CConsoleApp::readSettings();
        registryClose();
    }
    static gregistryKey keyOf(const rangedSetting& s)
    {
        return s.key ? gregistryKey(gstr(s.key)) : gregistryKey::profileSection(gstr("Settings"));
    }

    isolatedEnvironment env;
    testJournal journal;
};
}

// Each setting is read by the console's own readers, with the values at both ends of its range,
// one past either end and a text: what lies outside is refused with one journal line that names
// the setting, the value given and the value used, and the default holds.
TEST_F(rangedSettings, EachRefusesWhatLiesOutsideItsRangeWithOneLine)
{
    for (const rangedSetting& s : settingsWithARange()) {
        struct value {
            const char* what;
            std::function<void(const gregistryKey&)> store;
            std::string given;
            bool inRange;
            int64_t number;
        };
        std::vector<value> values = {
            {"the lowest", {}, std::to_string(s.lowest), true, s.lowest},
            {"the highest", {}, std::to_string(s.highest), true, s.highest},
            {"one below", {}, std::to_string(s.lowest - 1), false, s.lowest - 1},
            {"one above", {}, std::to_string(s.highest + 1), false, s.highest + 1},
            {"the largest number", {}, "2147483647", false, INT32_MAX},
            {"a text", [&s](const gregistryKey& key) { key.writeString(gstr(s.name), gstr("beaucoup")); },
             "«\u00a0beaucoup\u00a0»", false, 0},
        };
        for (const value& v : values) {
            SCOPED_TRACE(std::string(s.name) + ", " + v.what);
            const gregistryKey key = keyOf(s);
            if (v.store)
                v.store(key);
            else
                key.writeInt(gstr(s.name), static_cast<int32_t>(v.number));
            const size_t before = journal.lines().size();
            for (int read = 0; read < 2; ++read) {
                CConsoleApp::readSettings();
                EXPECT_EQ(v.inRange ? v.number : s.defaultValue, s.inForce());
            }
            const std::vector<std::string> lines = journal.lines();
            key.deleteValue(gstr(s.name));
            if (v.inRange) {
                EXPECT_EQ(before, lines.size());
                continue;
            }
            ASSERT_EQ(before + 1, lines.size()) << "one line, however often it is read";
            const std::string& line = lines.back();
            EXPECT_EQ('R', line[0]) << "a fault entry";
            EXPECT_NE(std::string::npos, line.find("\\" + std::string(s.name) + " vaut " + v.given + ",")) << line;
            EXPECT_NE(std::string::npos, line.find(std::to_string(s.lowest) + " à " + std::to_string(s.highest) + ")")) << line;
            EXPECT_NE(std::string::npos, line.find("la valeur " + std::to_string(s.defaultValue) + " est utilisée")) << line;
        }
    }
}
