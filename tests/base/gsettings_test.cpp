// The settings' table: how a row reads what the store holds, and docs/settings.md's table of
// the number settings, which is this table written out for the operator.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/gfileName.h"
#include "base/gregistryKey.h"
#include "base/gsettings.h"
#include "base/plog.h"
#include "platform/registry.h"
#include "support/environmentScope.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/unprivileged.h"

#include <sys/stat.h>

namespace {
namespace fs = std::filesystem;

// The journal line of an entry without its kind letter and time.
std::string entryMessage(const std::string& line)
{
    size_t cut = line.find(" - ");
    return cut == std::string::npos ? line : line.substr(cut + 3);
}

class settingsRows : public ::testing::Test {
protected:
    settingsRows() { registryClose(); }
    ~settingsRows() override { registryClose(); }
    isolatedEnvironment env;
};

constexpr gsettingPlace security = gsettingPlace::security, settings = gsettingPlace::settings;

// A switch that cannot be read fails to its safe side; a number, to its default.
constexpr gsettingRange range{10, 500};
}

// Each case names settings of its own: a refusal is said once for the whole process.
TEST_F(settingsRows, EachRowRefusesWhatItCannotTakeOnceEach)
{
    using settingRow::level;
    using settingRow::number;
    using settingRow::onOff;
    const std::string outside = "hors de ses bornes";
    struct {
        gsetting row;
        std::function<void(const gregistryKey&, const gstr&)> store;
        int32_t read;
        const char* line; // empty: no refusal
    } rows[] = {
        // A number: its bounds, else its default.
        {number(settings, "RangeMissing", "", 70, range, ""), [](auto&, auto&) {}, 70, ""},
        {number(settings, "RangeLowest", "", 70, range, ""), [](auto& k, auto& n) { k.writeInt(n, 10); }, 10, ""},
        {number(settings, "RangeHighest", "", 70, range, ""), [](auto& k, auto& n) { k.writeInt(n, 500); }, 500, ""},
        {number(settings, "RangeBelow", "", 70, range, ""), [](auto& k, auto& n) { k.writeInt(n, 9); }, 70,
         "Le réglage Settings\\RangeBelow vaut 9, hors de ses bornes (10 à 500)\u00a0: la valeur 70 est utilisée à "
         "la place."},
        {number(settings, "RangeNegative", "", 70, range, ""), [](auto& k, auto& n) { k.writeInt(n, -1); }, 70,
         "Le réglage Settings\\RangeNegative vaut -1, hors de ses bornes (10 à 500)\u00a0: la valeur 70 est utilisée "
         "à la place."},
        {number(settings, "RangeAbove", "", 70, range, ""), [](auto& k, auto& n) { k.writeInt(n, 2147483647); }, 70,
         "Le réglage Settings\\RangeAbove vaut 2147483647, hors de ses bornes (10 à 500)\u00a0: la valeur 70 est "
         "utilisée à la place."},
        {number(settings, "RangeText", "", 70, range, ""), [](auto& k, auto& n) { k.writeString(n, "cent"); }, 70,
         "Le réglage Settings\\RangeText vaut «\u00a0cent\u00a0», qui n'est pas un nombre (il en faut un de 10 à "
         "500)\u00a0: la valeur 70 est utilisée à la place."},
        {number(settings, "RangeBinary", "", 70, range, ""), [](auto& k, auto& n) { k.writeBinary(n, "\x01\xff", 2); }, 70,
         "Le réglage Settings\\RangeBinary vaut «\u00a0hex:01,ff\u00a0», qui n'est pas un nombre (il en faut un de "
         "10 à 500)\u00a0: la valeur 70 est utilisée à la place."},
        // A switch: 0 off, any other number on; what is no number gives its safe side.
        {onOff(security, "SwitchTwo", 0, settingRow::safeOn, ""), [](auto& k, auto& n) { k.writeInt(n, 2); }, 1, ""},
        {onOff(security, "SwitchAllOnes", 0, settingRow::safeOn, ""), [](auto& k, auto& n) { k.writeInt(n, -1); }, 1, ""},
        {onOff(security, "SwitchOff", 1, settingRow::safeOff, ""), [](auto& k, auto& n) { k.writeInt(n, 0); }, 0, ""},
        {onOff(security, "SwitchMissing", 1, settingRow::safeOff, ""), [](auto&, auto&) {}, 1, ""},
        {onOff(security, "SwitchText", 0, settingRow::safeOn, ""), [](auto& k, auto& n) { k.writeString(n, "1"); }, 1,
         "Le réglage Security\\SwitchText vaut «\u00a01\u00a0», qui n'est pas un nombre (0 pour non, tout autre pour "
         "oui)\u00a0: la valeur 1, la plus sûre, est utilisée à la place."},
        {onOff(security, "SwitchNoBytes", 1, settingRow::safeOff, ""), [](auto& k, auto& n) { k.writeBinary(n, "", 0); }, 0,
         "Le réglage Security\\SwitchNoBytes vaut «\u00a0hex:\u00a0», qui n'est pas un nombre (0 pour non, tout autre "
         "pour oui)\u00a0: la valeur 0, la plus sûre, est utilisée à la place."},
        {onOff(settings, "SwitchPlain", 1, settingRow::noSafeSide, ""), [](auto& k, auto& n) { k.writeString(n, ""); }, 1,
         "Le réglage Settings\\SwitchPlain vaut «\u00a0\u00a0», qui n'est pas un nombre (0 pour non, tout autre pour "
         "oui)\u00a0: la valeur 1 est utilisée à la place."},
        // A privilege level: any number as stored, above 4 closed to everyone; a text takes the
        // default.
        {level("LevelOne", 2, ""), [](auto& k, auto& n) { k.writeInt(n, 1); }, 1, ""},
        {level("LevelZero", 2, ""), [](auto& k, auto& n) { k.writeInt(n, 0); }, 0, ""},
        {level("LevelFive", 2, ""), [](auto& k, auto& n) { k.writeInt(n, 5); }, 5, ""},
        {level("LevelLargest", 2, ""), [](auto& k, auto& n) { k.writeInt(n, 2147483647); }, 2147483647, ""},
        {level("LevelText", 3, ""), [](auto& k, auto& n) { k.writeString(n, "2"); }, 3,
         "Le réglage Security\\LevelText vaut «\u00a02\u00a0», qui n'est pas un niveau (un nombre\u00a0: 1 Aucune, "
         "2 Opérateur, 3 Surveillant, 4 Administrateur, au-delà personne)\u00a0: la valeur 3 est utilisée à la place."},
        {level("LevelBytes", 4, ""), [](auto& k, auto& n) { k.writeBinary(n, "\x05", 1); }, 4,
         "Security\\LevelBytes vaut «\u00a0hex:05\u00a0», qui n'est pas un niveau"},
    };
    testJournal journal;
    for (const auto& row : rows) {
        const gstr name(std::string(row.row.name).c_str());
        SCOPED_TRACE(name.c_str());
        const gregistryKey key(gstr(row.row.place == gsettingPlace::security ? "Security" : "Settings"));
        row.store(key, name);
        const size_t before = journal.lines().size();
        EXPECT_EQ(row.read, readSetting(row.row));
        EXPECT_EQ(row.read, readSetting(row.row)) << "read again";
        std::vector<std::string> lines = journal.lines();
        if (*row.line == 0) {
            EXPECT_EQ(before, lines.size());
            continue;
        }
        ASSERT_EQ(before + 1, lines.size()) << "said once, however often it is read";
        EXPECT_EQ('R', lines.back()[0]) << "a fault entry";
        if (std::string(row.line).rfind("Le réglage", 0) == 0)
            EXPECT_EQ(row.line, entryMessage(lines.back()));
        else
            EXPECT_NE(std::string::npos, lines.back().find(row.line)) << lines.back();
    }
    // Another wrong value of the same setting is a refusal of its own.
    const gsetting below = number(settings, "RangeBelow", "", 70, range, "");
    gregistryKey(gstr("Settings")).writeInt(gstr("RangeBelow"), 8);
    const size_t before = journal.lines().size();
    EXPECT_EQ(70, readSetting(below));
    EXPECT_EQ(before + 1, journal.lines().size());
    // A default that the reader computes.
    EXPECT_EQ(123, readSetting(number(settings, "RangeComputed", "", gsetting::computedDefault, range, ""), 123));
}

// A store that cannot be read proves nothing absent: a switch takes its safe side there, not
// its default, and says why.
TEST_F(settingsRows, AStoreThatCannotBeReadGivesTheSafeSide)
{
    const std::string notAFolder = env.dir().write("file", "not a folder");
    environmentScope config("MORVIK_CONFIG_DIR", notAFolder);
    registryClose();
    testJournal journal;
    EXPECT_EQ(1, readSetting(settingRow::onOff(security, "UnreadableSwitch", 0, settingRow::safeOn, "")));
    EXPECT_EQ(5, readSetting(settingRow::number(settings, "UnreadableNumber", "", 5, {1, 9}, "")));
    // The level it could not read may have closed its action: closed it stays, to everyone.
    EXPECT_EQ(closedLevel, readSetting(settingRow::level("UnreadableLevel", 2, "")));
    std::vector<std::string> lines = journal.lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("Le réglage Security\\UnreadableSwitch n'a pas pu être lu (")) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find("la valeur 1, la plus sûre, est utilisée à la place.")) << lines[0];
    EXPECT_NE(std::string::npos, lines[1].find("la valeur 5 est utilisée à la place.")) << lines[1];
    EXPECT_NE(std::string::npos, lines[2].find("la valeur 5, la plus sûre, est utilisée à la place\u00a0; l'action n'est "
                                               "permise à personne"))
        << lines[2];
    registryClose();

    // The system's reason is written as the console's other words are, not encoded twice.
    const std::string closed = env.dir().file("closed");
    ASSERT_TRUE(fs::create_directory(closed));
    ASSERT_EQ(0, chmod(closed.c_str(), 0));
    environmentScope closedConfig("MORVIK_CONFIG_DIR", closed + "/config");
    EXPECT_TRUE(runAsUnprivileged(
        [&] {
            EXPECT_EQ(5, readSetting(settingRow::number(settings, "DeniedNumber", "", 5, {1, 9}, "")));
            ASSERT_EQ(4u, journal.lines().size());
            EXPECT_NE(std::string::npos,
                      journal.lines()[3].find("Settings\\DeniedNumber n'a pas pu être lu (permission refusée)"))
                << journal.lines()[3];
            registryClose();
        },
        {journal.folder().path()}));
    chmod(closed.c_str(), 0700);
}

// A preference reads as the windows always read it: any number as stored, anything else its
// default, and never a word in the journal, even from a store that cannot be read.
TEST_F(settingsRows, APreferenceTakesAnyNumberAndElseItsDefaultUnsaid)
{
    const gregistryKey profile = gregistryKey::profileSection(gstr("Settings"));
    struct {
        const char* name;
        std::function<void(const gregistryKey&, const gstr&)> store;
        int32_t read;
    } rows[] = {
        {"PreferenceMissing", [](auto&, auto&) {}, 1},
        {"PreferenceZero", [](auto& k, auto& n) { k.writeInt(n, 0); }, 0},
        {"PreferenceLevel", [](auto& k, auto& n) { k.writeInt(n, 4); }, 4},
        {"PreferenceNegative", [](auto& k, auto& n) { k.writeInt(n, -7); }, -7},
        {"PreferenceText", [](auto& k, auto& n) { k.writeString(n, "0"); }, 1},
        {"PreferenceBytes", [](auto& k, auto& n) { k.writeBinary(n, "\x00", 1); }, 1},
    };
    testJournal journal;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.store(profile, gstr(row.name));
        EXPECT_EQ(row.read, readSetting(settingRow::preference(row.name, 1, "")));
    }
    const std::string notAFolder = env.dir().write("file", "not a folder");
    environmentScope config("MORVIK_CONFIG_DIR", notAFolder);
    registryClose();
    EXPECT_EQ(1, readSetting(settingRow::preference("PreferenceUnreadable", 1, "")));
    EXPECT_TRUE(journal.lines().empty());
}

// Each row of the table is written where it is read: its key, its name, a 32-bit number.
TEST_F(settingsRows, EachRowWritesWhatItReads)
{
    for (const gsetting& row : settingTable) {
        const std::string name(row.name);
        SCOPED_TRACE(name);
        const int32_t value = row.kind == gsettingKind::number ? row.bounds.highest : 1;
        ASSERT_TRUE(writeSetting(row, value));
        EXPECT_EQ(value, readSetting(row, 0));
        const gregistryKey key = row.place == gsettingPlace::security  ? gregistryKey(gstr("Security"))
                                 : row.place == gsettingPlace::profile ? gregistryKey::profileSection(gstr("Settings"))
                                                                       : gregistryKey(gstr("Settings"));
        int32_t stored = 0;
        EXPECT_TRUE(key.queryInt(gstr(name.c_str()), stored));
        EXPECT_EQ(value, stored);
    }
}

TEST_F(settingsRows, RefusedBeforeTheJournalOpensReachItWhenItOpens)
{
    gregistryKey(gstr("Settings")).writeInt(gstr("RangeEarly"), 0);
    testJournal journal(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(5, readSetting(settingRow::number(settings, "RangeEarly", "", 5, {1, 9}, "")));
    EXPECT_NE(std::string::npos,
              testing::internal::GetCapturedStderr().find("Le réglage Settings\\RangeEarly vaut 0, hors de ses bornes"));

    ASSERT_EQ(1, plog::open(gfileName(journal.path().c_str())));
    ASSERT_EQ(1u, journal.lines().size());
    EXPECT_NE(std::string::npos, entryMessage(journal.lines()[0]).find("Settings\\RangeEarly vaut 0"));
    plog::close();
    ASSERT_EQ(1, plog::open(gfileName(journal.path().c_str())));
    EXPECT_EQ(1u, journal.lines().size()) << "journaled once";
}

namespace {
const fs::path root(MORVIK_SOURCE_DIR);

std::string readText(const fs::path& path) { return tempDir::read(path.string()); }

std::vector<std::string> cellsOf(const std::string& line)
{
    std::vector<std::string> cells;
    size_t at = 1;
    for (size_t bar = line.find('|', at); bar != std::string::npos; bar = line.find('|', at)) {
        std::string cell = line.substr(at, bar - at);
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        cells.push_back(cell);
        at = bar + 1;
    }
    return cells;
}

// A cell that says the expected text, or the expected text and a note in brackets after it.
bool says(const std::string& cell, const std::string& expected)
{
    return cell == expected || (cell.rfind(expected + " (", 0) == 0 && cell.back() == ')');
}

std::string settingCell(const gsetting& row)
{
    const char* key = row.place == gsettingPlace::security ? "Security" : "Settings";
    return std::string(row.place == gsettingPlace::profile ? "profile " : "") + "`" + key + "\\" + std::string(row.name) + "`";
}
}

// docs/settings.md's table is the code's, row for row and in its order: the setting, its
// default (a text where the reader computes it), its bounds ("0 or 1" for a switch), unit,
// safe side and the file that reads it, which names the setting. Cells may add a note in
// brackets.
TEST(settingsTable, TheDocumentedTableIsTheCodesAndItsReadersReadIt)
{
    std::istringstream in(readText(root / "docs" / "settings.md"));
    std::string line;
    int number = 0;
    while (std::getline(in, line) && line != "## Number settings and their bounds")
        ++number;
    struct documented {
        int line;
        std::vector<std::string> cells;
    };
    std::vector<documented> rows;
    bool inTable = false;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("| setting |", 0) == 0) {
            EXPECT_EQ(cellsOf(line), (std::vector<std::string>{"setting", "default", "bounds", "unit", "safe side", "read by"}));
            inTable = true;
        } else if (inTable && line.rfind("|---", 0) != 0) {
            if (line.empty() || line[0] != '|')
                break;
            rows.push_back({number + 1, cellsOf(line)});
        }
    }
    ASSERT_EQ(std::size(settingTable), rows.size()) << "rows in docs/settings.md's table";
    for (size_t i = 0; i < rows.size(); ++i) {
        const gsetting& row = settingTable[i];
        const std::vector<std::string>& cells = rows[i].cells;
        SCOPED_TRACE("docs/settings.md line " + std::to_string(rows[i].line) + ", " + std::string(row.name));
        ASSERT_EQ(6u, cells.size());
        EXPECT_EQ(settingCell(row), cells[0]);
        if (row.defaultValue == gsetting::computedDefault)
            EXPECT_TRUE(cells[1].empty() || !std::isdigit(static_cast<unsigned char>(cells[1][0]))) << cells[1];
        else
            EXPECT_TRUE(says(cells[1], std::to_string(row.defaultValue))) << cells[1];
        const std::string bounds = row.kind == gsettingKind::onOff ? std::string("0 or 1")
                                   : row.kind == gsettingKind::level || row.kind == gsettingKind::preference
                                       ? std::string("any number")
                                       : std::to_string(row.bounds.lowest) + " to " + std::to_string(row.bounds.highest);
        EXPECT_TRUE(says(cells[2], bounds)) << cells[2] << ", not " << bounds;
        EXPECT_EQ(row.unit, cells[3]);
        EXPECT_EQ(row.safe == gsafeSide::none ? std::string() : std::to_string(row.unreadable(0)), cells[4]);
        EXPECT_EQ("`" + std::string(row.readBy) + "`", cells[5]);
        const std::string reader = readText(root / std::string(row.readBy));
        EXPECT_NE(std::string::npos, reader.find("\"" + std::string(row.name) + "\"")) << row.readBy << " names it";
    }
}
