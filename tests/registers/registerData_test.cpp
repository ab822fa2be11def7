/*
 * Checks the settings a register keeps in the machine hive, under a key made from the station's
 * file name and the register's name: texts, numbers, masks, limits, value lists and calibration
 * points. Values are written through the setters, or planted directly with store where a test
 * needs a type or text of its own, and then read back through the getters or in their raw stored
 * form. Closing the registry between a write and a read plays the part of a restart. The key
 * depends on the current station path, so that path has to be set before a setting is touched.
 */
#include <gtest/gtest.h>

#include "base/gstationPath.h"
#include "base/gstrBytes.h"
#include "platform/registry.h"
#include "registers/registerData.h"
#include "support/tempdir.h"

#include <cfloat>
#include <cstdlib>
#include <filesystem>

namespace {

class registerData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops a registry that an earlier test may have left open, so that the next access opens
        // the one in this test's environment.
        registryClose();
        gstationPath::set("/srv/stations/Nord.stn");
    }
    void TearDown() override
    {
        // An empty path means that no station is open. TearDown runs before env is destroyed, so
        // the registry is closed while its directory still exists.
        gstationPath::set(gstr());
        registryClose();
    }
    // Puts a value into the register's key as another program (or an older version) would.
    static void store(const char* registerName, const registryValue& v)
    {
        ASSERT_EQ(0, registrySetValue(registryHive::machine, bytesOf(registerDataKeyPath(registerName)), v));
    }
    static std::string storedText(const char* registerName, const char* valueName)
    {
        registryValue v;
        std::string text;
        if (registryQueryValue(registryHive::machine, bytesOf(registerDataKeyPath(registerName)), valueName, v) != 0 ||
            !v.asString(text))
            return "<missing>";
        return text;
    }
    static bool stored(const char* registerName, const char* valueName)
    {
        // True for a value of whatever type, where storedText insists on text.
        registryValue v;
        return registryQueryValue(registryHive::machine, bytesOf(registerDataKeyPath(registerName)), valueName, v) == 0;
    }
    isolatedEnvironment env;
};
}

TEST_F(registerData, KeyedByTheStationFileNameAndTheRegister)
{
    EXPECT_EQ("SOFTWARE\\MORVIK Communications Inc.\\M.O.R.V.I.K.\\Register Data\\Nord.stn\\Pump 1",
              bytesOf(registerDataKeyPath("Pump 1")));
    ASSERT_TRUE(setRegisterUnits("bar", "Pump 1"));
    gstationPath::set("/elsewhere/Nord.stn");
    gstr units;
    EXPECT_EQ(1, getRegisterUnits(units, "pump 1")) << "same file name, same settings; names ignore case";
    EXPECT_EQ("bar", bytesOf(units));
    // Another file name makes another key, so the units stored for Nord.stn are not found.
    gstationPath::set("/srv/stations/Sud.stn");
    EXPECT_EQ(0, getRegisterUnits(units, "Pump 1"));
}

TEST_F(registerData, TextsRoundTripAndMissingOnesLeaveTheCallersText)
{
    // Quotes, a backslash, non-ASCII characters and a control byte: the stored text must match
    // byte for byte, without escaping or trimming.
    gstr awkward("« Pompe \"A\" » \\ marche\x01");
    struct named {
        int (*get)(gstr&, const gstr&);
        bool (*set)(const gstr&, const gstr&);
        bool (*remove)(const gstr&);
        const char* valueName;
    } values[] = {
        {getRegisterName, setRegisterName, deleteRegisterName, "Name"},
        {getRegisterOnLogString, setRegisterOnLogString, deleteRegisterOnLogString, "OnLogString"},
        {getRegisterOffLogString, setRegisterOffLogString, deleteRegisterOffLogString, "OffLogString"},
        {getRegisterUnits, setRegisterUnits, deleteRegisterUnits, "Units"},
    };
    // Each row is checked before the set, after a reopen and after the delete. A getter that finds
    // nothing answers 0 and leaves out alone, which is why out is given its marker text again
    // before the last read.
    for (const auto& v : values) {
        SCOPED_TRACE(v.valueName);
        gstr out("caller's");
        EXPECT_EQ(0, v.get(out, "P1"));
        EXPECT_EQ("caller's", bytesOf(out));
        ASSERT_TRUE(v.set(awkward, "P1"));
        EXPECT_EQ(bytesOf(awkward), storedText("P1", v.valueName));
        registryClose();
        ASSERT_EQ(1, v.get(out, "P1"));
        EXPECT_EQ(bytesOf(awkward), bytesOf(out));
        ASSERT_TRUE(v.remove("P1"));
        out = "caller's";
        EXPECT_EQ(0, v.get(out, "P1"));
        EXPECT_EQ("caller's", bytesOf(out));
    }

    store("P1", registryValue::binary("Units", "kg"));
    gstr out("caller's");
    EXPECT_EQ(0, getRegisterUnits(out, "P1")) << "units stored as bytes are not found";
    // The last argument 1 reads a value stored as bytes; with 0, as further down, such a value is
    // not found.
    EXPECT_EQ(1, getRegisterDataString(out, "P1", "Units", 1));
    EXPECT_EQ("kg", bytesOf(out));
    ASSERT_TRUE(setRegisterDataString("", "P1", "Empty", 1));
    out = "caller's";
    EXPECT_EQ(1, getRegisterDataString(out, "P1", "Empty", 1)) << "an empty byte string is a stored value";
    EXPECT_EQ("", bytesOf(out));
    EXPECT_EQ(0, getRegisterDataString(out, "P1", "Empty", 0));
}

TEST_F(registerData, NumbersMasksDecimalsAndInversion)
{
    int32_t n = 42;
    // A number that is not stored leaves the caller's 42 in place.
    EXPECT_EQ(0, queryRegisterDataNumber(n, "P1", "ResponseTime"));
    EXPECT_EQ(42, n);
    // The sign must survive: the 32-bit pattern of -1500 is 4294965796 when taken as unsigned.
    ASSERT_TRUE(setRegisterDataNumber(-1500, "P1", "ResponseTime"));
    EXPECT_EQ(1, queryRegisterDataNumber(n, "P1", "ResponseTime"));
    EXPECT_EQ(-1500, n);
    // A text that looks like a number is not converted, so the query fails and the getter with a
    // default falls back to 7.
    store("P1", registryValue::string("Text", "12"));
    EXPECT_EQ(0, queryRegisterDataNumber(n, "P1", "Text"));
    EXPECT_EQ(7, getRegisterDataNumber("P1", "Text", 7));

    // "Masked" is stored only while it differs from the register's default.
    EXPECT_EQ(1, getRegisterMasked("P1", 1));
    // The arguments are the mask, then the default. 0 against a default of 1 is written; 1 against
    // 1 removes the value, and the getter returns the default it is given.
    ASSERT_TRUE(setRegisterMasked(0, 1, "P1"));
    EXPECT_TRUE(stored("P1", "Masked"));
    EXPECT_EQ(0, getRegisterMasked("P1", 1));
    ASSERT_TRUE(setRegisterMasked(1, 1, "P1"));
    EXPECT_FALSE(stored("P1", "Masked"));
    EXPECT_EQ(1, getRegisterMasked("P1", 1));

    // -1 says that no number of decimals is stored.
    EXPECT_EQ(-1, getRegisterDecimals("P1"));
    ASSERT_TRUE(setRegisterDecimals(3, "P1"));
    registryClose();
    EXPECT_EQ(3, getRegisterDecimals("P1"));
    ASSERT_TRUE(deleteRegisterDecimals("P1"));
    EXPECT_EQ(-1, getRegisterDecimals("P1"));

    ASSERT_TRUE(setRegisterInverted(1, "P1"));
    EXPECT_EQ(1, getRegisterInverted("P1"));
    // Setting 0 removes the value instead of storing a 0.
    ASSERT_TRUE(setRegisterInverted(0, "P1"));
    EXPECT_FALSE(stored("P1", "Inverted"));
}

TEST_F(registerData, DeletingFromNoKeyCreatesNothingButSetOrDefaultLeavesAKey)
{
    // Deleting below a key that does not exist counts as success and must not even create the
    // settings file. This has to be checked first, because the set further down creates the key
    // although its value equals the default and is not stored.
    EXPECT_TRUE(deleteRegisterDataValue("Ghost", "Masked"));
    EXPECT_FALSE(registryKeyExists(registryHive::machine, bytesOf(registerDataKeyPath("Ghost"))));
    EXPECT_FALSE(std::filesystem::exists(env.dir().file("config/settings.db")));
    ASSERT_TRUE(setRegisterDataNumberOrDefault(0, 0, "Ghost", "Masked"));
    EXPECT_TRUE(registryKeyExists(registryHive::machine, bytesOf(registerDataKeyPath("Ghost"))));
    EXPECT_FALSE(stored("Ghost", "Masked"));
}

TEST_F(registerData, LimitsReadBackTheirValue)
{
    struct {
        const char* text;
        int high;
        int found;
        double value;
    } reads[] = {
        {"<none>", 1, 1, DBL_MAX},
        {"<none>", 0, 1, -DBL_MAX},
        {" 12", 1, 1, 12},
        {"12 ", 1, 0, 0},
        {"", 1, 0, 0},
        {"abc", 0, 0, 0},
        {"<NONE>", 0, 0, 0},
        {"1e+06", 0, 1, 1e6},
        {"0.333333", 0, 1, 0.333333},
        {"0.333333333333333333333333333333333333333333333333333", 1, 0, 0}, // longer than 49
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.text);
        store("A1", registryValue::string(r.high ? "HighLimit" : "LowLimit", r.text));
        // -5 is a marker: a failed read must leave it untouched.
        double limit = -5;
        EXPECT_EQ(r.found, getRegisterLimit(r.high, limit, "A1"));
        EXPECT_EQ(r.found ? r.value : -5, limit);
    }
    // A limit is kept as text, so a number stored under its name is not read.
    store("A1", registryValue::dword("HighLimit", 12));
    double limit = -5;
    EXPECT_EQ(0, getRegisterLimit(1, limit, "A1"));

    struct {
        int high;
        double value;
        const char* text;
    } writes[] = {
        {1, DBL_MAX, "<none>"},
        {0, -DBL_MAX, "<none>"},
        {1, 75.5, "75.5"},
        {0, -DBL_MAX / 2, "-8.988465674311579e+307"},
        {1, 12.3456789, "12.3456789"},
        {0, 0.1 + 0.2, "0.30000000000000004"},
        {1, -DBL_MAX, "-1.7976931348623157e+308"},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.text);
        ASSERT_TRUE(setRegisterLimit(w.high, w.value, "A1"));
        EXPECT_EQ(w.text, storedText("A1", w.high ? "HighLimit" : "LowLimit"));
        registryClose();
        double back = 0;
        ASSERT_EQ(1, getRegisterLimit(w.high, back, "A1"));
        EXPECT_EQ(w.value, back) << "a limit keeps its value across restarts";
    }
    // Removing the high limit leaves the low one, still 0.1 + 0.2 from the loop.
    ASSERT_TRUE(deleteRegisterLimit(1, "A1"));
    EXPECT_EQ(0, getRegisterLimit(1, limit, "A1"));
    EXPECT_EQ(1, getRegisterLimit(0, limit, "A1"));
}

TEST_F(registerData, ValueListsKeepStatusAndValue)
{
    // One character before the number holds the status: "=" for 0, ">" for 1 and "<" for -1.
    std::vector<double> values = {12.5, 100, 0};
    std::vector<int8_t> statuses = {0, 1, -1};
    ASSERT_TRUE(setRegisterValueList(values, statuses, "A1", "Value"));
    EXPECT_EQ("(=12.5)(>100)(<0)", storedText("A1", "Value"));
    registryClose();
    // The arrays are sized by the caller and must match the length of the list. Their fill values,
    // -9 and 9, do not occur in the list, so a match shows that the elements were really read.
    std::vector<double> v(3, -9);
    std::vector<int8_t> s(3, 9);
    ASSERT_EQ(1, getRegisterValueList(v, s, "A1", "Value"));
    EXPECT_EQ(values, v);
    EXPECT_EQ(statuses, s);

    // Neither 1/3 nor -1e-300 has a short decimal form, so these would show a loss of digits or of
    // range.
    std::vector<double> precise = {1.0 / 3, -1e-300};
    std::vector<int8_t> normal = {0, 0};
    ASSERT_TRUE(setRegisterValueList(precise, normal, "A1", "Value"));
    std::vector<double> back(2);
    std::vector<int8_t> backStatus(2);
    ASSERT_EQ(1, getRegisterValueList(back, backStatus, "A1", "Value"));
    EXPECT_EQ(precise, back);

    // count is the size of the caller's arrays. A list of two fails for three and for one alike,
    // and an empty text fails even for arrays of size 0.
    struct {
        const char* text;
        size_t count;
    } bad[] = {{"(=1)(=2)", 3}, {"(=1)(=2)", 1}, {"(=1 )", 1}, {"(?1)", 1}, {"(=)", 1},
               {"(=1", 1},      {"=1)", 1},      {"", 0},      {"(=1)x", 1}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        store("A1", registryValue::string("Value", b.text));
        std::vector<double> out(b.count, -9);
        std::vector<int8_t> outStatus(b.count, 9);
        EXPECT_EQ(0, getRegisterValueList(out, outStatus, "A1", "Value"));
        EXPECT_EQ(std::vector<double>(b.count, -9), out) << "the caller's values are unchanged";
        EXPECT_EQ(std::vector<int8_t>(b.count, 9), outStatus);
    }
    // The list and the value array agree on two elements; the status array of three alone makes
    // the read fail.
    store("A1", registryValue::string("Value", "(=1)(=2)"));
    std::vector<double> two(2);
    std::vector<int8_t> twoStatus(3);
    EXPECT_EQ(0, getRegisterValueList(two, twoStatus, "A1", "Value")) << "arrays of two sizes";

    EXPECT_FALSE(setRegisterValueList({1.0}, {2}, "A1", "Value")) << "no character for status 2";
    EXPECT_FALSE(setRegisterValueList({1.0, 2.0}, {0}, "A1", "Value"));
    // Both refused writes left the text stored before them.
    EXPECT_EQ("(=1)(=2)", storedText("A1", "Value"));
}

TEST_F(registerData, CalibrationPointsRoundTrip)
{
    // The points are stored in the order given and sorted when loaded: 1/3 is saved as CalPoint2
    // and comes back second, between 0 and 10.
    gcalibrationPoints points = {{0, 0}, {10, 100.5}, {1.0 / 3, 2}};
    ASSERT_TRUE(saveRegisterCalibrationPoints(points, "A1"));
    EXPECT_EQ("(0; 0)", storedText("A1", "CalPoint0"));
    EXPECT_EQ("(10; 100.5)", storedText("A1", "CalPoint1"));
    registryClose();
    gcalibrationPoints back;
    ASSERT_EQ(1, loadRegisterCalibrationPoints(back, "A1", false));
    EXPECT_EQ((gcalibrationPoints{{0, 0}, {1.0 / 3, 2}, {10, 100.5}}), back) << "in ascending raw order";
    // With true as the last argument the points must suit a logarithmic scale, so the pair (0; 0)
    // makes the load fail, while (1; 2) below passes.
    EXPECT_EQ(0, loadRegisterCalibrationPoints(back, "A1", true)) << "a calibrated 0 has no logarithm";

    ASSERT_TRUE(saveRegisterCalibrationPoints({{1, 2}}, "A1"));
    EXPECT_FALSE(stored("A1", "CalPoint1")) << "points of the longer list are removed";
    EXPECT_FALSE(stored("A1", "CalPoint2"));
    ASSERT_EQ(1, loadRegisterCalibrationPoints(back, "A1", true));
    EXPECT_EQ((gcalibrationPoints{{1, 2}}), back);

    // An empty list is still a stored list: loading answers 1 with no points. After the delete
    // further down, loading answers 0.
    ASSERT_TRUE(saveRegisterCalibrationPoints({}, "A1"));
    ASSERT_EQ(1, loadRegisterCalibrationPoints(back, "A1", false));
    EXPECT_TRUE(back.empty());

    ASSERT_TRUE(saveRegisterCalibrationPoints({{1, 2}, {3, 4}}, "A1"));
    ASSERT_TRUE(deleteRegisterCalibrationPoints("A1"));
    EXPECT_FALSE(stored("A1", "nCalPoints"));
    EXPECT_FALSE(stored("A1", "CalPoint0"));
    EXPECT_FALSE(stored("A1", "CalPoint1"));
    EXPECT_EQ(0, loadRegisterCalibrationPoints(back, "A1", false));
    EXPECT_TRUE(deleteRegisterCalibrationPoints("Ghost"));
}

TEST_F(registerData, MalformedCalibrationPointsMakeTheWholeListUnreadable)
{
    // Extra spaces before a number are accepted, but the semicolon must directly follow the first
    // number and be followed by a space. "(5; 6)" is well formed and still fails, because
    // CalPoint0 already holds the raw value 5.
    struct {
        const char* point;
        int found;
    } cases[] = {
        {"( 1;  2)", 1}, {"(1;2)", 0}, {"(1 ; 2)", 0}, {"(1; 2 )", 0}, {"(1; 2)x", 0},
        {"(1; 2", 0},    {"1; 2)", 0}, {"(; 2)", 0},   {"(1; )", 0},   {"(5; 6)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        store("A1", registryValue::dword("nCalPoints", 2));
        store("A1", registryValue::string("CalPoint0", "(5; 1)"));
        store("A1", registryValue::string("CalPoint1", c.point));
        // The marker point must survive a failed load, so a list that breaks at its second point
        // may not hand over the first.
        gcalibrationPoints points = {{-1, -1}};
        EXPECT_EQ(c.found, loadRegisterCalibrationPoints(points, "A1", false));
        if (!c.found) {
            EXPECT_EQ((gcalibrationPoints{{-1, -1}}), points) << "the caller's points are unchanged";
        }
    }
    // The count says three, but the loop stored just CalPoint0 and CalPoint1.
    store("A1", registryValue::dword("nCalPoints", 3));
    gcalibrationPoints points;
    EXPECT_EQ(0, loadRegisterCalibrationPoints(points, "A1", false)) << "a point is missing";
    store("A1", registryValue::string("nCalPoints", "1"));
    EXPECT_EQ(0, loadRegisterCalibrationPoints(points, "A1", false)) << "the count is not a number";
}

TEST_F(registerData, WritesThatCannotBeStoredSaySo)
{
    // "plain" is an ordinary file, so no directory can be made below it and the writes have
    // nowhere to go.
    env.dir().write("plain", "x");
    setenv("MORVIK_CONFIG_DIR", env.dir().file("plain/config").c_str(), 1);
    EXPECT_FALSE(setRegisterName("Pompe", "P1"));
    EXPECT_FALSE(setRegisterMasked(1, 0, "P1"));
    EXPECT_FALSE(setRegisterLimit(1, 5, "P1"));
    EXPECT_FALSE(setRegisterValueList({1.0}, {0}, "P1", "Value"));
    EXPECT_FALSE(saveRegisterCalibrationPoints({{1, 2}}, "P1"));

    // The directory is usable again, so the failures that follow come from the empty station path.
    setenv("MORVIK_CONFIG_DIR", env.dir().file("config").c_str(), 1);
    gstationPath::set(gstr());
    EXPECT_FALSE(setRegisterName("Pompe", "P1")) << "no station, no key";
    EXPECT_FALSE(setRegisterName("Pompe", "line\nbreak"));
}

namespace {
// Raised by the hook for the step "committed"; other steps of a write are not counted. It outlives
// a test, so it is set to 0 before use.
int hiveWrites = 0;
void countWrites(const char* step)
{
    if (std::string(step) == "committed")
        ++hiveWrites;
}
}

TEST_F(registerData, MaskAlreadyStoredIsNotWrittenAgain)
{
    // Stored before the hook is installed, so that this first write is not counted.
    ASSERT_TRUE(setRegisterMasked(1, 0, "P1"));
    hiveWrites = 0;
    setRegistryWriteStepHook(countWrites);
    EXPECT_TRUE(setRegisterMasked(1, 0, "P1"));
    EXPECT_EQ(0, hiveWrites) << "a station restores its masks at every open";
    // 0 equals the default, so the stored value is removed, and that takes one commit.
    EXPECT_TRUE(setRegisterMasked(0, 0, "P1"));
    EXPECT_EQ(1, hiveWrites);
    // The hook is process-wide and must not stay behind for later tests.
    setRegistryWriteStepHook(nullptr);
    EXPECT_EQ(0, getRegisterMasked("P1", 0));
    EXPECT_FALSE(stored("P1", "Masked"));
}
