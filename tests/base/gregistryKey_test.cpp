/*
 * Tests the settings store from two sides: keys with typed values, and the store of serial-object
 * data built on it, where a value's name spells out the parameters it belongs to. The fixture
 * gives each of its tests an isolated settings folder and a station path, and closes the store
 * around it. Closing matters within tests too: it makes the following reads start from the files
 * again. Further tests make the files unwritable or damaged and follow the report to standard
 * error or the journal. The serial-object tests write through the public functions or plant raw
 * values, then read them back in sequence.
 */
#include <gtest/gtest.h>

#include "base/gfileName.h"
#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "base/plog.h"
#include "platform/textcodec.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Goes by the length and does not stop at a zero byte, so binary values that contain one are
// compared whole.
std::string str(const gstr& s) { return std::string(s.c_str(), static_cast<size_t>(s.length)); }

// Closes the store on both sides of a test because it is shared by the whole process. The
// environment is a member, so it is built before SetUp and destroyed after TearDown: the store is
// closed while the test's folder still exists.
class settingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registryClose();
        // The file name, Nord.stn, becomes a part of the path under which serial-object data is
        // stored.
        gstationPath::set("/home/op/stations/Nord.stn");
    }
    void TearDown() override
    {
        gstationPath::set(gstr());
        registryClose();
    }
    isolatedEnvironment env;
};

// A driver data object as the store sees it.
class testObject : public gserialStoredObject {
public:
    // Each pair is a parameter's name and its kind: 1 bistate, 2 integer, 3 real, 4 text, the same
    // numbers the helpers of testValues use. Their order is the order in which a value name spells
    // them.
    testObject(std::vector<std::pair<gstr, int32_t>> parameters) : parameters(std::move(parameters)) {}
    gstr storedName() const override { return "Temperature"; }
    gstr storedOwnerName() const override { return "Sensors"; }
    gstr storedOwnerOwnerName() const override { return "Boiler"; }
    int32_t storedParameterCount() const override { return static_cast<int32_t>(parameters.size()); }
    gstr storedParameterName(int32_t i) const override { return parameters[static_cast<size_t>(i)].first; }
    int32_t storedParameterKind(int32_t i) const override { return parameters[static_cast<size_t>(i)].second; }

private:
    std::vector<std::pair<gstr, int32_t>> parameters;
};

// Serves both as the parameters given to a write and as the place where a reader leaves the ones
// it decoded.
class testValues : public gserialParameterValues {
public:
    // Name and kind must both match. An integer called Valve is not found when a bistate Valve is
    // asked for, and null tells the caller to use that kind's default.
    const gserialParameterValue* findParameterValue(const gstr& name, int32_t kind) const override
    {
        for (const auto& e : entries)
            if (e.first.compare(name) == 0 && e.second.kind == kind)
                return &e.second;
        return nullptr;
    }
    // Drops the former entries altogether, so after a successful read none from the previous value
    // remain.
    void replaceParameterValues(const std::vector<std::pair<gstr, gserialParameterValue>>& values) override { entries = values; }
    // The helpers return the object itself so that calls can be chained, and the entries keep the
    // order of the calls, which need not be the object's parameter order.
    testValues& bistate(const char* name, uint32_t v) { return add(name, 1, v, 0, gstr()); }
    testValues& integer(const char* name, uint32_t v) { return add(name, 2, v, 0, gstr()); }
    testValues& real(const char* name, double v) { return add(name, 3, 0, v, gstr()); }
    testValues& text(const char* name, const gstr& v) { return add(name, 4, 0, 0, v); }

    std::vector<std::pair<gstr, gserialParameterValue>> entries;

private:
    testValues& add(const char* name, int32_t kind, uint32_t n, double r, const gstr& t)
    {
        gserialParameterValue v;
        v.kind = kind;
        v.number = n;
        v.real = r;
        v.text = t;
        entries.emplace_back(name, v);
        return *this;
    }
};

// Lists the names straight from the key, without the serial-object reader, so names which that
// reader would skip are seen as well.
std::vector<std::string> storedNames(const gserialStoredObject& object)
{
    registryKeyContents key;
    registryReadKey(registryHive::machine, str(serialObjectDataKeyPath(object)), key);
    std::vector<std::string> names;
    for (const auto& v : key.values)
        names.push_back(v.name);
    return names;
}

// Plants a value without the checks and spelling of the write functions. A failed assertion here
// leaves this helper but does not stop the test that called it.
void storeRaw(const gserialStoredObject& object, const registryValue& v)
{
    ASSERT_EQ(0, registrySetValue(registryHive::machine, str(serialObjectDataKeyPath(object)), v));
}
}

TEST(gstationPath, FileNameIsWhatFollowsTheLastSeparator)
{
    // Both slash and backslash count as separators, and the last of either kind decides:
    // "/odd\\mix/Sud.morvik-station" is cut at the slash after "mix".
    struct {
        const char* path;
        const char* name;
    } cases[] = {{"/home/op/stations/Nord.stn", "Nord.stn"},
                 {"D:\\Sites\\Nord.stn", "Nord.stn"},
                 {"Nord.stn", "Nord.stn"},
                 {"/odd\\mix/Sud.morvik-station", "Sud.morvik-station"},
                 {"", ""}};
    for (const auto& c : cases) {
        gstationPath::set(c.path);
        EXPECT_EQ(c.name, str(gstationPath::fileName())) << c.path;
    }
    // This test runs without the fixture, so it must take back the process-wide path itself.
    gstationPath::set(gstr());
}

TEST_F(settingsTest, ReadsGiveTheDefaultForMissingOrOtherTypes)
{
    gregistryKey settings("Settings");
    EXPECT_EQ("SOFTWARE\\MORVIK Communications Inc.\\M.O.R.V.I.K.\\Settings", str(settings.getPath()));
    EXPECT_EQ(2048, settings.readInt("LogFileSize", 2048)) << "no key";
    EXPECT_EQ("dflt", str(settings.readString("LogFile", "dflt")));
    // -1 stands for a value that is missing or of another type, which keeps it apart from any real
    // size.
    EXPECT_EQ(-1, settings.binarySize("Users"));
    EXPECT_EQ(0, settings.isWritable()) << "a missing key cannot be opened for writing";

    // The write creates the missing key, which is why isWritable changes from 0 to 1 below.
    ASSERT_TRUE(settings.writeString("Text", "12"));
    ASSERT_TRUE(settings.writeInt("Number", -5));
    char bytes[3] = {1, 0, 2};
    ASSERT_TRUE(settings.writeBinary("Bytes", bytes, 3));
    EXPECT_EQ(1, settings.isWritable());

    EXPECT_EQ(7, settings.readInt("Text", 7)) << "a text is not a number";
    EXPECT_EQ(7, settings.readInt("Bytes", 7));
    EXPECT_EQ(-5, settings.readInt("number", 7)) << "names ignore letter case";
    EXPECT_EQ("d", str(settings.readString("Number", "d")));
    EXPECT_EQ("d", str(settings.readString("Bytes", "d")));
    EXPECT_EQ("12", str(settings.readString("Text", "d")));
    EXPECT_EQ(-1, settings.binarySize("Text"));
    EXPECT_EQ(3, settings.binarySize("Bytes"));
    char buffer[3] = {};
    // A buffer that is too small gives -1 and not a shortened value.
    EXPECT_EQ(-1, settings.readBinary("Bytes", buffer, 2)) << "larger than the buffer";
    EXPECT_EQ(3, settings.readBinary("Bytes", buffer, 3));
    EXPECT_EQ(0, std::memcmp(bytes, buffer, 3));
    EXPECT_EQ(1, settings.valueExists("TEXT"));
    EXPECT_EQ(0, settings.valueExists("Other"));

    // A value written by hand as an expandable text is of another type.
    registryValue expand = registryValue::string("Expand", "x");
    // Only the type is changed, so it is the type and not the content that makes the read return
    // the default.
    expand.type = registryExpandString;
    ASSERT_EQ(0, registrySetValue(registryHive::machine, str(settings.getPath()), expand));
    EXPECT_EQ("d", str(settings.readString("Expand", "d")));
}

TEST_F(settingsTest, TextsOfAnyLengthAndCharacterRoundTrip)
{
    gregistryKey key("Settings");
    // Mixes what an escaping or text conversion step could spoil: backslashes, quotes, a line end
    // and a byte above 127. The value name further down has quotes and a backslash too.
    gstr awkward("C:\\Program Files\\\"quoted\" name\r\n\xE9");
    gstr longText;
    for (int i = 0; i < 5000; ++i)
        longText.appendCharacter(static_cast<char>('a' + i % 26));
    ASSERT_TRUE(key.writeString("Awkward \\ \"name\"", awkward));
    ASSERT_TRUE(key.writeString("Long", longText));
    ASSERT_TRUE(key.writeString("Null", gstr()));
    // Closed so that the texts must come from the file and not from anything the open store still
    // holds.
    registryClose();
    EXPECT_EQ(str(awkward), str(key.readString("Awkward \\ \"name\"", "d")));
    EXPECT_EQ(str(longText), str(key.readString("Long", "d")));
    // A null string comes back as an empty one: the value exists, so the default does not apply.
    gstr empty = key.readString("Null", "d");
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(0, empty.length);
}

TEST_F(settingsTest, DeletesAndKeys)
{
    gregistryKey station("Remote Stations\\Nord", registryHive::user);
    EXPECT_TRUE(station.deleteValue("ConnectNow")) << "a missing value is already gone";
    EXPECT_FALSE(std::filesystem::exists(env.dir().file("config/settings.db"))) << "and nothing was created";
    // deleteKey returns 0 or an error number, unlike deleteValue, which returns true on success
    // and also when there was nothing to delete.
    EXPECT_EQ(ENOENT, station.deleteKey());

    ASSERT_TRUE(station.writeInt("ConnectNow", 1));
    ASSERT_TRUE(gregistryKey("Remote Stations\\Sud", registryHive::user).createKey());
    ASSERT_TRUE(gregistryKey("Remote Stations\\Nord\\Computers", registryHive::user).createKey());
    gregistryKey stations("Remote Stations", registryHive::user);
    // Only direct sub-keys are listed: Computers, one level below Nord, must not appear.
    std::vector<gstr> names = stations.subkeyNames();
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ("Nord", str(names[0]));
    EXPECT_EQ("Sud", str(names[1]));

    EXPECT_TRUE(station.deleteValue("ConnectNow"));
    EXPECT_EQ(0, station.valueExists("ConnectNow"));
    EXPECT_EQ(0, station.deleteKey()) << "a key goes with its sub-keys";
    EXPECT_EQ(1u, stations.subkeyNames().size());
    EXPECT_EQ(0, gregistryKey("Settings").readInt("ConnectNow", 0)) << "the machine hive is another tree";
}

TEST_F(settingsTest, DeletesThatCouldNotBeStoredSaySo)
{
    gregistryKey station("Remote Stations\\Nord", registryHive::user);
    ASSERT_TRUE(station.writeInt("ConnectNow", 1));
    ASSERT_TRUE(gregistryKey("Remote Stations\\Nord\\Computers", registryHive::user).createKey());
    // The child has to open the store itself, under its reduced rights, and not go on with one
    // opened by the parent.
    registryClose();
    // A folder that cannot be written: as the super-user the child becomes "nobody".
    std::string config = env.dir().file("config");
    for (const auto& e : std::filesystem::directory_iterator(config))
        chmod(e.path().c_str(), 0644);
    // The test's folder must let other users pass through, or the child could not even reach the
    // settings it is meant to read.
    chmod(env.dir().path().c_str(), 0755);
    chmod(config.c_str(), 0555);
    // A separate process is used because giving up the super-user's rights cannot be undone.
    // Assertions failing in the child would not reach the parent's test result, so the child
    // counts its failures and returns them as its exit status.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since after setuid the process no longer has the right to change
        // it. Status 100 marks a failed change of user, apart from the small sums of the checks
        // below.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        int failures = station.deleteValue("ConnectNow");
        // The error must be something other than ENOENT, which would claim that the key does not
        // exist.
        failures += station.deleteKey() == 0 || station.deleteKey() == ENOENT;
        failures += station.writeInt("ConnectNow", 2);
        failures += station.isWritable();
        // Nothing has to be stored to delete a missing value, so this one succeeds even here.
        failures += !station.deleteValue("NeverThere");
        failures += station.readInt("ConnectNow", 0) != 1;
        // Leaves without running destructors or exit handlers, which belong to the parent and
        // would clean up the folder it still uses.
        _exit(failures);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Gives the folder its write permission back before any assertion can end the test, so its
    // content can be removed.
    chmod(config.c_str(), 0700);
    // A child killed by a signal has no exit status to read, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(1, station.readInt("ConnectNow", 0));
}

// A profile section and the key of that name in the user hive are one place: 500 written through
// the first is read through the second.
TEST_F(settingsTest, TheProfileSharesTheUsersProgramKey)
{
    gregistryKey profile = gregistryKey::profileSection("Settings");
    EXPECT_EQ(registryHive::user, profile.getRoot());
    ASSERT_TRUE(profile.writeInt("BlinkInterval", 500));
    EXPECT_EQ(500, gregistryKey("Settings", registryHive::user).readInt("BlinkInterval", 1000));
    EXPECT_EQ(1000, gregistryKey("Settings").readInt("BlinkInterval", 1000)) << "not the machine's settings";
    EXPECT_EQ(1, gregistryKey::profileSection("General").readInt("ShowNetwork", 1));
}

TEST_F(settingsTest, WritesThatCannotBeStoredSaySo)
{
    env.dir().write("plain", "x");
    // A plain file stands where a folder is needed, so the path cannot be created. This holds for
    // the super-user as well, whom permission bits would not stop.
    setenv("MORVIK_CONFIG_DIR", env.dir().file("plain/config").c_str(), 1);
    gregistryKey key("Settings");
    EXPECT_FALSE(key.writeInt("A", 1));
    EXPECT_FALSE(key.writeString("A", "x"));
    EXPECT_FALSE(key.writeBinary("A", "x", 1));
    EXPECT_FALSE(key.createKey());
    EXPECT_EQ(1, key.readInt("A", 1));
}

// ---- damaged settings files in the journal ----

namespace {
// The journal line of an entry without its kind letter and time.
std::string entryMessage(const std::string& line)
{
    // Skips the three characters of the separator; a line without one is returned whole, so that a
    // failed comparison shows it.
    size_t cut = line.find(" - ");
    return cut == std::string::npos ? line : line.substr(cut + 3);
}

// What follows ".damaged-" in the name is not known beforehand, so the file is found by its
// prefix. The text returned when there is none makes the comparison fail readably.
std::string keptFile(const std::string& folder, const std::string& hiveName)
{
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        if (name.rfind(hiveName + ".damaged-", 0) == 0)
            return e.path().string();
    }
    return "<none>";
}
}

TEST_F(settingsTest, DamagedFilesAreReportedInTheOpenJournal)
{
    // Takes out reports left by earlier tests of the same process, which would otherwise be
    // counted with this one's.
    takeRegistryDamageBacklog();
    testJournal journal;
    std::string file = env.dir().write("config/settings.db", "[HKEY_LOCAL_MACHINE\\X]\n\"LogFileSize\"=dword:xyz\n");
    EXPECT_EQ(2048, gregistryKey("Settings").readInt("LogFileSize", 2048));

    std::string kept = keptFile(env.dir().file("config"), "settings.db");
    std::string expected = "Le fichier de paramètres " + file +
                           " est endommagé (file is not a database)\u00a0; il est "
                           "conservé sous le nom " +
                           kept + " et les valeurs par défaut s'appliquent.";
    std::vector<std::string> lines = journal.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ('R', lines[0][0]) << "a fault entry";
    EXPECT_EQ(expected, entryMessage(lines[0]));
    ASSERT_EQ(1u, journal.display.entries().size());
    EXPECT_EQ(plogKind::fault, journal.display.entries()[0].kind);
    EXPECT_TRUE(journal.links.entries().empty()) << "a local fault is not sent to other computers";
    // The report went to the open journal at once, so none may wait for a later opening, where it
    // would be written twice.
    EXPECT_TRUE(takeRegistryDamageBacklog().empty());
}

TEST_F(settingsTest, DamageFoundBeforeTheJournalOpensReachesItWhenItOpens)
{
    takeRegistryDamageBacklog();
    // Here the journal is not opened yet, so the report has to wait in the backlog.
    testJournal journal(false);
    std::string file = env.dir().write("config/settings.db", "garbage\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, gregistryKey::profileSection("Settings").readInt("UseSpeaker", 1));
    // Standard error and the journal word the fault differently, \"endommagée\" here and
    // \"endommagé (\" there, so the searches tell the two reports apart.
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(file + " est endommagée"));

    ASSERT_EQ(1, plog::open(gfileName(journal.path().c_str())));
    ASSERT_EQ(1u, journal.lines().size());
    EXPECT_NE(std::string::npos, entryMessage(journal.lines()[0]).find(file + " est endommagé ("));

    // A closed journal leaves the reports to standard error again, and takes them when it reopens.
    plog::close();
    // Without closing, the store would go on with what it has open and not meet the new damage.
    registryClose();
    env.dir().write("config/settings.db", "garbage again\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, gregistryKey::profileSection("Settings").readInt("UseSpeaker", 1));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(file + " est endommagée"));
    // Still the one line from before: the second report waits until the journal opens again, and
    // is then added after it.
    EXPECT_EQ(1u, journal.lines().size());
    ASSERT_EQ(1, plog::open(gfileName(journal.path().c_str())));
    EXPECT_EQ(2u, journal.lines().size());
}

TEST(registryDamageText, SaysWhereTheFileIs)
{
    struct {
        registryDamage damage;
        const char* text;
    } cases[] = {
        {{"/c/machine.reg", 3, "bad byte in a hex list", ""},
         "Le fichier de paramètres /c/machine.reg est endommagé (ligne 3\u00a0: bad byte in a hex list)\u00a0; il n'a pas pu "
         "être mis de côté\u00a0: les valeurs par défaut s'appliquent et aucun paramètre n'est enregistré tant qu'il "
         "reste en place."},
        {{"/c/caf\u00e9/user.reg", 0, "unreadable", "/c/caf\u00e9/user.reg.damaged-1"},
         "Le fichier de paramètres /c/café/user.reg est endommagé (unreadable)\u00a0; il est conservé sous le nom "
         "/c/café/user.reg.damaged-1 et les valeurs par défaut s'appliquent."},
    };
    // The expected texts are written in UTF-8 while the function answers in Windows-1252, so they
    // are converted before comparing.
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToCp1252(c.text), str(registryDamageText(c.damage)));
}

// ---- the serial-object data store ----

TEST_F(settingsTest, ValueNamesSpellParametersInOrder)
{
    testObject object({{"Valve", 1}, {"Channel", 2}, {"Setpoint", 3}, {"Label", 4}});
    // Names follow the object's parameter order, with OFF, 0 or \"\" for what is not given. In the
    // second row the label is added first but spelled last, after OFF and 0 for the missing Valve
    // and Channel. In the fourth, Valve is given as an integer, is not found as a bistate and
    // becomes OFF.
    struct {
        testValues values;
        const char* name;
    } cases[] = {
        {testValues().bistate("Valve", 7).integer("Channel", 4294967295u).real("Setpoint", 12.5).text("Label", "A"),
         "ON, 4294967295, 12.5, \"A\""},
        {testValues().text("Label", "say \"hi\"\\\n").real("Setpoint", 0.1), "OFF, 0, 0.1, \"say \\\"hi\\\"\\\\\\n\""},
        {testValues().real("Setpoint", 1.0 / 3), "OFF, 0, 0.3333333333333333, \"\""},
        {testValues().real("Setpoint", 1e6).integer("Valve", 1), "OFF, 0, 1e+06, \"\""},
        {testValues().real("Setpoint", -2.5e-300), "OFF, 0, -2.5e-300, \"\""},
    };
    for (auto& c : cases) {
        gstr name;
        ASSERT_TRUE(serialObjectValueName(object, c.values, name));
        EXPECT_EQ(c.name, str(name));
    }
    testObject plain({});
    gstr name;
    ASSERT_TRUE(serialObjectValueName(plain, testValues(), name));
    EXPECT_EQ("Value", str(name));
    // The path runs from the station's file name through the owner's owner and the owner to the
    // object itself.
    EXPECT_EQ("SOFTWARE\\MORVIK Communications Inc.\\M.O.R.V.I.K.\\Serial Object Data\\Nord.stn\\Boiler\\Sensors\\"
              "Temperature\\Values",
              str(serialObjectDataKeyPath(plain)));
}

TEST_F(settingsTest, StoredValuesReadBackWithTheirParameters)
{
    testObject object({{"Valve", 1}, {"Setpoint", 3}, {"Label", 4}});
    gstr label("tank \"B\" \\ 2");
    // The first two differ in the eighth decimal of the real alone. Six significant digits would
    // spell both 0.123457, and the second write would then replace the first.
    std::vector<testValues> written = {
        testValues().bistate("Valve", 1).real("Setpoint", 0.1234567).text("Label", label),
        testValues().bistate("Valve", 1).real("Setpoint", 0.12345671).text("Label", label),
        testValues().bistate("Valve", 0).real("Setpoint", -7).text("Label", ""),
    };
    for (size_t i = 0; i < written.size(); ++i)
        ASSERT_TRUE(writeSerialObjectValue(static_cast<uint32_t>(100 + i), object, written[i]));
    EXPECT_EQ(3u, storedNames(object).size()) << "reals that \"%g\" would have merged stay apart";
    registryClose();

    // A reader hands out one value a call, in the order they were stored here, and returns 0 after
    // the last.
    gserialObjectDataKey reader(object);
    testValues decoded;
    uint32_t value = 0;
    for (size_t i = 0; i < written.size(); ++i) {
        ASSERT_EQ(1, reader.readDword(value, decoded));
        EXPECT_EQ(100 + i, value);
        ASSERT_EQ(3u, decoded.entries.size());
        for (size_t p = 0; p < 3; ++p) {
            EXPECT_EQ(str(written[i].entries[p].first), str(decoded.entries[p].first));
            // Compares the reals after a trip through their spelling, so the name must hold enough
            // digits to give back the same number.
            EXPECT_TRUE(decoded.entries[p].second.sameAs(written[i].entries[p].second)) << i << " " << p;
        }
    }
    EXPECT_EQ(0, reader.readDword(value, decoded));
    reader.close();
}

TEST_F(settingsTest, ReadersSkipWhatDoesNotFitAndGoOn)
{
    testObject object({{"Valve", 1}, {"Channel", 2}, {"Label", 4}});
    // Its name fits the object's parameters, so the length of the data is the one thing that rules
    // it out.
    registryValue eightBytes;
    eightBytes.type = registryDword;
    eightBytes.data = std::string(8, '\1');
    eightBytes.name = "ON, 1, \"eight bytes\"";
    std::string longLabel(1000, 'x');
    // Fifteen values, of which three fit. Spaces around the commas are free, as in the row for 11,
    // but spelling and quotes are not. The row with an explicit length of 11 ends in a zero byte
    // after the closing quote: a reader that stopped at that byte would wrongly accept it.
    struct {
        registryValue value;
        bool good;
    } stored[] = {
        {registryValue::dword("ON, 1", 1), false},           // too few parameters
        {registryValue::dword("ON, 1, \"a\", 2", 1), false}, // too many
        {registryValue::dword("On, 1, \"a\"", 1), false},    // bistate spelled otherwise
        {registryValue::dword("ONX, 1, \"a\"", 1), false},
        {registryValue::dword("ON, -1, \"a\"", 1), false},      // not unsigned
        {registryValue::dword("ON, 1, a", 1), false},           // text without quotes
        {registryValue::dword("ON, 1, \"a\" x", 1), false},     // something after the last
        {registryValue::dword("ON, 1, \"a", 1), false},         // unterminated text
        {registryValue::string("ON, 1, \"text\"", "5"), false}, // another type
        {eightBytes, false},                                    // data too long
        {registryValue::dword(std::string("ON, 1, \"a\"\0x", 11), 1), false},
        {registryValue::dword("OFF , 2,\"first\"", 11), true},
        {registryValue::dword("ON, 3, \"" + longLabel + "\"", 12), true},
        {registryValue::dword("Value", 1), false},
        {registryValue::dword("OFF, 4, \"last\"", 13), true},
    };
    for (const auto& s : stored)
        storeRaw(object, s.value);

    gserialObjectDataKey reader(object);
    testValues decoded;
    decoded.integer("Untouched", 9);
    int32_t value = -1;
    std::vector<std::string> labels;
    std::vector<int32_t> values;
    // A value that does not fit is passed over inside the call, so 0 means the end of the key and
    // not a bad entry. Otherwise the loop would stop at the first row.
    while (reader.readDword(value, decoded) == 1) {
        values.push_back(value);
        // Index 2 is the label, the third parameter of the object; the entry put in beforehand
        // must be gone by then.
        labels.push_back(str(decoded.entries[2].second.text));
    }
    EXPECT_EQ((std::vector<int32_t>{11, 12, 13}), values);
    EXPECT_EQ((std::vector<std::string>{"first", longLabel, "last"}), labels);
    reader.close();
    EXPECT_EQ(0, reader.readDword(value, decoded));

    testObject nothingStored({{"Valve", 1}});
    testValues untouched;
    untouched.integer("Keep", 1);
    uint32_t u = 77;
    gserialObjectDataKey empty(nothingStored);
    empty.close();
    // When nothing is read, neither the number nor the parameters of the caller may change, as the
    // checks after it confirm.
    EXPECT_EQ(0, empty.readDword(u, untouched));
    EXPECT_EQ(77u, u);
    EXPECT_EQ(1u, untouched.entries.size());
}

TEST_F(settingsTest, ObjectsWithoutParametersKeepOneValue)
{
    testObject object({});
    // With no parameters both writes use the name \"Value\", so the second replaces the first and
    // 2 is what remains.
    ASSERT_TRUE(writeSerialObjectValue(1, object, testValues()));
    ASSERT_TRUE(writeSerialObjectValue(2, object, testValues()));
    EXPECT_EQ(std::vector<std::string>{"Value"}, storedNames(object));
    gserialObjectDataKey reader(object);
    testValues decoded;
    uint32_t v = 0;
    ASSERT_EQ(1, reader.readDword(v, decoded));
    EXPECT_EQ(2u, v);
    EXPECT_TRUE(decoded.entries.empty());
    EXPECT_EQ(0, reader.readDword(v, decoded));
}

TEST_F(settingsTest, DefaultValuesAreNotStored)
{
    testObject object({{"Channel", 2}});
    testValues one = testValues().integer("Channel", 1);
    ASSERT_TRUE(writeSerialObjectValueUnlessDefault(5, 0, object, one));
    EXPECT_EQ(1u, storedNames(object).size());
    // Equal numbers mean the default, so the value stored a moment ago is deleted and not merely
    // left unwritten. If it stayed, a reader would still find the old 5.
    ASSERT_TRUE(writeSerialObjectValueUnlessDefault(0, 0, object, one));
    EXPECT_TRUE(storedNames(object).empty());
    gserialObjectDataKey reader(object);
    testValues decoded;
    uint32_t v = 0;
    EXPECT_EQ(0, reader.readDword(v, decoded));

    // The object's parameter is not among the given ones and nothing is stored for it; having
    // nothing to delete still counts as success.
    EXPECT_TRUE(writeSerialObjectValueUnlessDefault(0, 0, testObject({{"Other", 2}}), one));
    ASSERT_TRUE(writeSerialObjectValue(3, object, one));
    EXPECT_TRUE(deleteSerialObjectValue(object, one));
    EXPECT_TRUE(storedNames(object).empty());
    EXPECT_TRUE(deleteSerialObjectValue(object, one)) << "deleting what is gone is no failure";
}

TEST_F(settingsTest, OlderNamesOfRealsStillReadAndAreReplaced)
{
    testObject object({{"Setpoint", 3}, {"Channel", 2}});
    // Written by "%g": six significant digits, and "1e+06" for a million.
    storeRaw(object, registryValue::dword("0.333333, 1", 1));
    // Two other spellings of the number that is written as \"1e+06\" today.
    storeRaw(object, registryValue::dword("1000000, 1", 2));
    storeRaw(object, registryValue::dword("1.0e6, 1", 3));

    gserialObjectDataKey reader(object);
    testValues decoded;
    uint32_t v = 0;
    ASSERT_EQ(1, reader.readDword(v, decoded));
    // An exact comparison is right here, as the same decimal text gives the same double in the
    // name and in the source.
    EXPECT_EQ(0.333333, decoded.entries[0].second.real);
    reader.close();

    // A million written now replaces both other spellings of it.
    ASSERT_TRUE(writeSerialObjectValue(9, object, testValues().real("Setpoint", 1e6).integer("Channel", 1)));
    // Old names are matched by the values they decode to, not by their spelling: both forms of a
    // million go and the new one takes their place, while 0.333333 is another number and stays.
    EXPECT_EQ((std::vector<std::string>{"0.333333, 1", "1e+06, 1"}), storedNames(object));
    ASSERT_TRUE(deleteSerialObjectValue(object, testValues().real("Setpoint", 1e6).integer("Channel", 1)));
    EXPECT_EQ(std::vector<std::string>{"0.333333, 1"}, storedNames(object));
}

TEST_F(settingsTest, ConditionListsRoundTrip)
{
    testObject object({{"Channel", 2}});
    testValues one = testValues().integer("Channel", 1);
    // The operators <, = and > are read as the codes -1, 0 and 1, each with the limit that follows
    // it.
    storeRaw(object, registryValue::string("1", "(<5)(=7.5)(>10)"));

    std::vector<double> limits(3, -1);
    std::vector<int8_t> codes(3, 9);
    testValues decoded;
    {
        gserialObjectDataKey reader(object);
        ASSERT_EQ(1, reader.readConditionList(limits, codes, decoded));
        EXPECT_EQ((std::vector<double>{5, 7.5, 10}), limits);
        EXPECT_EQ((std::vector<int8_t>{-1, 0, 1}), codes);
    }
    {
        // The sizes of the vectors say how many conditions are expected; three stored ones do not
        // fit two places, so the whole list is refused.
        std::vector<double> two(2, -1);
        std::vector<int8_t> twoCodes(2, 9);
        gserialObjectDataKey reader(object);
        EXPECT_EQ(0, reader.readConditionList(two, twoCodes, decoded));
        EXPECT_EQ((std::vector<double>{-1, -1}), two) << "the caller's data is unchanged";
        EXPECT_EQ((std::vector<int8_t>{9, 9}), twoCodes);
    }
    // In turn: a trailing space, a missing bracket, an unknown operator, a missing number, one
    // condition too few, and a lone bracket.
    for (const char* bad : {"(<5)(=7.5)(>10) ", "(<5)(=7.5)(>10", "(<5)(!7.5)(>10)", "(<5)(=)(>10)", "(<5)(=7.5)", "("}) {
        // Stored under the same name, so each bad list replaces the one before and is the only
        // value the new reader can meet.
        storeRaw(object, registryValue::string("1", bad));
        gserialObjectDataKey reader(object);
        std::vector<double> l(3, -1);
        std::vector<int8_t> c(3, 9);
        EXPECT_EQ(0, reader.readConditionList(l, c, decoded)) << bad;
        // Most of these lists begin with a valid (<5), so an unchanged first limit shows that
        // results are handed over only after the whole list has been read.
        EXPECT_EQ(-1, l[0]);
    }

    // One third has no finite decimal form, and the comparison below is exact, so the list must
    // spell limits with enough digits to restore them.
    std::vector<double> precise = {1.0 / 3, -0.1, 1e-300};
    std::vector<int8_t> ops = {1, -1, 0};
    ASSERT_TRUE(writeSerialObjectConditionList(precise, ops, object, one));
    registryClose();
    gserialObjectDataKey reader(object);
    std::vector<double> back(3);
    std::vector<int8_t> backCodes(3);
    ASSERT_EQ(1, reader.readConditionList(back, backCodes, decoded));
    EXPECT_EQ(precise, back);
    EXPECT_EQ(ops, backCodes);

    EXPECT_FALSE(writeSerialObjectConditionList({1.0}, {2}, object, one)) << "no operator for code 2";
    // Two limits with one code are refused, as each condition needs both.
    EXPECT_FALSE(writeSerialObjectConditionList({1.0, 2.0}, {0}, object, one));
}

TEST_F(settingsTest, BinaryValuesRoundTrip)
{
    testObject object({{"Label", 4}});
    // The length has to be given, because the first byte is zero and would end the text at once.
    gstr bytes(std::string("\0\1\2\xff", 4).c_str(), 4);
    testValues label = testValues().text("Label", "\x01weird\xE9");
    ASSERT_TRUE(writeSerialObjectBinary(bytes, object, label));
    storeRaw(object, registryValue::dword("\"dword\"", 1));
    registryClose();
    gserialObjectDataKey reader(object);
    testValues decoded;
    gstr back;
    ASSERT_EQ(1, reader.readBinary(back, decoded));
    EXPECT_EQ(str(bytes), str(back));
    EXPECT_EQ("\x01weird\xE9", str(decoded.entries[0].second.text));
    // The number stored beside it is of another type and is skipped, so there is no second binary
    // value.
    EXPECT_EQ(0, reader.readBinary(back, decoded));
}

TEST_F(settingsTest, NothingIsStoredWithoutAStation)
{
    // The station's file name is part of the key path, so without a station there is no place to
    // store under: writes report false and a reader finds nothing.
    gstationPath::set(gstr());
    testObject object({});
    EXPECT_FALSE(writeSerialObjectValue(1, object, testValues()));
    gserialObjectDataKey reader(object);
    testValues decoded;
    uint32_t v = 0;
    EXPECT_EQ(0, reader.readDword(v, decoded));
}
