/*
 * Checks how values of objects with a PARAMETER source are kept in the registry across station
 * runs. A station is built from keyword lines and its objects are started, which subscribes their
 * watchers; startParameterProcessors then walks them, loading stored values or imposing DEFAULT.
 * After that walk, a setter call on an object changes the instance and, for a persistent object,
 * the registry with it. A restart is played by destroying one station and building another over
 * the same store. The store and the record of failures outlast a station, so the fixture resets
 * them for each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "stationobjects/g2serialObject.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/gparameterProcessor.h"
#include "drivers/gstoredValueWatcher.h"
#include "platform/registry.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/gdriver.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/unprivileged.h"

namespace {
using line = std::pair<int32_t, const char*>;
using strings = std::vector<std::string>;

// One run of a station: a G2DRIVER DRV of the objects given, run by device D1; its entries
// start (subscribing their watchers) before the start walk, as when a station opens.
class station {
public:
    // Each object's lines must be accepted one by one; the last END closes the driver, and only
    // then does the parser answer complete.
    explicit station(std::initializer_list<std::vector<line>> objects)
    {
        driver.name = gstr("DRV");
        device.name = gstr("D1");
        device.driver = &driver;
        for (const std::vector<line>& object : objects)
            for (const line& l : object)
                EXPECT_EQ(setter::accepted, driver.parseAttribute(l.first, gstr(l.second))) << l.second;
        EXPECT_EQ(setter::complete, driver.parseAttribute(kwEND, gstr("")));
    }
    // The count is global: it is set back to zero so that the next station does not inherit
    // references this one left open.
    ~station() { undefinedReferenceCount = 0; }

    g2deviceDataObject& start(const char* name)
    {
        g2deviceDataObject& entry = enterDataObject(device, gstr(name));
        entry.start();
        return entry;
    }
    g2serialObject& object(const char* name) { return *driver.dataObjects.findElement(gstr(name)); }

    gdriver driver;
    g2device device;
};

// Lines after SOURCE fall inside its block, which the first END closes, so PARAMETER and ELEMENTS
// must be listed before it.
std::vector<line> object(const char* nameAndType, std::initializer_list<line> lines)
{
    std::vector<line> all{{kwOBJECT, nameAndType}};
    all.insert(all.end(), lines.begin(), lines.end());
    all.push_back({kwEND, ""}); // the SOURCE's
    all.push_back({kwEND, ""}); // the object's
    return all;
}

// Builds the values that pick the instance CH = ch, for leafFor, which makes a missing instance,
// and for findLeaf, which returns null for one.
g2driverParameterValueHashtable channel(uint32_t ch)
{
    g2driverParameterValueHashtable values;
    gtypedValue v(gtypedValue::digital);
    v.name = "CH";
    v.integer = ch;
    values.setValue(v);
    return values;
}

std::string text(const gstr& s) { return std::string(s.c_str(), static_cast<size_t>(s.length)); }

class storedValues : public ::testing::Test {
protected:
    storedValues()
    {
        registryClose(); // the store of the folder made for this test, not of one before
        gstationPath::set(gstr((env.dir().path() + "/pompe.stn").c_str()));
    }
    ~storedValues() override
    {
        // This runs while env still exists, since members go after the destructor's body: the
        // store is closed before its environment goes.
        gstationPath::set(gstr());
        forgetStoredValueFailures();
        registryClose();
    }

    // The value names kept for an object of device D1 (the device is on no port: its driver
    // names it).
    static strings storedNames(const char* objectName)
    {
        const std::string path =
            text(gregistryKey::programKey) + "\\Serial Object Data\\pompe.stn\\DRV\\D1\\" + objectName + "\\Values";
        registryKeyContents contents;
        strings names;
        // A key that cannot be read gives an empty list, so an empty result covers both a key
        // without values and a key that was not made.
        if (registryReadKey(registryHive::machine, path, contents) == 0)
            for (const registryValue& v : contents.values)
                names.push_back(v.name);
        return names;
    }
    // Writes under the path that storedNames reads, past the watchers, to plant values as if an
    // earlier run had left them.
    static void storeRaw(const char* objectName, const registryValue& v)
    {
        const std::string path =
            text(gregistryKey::programKey) + "\\Serial Object Data\\pompe.stn\\DRV\\D1\\" + objectName + "\\Values";
        ASSERT_EQ(0, registrySetValue(registryHive::machine, path, v));
    }

    isolatedEnvironment env;
    testJournal journal;
};

// With one parameter the value name is its value alone: CH 1 is stored under "1".
const std::vector<line> persistentLevel =
    object("LEVEL, DIGITAL", {{kwPARAMETER, "CH, DIGITAL 0"}, {kwSOURCE, "PARAMETER"}, {kwDEFAULT, "3"}, {kwPERSISTENT, "YES"}});
} // namespace

TEST_F(storedValues, APersistentValueOutlivesARestartAndTheDefaultDeletesIt)
{
    {
        station first({persistentLevel});
        g2deviceDataObject& level = first.start("LEVEL");
        // leafFor makes the CH 1 instance ahead of the walk, so the walk has an instance besides
        // the default CH 0 to give 3 to.
        g2serialObjectParameterValueTreeLeaf& one = level.leafFor(channel(1));
        EXPECT_TRUE(storedNames("LEVEL").empty()) << "nothing before the start";
        startParameterProcessors();
        EXPECT_EQ(3u, one.digital) << "DEFAULT for every instance";
        EXPECT_TRUE(storedNames("LEVEL").empty()) << "DEFAULT itself is not stored";
        // What a script's statement does: the object's setter for the instance.
        first.object("LEVEL").setDigital(*one.state, one.key, 7);
        EXPECT_EQ((strings{"1"}), storedNames("LEVEL"));
        startParameterProcessors();
        EXPECT_EQ(7u, one.digital) << "the walk runs once per station start";
    }
    EXPECT_EQ(nullptr, storedValueWatchers()) << "the watchers go with the model";
    {
        station second({persistentLevel});
        g2deviceDataObject& level = second.start("LEVEL");
        startParameterProcessors();
        // No leafFor came before this: findLeaf creates nothing, so a leaf for CH 1 can only come
        // from the stored "1".
        g2serialObjectParameterValueTreeLeaf* one = level.findLeaf(channel(1));
        ASSERT_NE(nullptr, one) << "the stored instance is made at the start";
        EXPECT_EQ(7u, one->digital);
        EXPECT_EQ(3u, level.findLeaf(channel(0))->digital) << "an instance without a stored value takes DEFAULT";
        second.object("LEVEL").setDigital(*one->state, one->key, 3);
        EXPECT_TRUE(storedNames("LEVEL").empty()) << "a value equal to DEFAULT deletes the stored one";
    }
    {
        station third({persistentLevel});
        g2deviceDataObject& level = third.start("LEVEL");
        startParameterProcessors();
        EXPECT_EQ(nullptr, level.findLeaf(channel(1)));
        // findLeaf above returned null because the stored 7 was deleted; leafFor makes the
        // instance, which takes 3 without another walk.
        EXPECT_EQ(3u, level.leafFor(channel(1)).digital) << "an instance made later takes DEFAULT as it comes";
    }
}

TEST_F(storedValues, WithoutPersistentNothingIsKeptButDefaultIsImposed)
{
    const std::vector<line> plain =
        object("LEVEL, DIGITAL", {{kwPARAMETER, "CH, DIGITAL 0"}, {kwSOURCE, "PARAMETER"}, {kwDEFAULT, "3"}});
    // Planted so that both directions show: without PERSISTENT the 9 must not be loaded, and must
    // not be deleted either.
    storeRaw("LEVEL", registryValue::dword("1", 9));
    {
        station first({plain});
        g2deviceDataObject& level = first.start("LEVEL");
        startParameterProcessors();
        EXPECT_EQ(nullptr, level.findLeaf(channel(1))) << "nothing loaded";
        g2serialObjectParameterValueTreeLeaf& zero = *level.findLeaf(channel(0));
        EXPECT_EQ(3u, zero.digital);
        first.object("LEVEL").setDigital(*zero.state, zero.key, 8);
        EXPECT_EQ((strings{"1"}), storedNames("LEVEL")) << "nothing stored";
    }
    {
        station free({object("FREE, DIGITAL", {{kwSOURCE, "PARAMETER"}})});
        free.start("FREE");
        EXPECT_FALSE(hasParameterProcessors()) << "neither PERSISTENT nor DEFAULT: no watcher";
    }
}

TEST_F(storedValues, EachCombinationIsKeptUnderItsOwnName)
{
    const std::vector<line> modes = object("MODE, STRING", {{kwPARAMETER, "CH, DIGITAL 0"},
                                                            {kwPARAMETER, "NAME, STRING \"a\""},
                                                            {kwPARAMETER, "ON, BISTATE OFF"},
                                                            {kwSOURCE, "PARAMETER"},
                                                            {kwPERSISTENT, "YES"}});
    // Gives a key of all three parameters in the order of their declaration; the bistate is held
    // as an integer, 1 for ON and 0 for OFF.
    auto combination = [](uint32_t ch, const char* name, uint32_t on) {
        g2driverParameterValueHashtable values = channel(ch);
        gtypedValue n(gtypedValue::string);
        n.name = "NAME";
        n.text = gstr(name);
        values.setValue(n);
        gtypedValue b(gtypedValue::bistate);
        b.name = "ON";
        b.integer = on;
        values.setValue(b);
        return values;
    };
    {
        station first({modes});
        g2deviceDataObject& mode = first.start("MODE");
        startParameterProcessors();
        g2serialObject& o = first.object("MODE");
        g2serialObjectParameterValueTreeLeaf& a = mode.leafFor(combination(1, "x, y", 1));
        g2serialObjectParameterValueTreeLeaf& b = mode.leafFor(combination(2, "z", 0));
        o.setString(*a.state, a.key, gstr("auto"));
        o.setString(*b.state, b.key, gstr(""));
        // The name joins the parameter values in order with commas. Strings are quoted, so the
        // comma inside "x, y" is not taken for a separator when the name is read back into an
        // instance.
        EXPECT_EQ((strings{"1, \"x, y\", ON", "2, \"z\", OFF"}), storedNames("MODE"));
    }
    station second({modes});
    g2deviceDataObject& mode = second.start("MODE");
    startParameterProcessors();
    ASSERT_NE(nullptr, mode.findLeaf(combination(1, "x, y", 1)));
    EXPECT_EQ("auto", text(mode.findLeaf(combination(1, "x, y", 1))->getString()));
    ASSERT_NE(nullptr, mode.findLeaf(combination(2, "z", 0)));
    EXPECT_EQ("", text(mode.findLeaf(combination(2, "z", 0))->getString()));
    EXPECT_TRUE(mode.findLeaf(combination(2, "z", 0))->isUsable()) << "an empty text is a value";
}

TEST_F(storedValues, AnalogArraysKeepTheirElementsAndStatesAndBistatesTheirState)
{
    const std::vector<line> levels =
        object("LEVELS, ANALOG", {{kwELEMENTS, "2"}, {kwSOURCE, "PARAMETER"}, {kwDEFAULT, "0.5"}, {kwPERSISTENT, "YES"}});
    const std::vector<line> pump = object("PUMP, BISTATE", {{kwSOURCE, "PARAMETER"}, {kwDEFAULT, "ON"}, {kwPERSISTENT, "YES"}});
    {
        station first({levels, pump});
        g2deviceDataObject& l = first.start("LEVELS");
        g2deviceDataObject& p = first.start("PUMP");
        startParameterProcessors();
        // Neither object has parameters, so each has one instance, found with a table in which
        // nothing was set and stored as "Value".
        g2serialObjectParameterValueTreeLeaf& leaf = *l.findLeaf(g2driverParameterValueHashtable(5));
        garray<double> values;
        garray<int8_t> states;
        // The two states differ from each other and the values differ from DEFAULT 0.5, so a lost
        // or exchanged element would show after the restart.
        values.append(1.25);
        values.append(-2.0);
        states.append(1);
        states.append(-1);
        first.object("LEVELS").setValueArrays(*leaf.state, leaf.key, values, states);
        g2serialObjectParameterValueTreeLeaf& on = *p.findLeaf(g2driverParameterValueHashtable(5));
        EXPECT_TRUE(on.isOn());
        first.object("PUMP").setBistate(*on.state, on.key, 0);
        EXPECT_EQ((strings{"Value"}), storedNames("LEVELS"));
        EXPECT_EQ((strings{"Value"}), storedNames("PUMP"));
    }
    station second({levels, pump});
    g2deviceDataObject& l = second.start("LEVELS");
    g2deviceDataObject& p = second.start("PUMP");
    startParameterProcessors();
    const g2serialObjectParameterValueTreeLeaf& leaf = *l.findLeaf(g2driverParameterValueHashtable(5));
    ASSERT_EQ(2, leaf.analogValues.count);
    EXPECT_EQ(1.25, leaf.analogValues[0]);
    EXPECT_EQ(-2.0, leaf.analogValues[1]);
    EXPECT_EQ(1, leaf.analogStates[0]);
    EXPECT_EQ(-1, leaf.analogStates[1]);
    EXPECT_FALSE(p.findLeaf(g2driverParameterValueHashtable(5))->isOn()) << "the stored OFF, not DEFAULT ON";
}

TEST_F(storedValues, ValuesThatDoNotFitAreSkippedAndTheRestLoaded)
{
    storeRaw("LEVEL", registryValue::dword("deux", 5));    // not a parameter value
    storeRaw("LEVEL", registryValue::dword("1, 2", 5));    // two values for one parameter
    storeRaw("LEVEL", registryValue::string("2", "cinq")); // of another type
    storeRaw("LEVEL", registryValue::dword("4", 44));
    station first({persistentLevel});
    g2deviceDataObject& level = first.start("LEVEL");
    startParameterProcessors();
    // A skipped value leaves no instance behind, not even one holding DEFAULT.
    EXPECT_EQ(nullptr, level.findLeaf(channel(2)));
    ASSERT_NE(nullptr, level.findLeaf(channel(4)));
    EXPECT_EQ(44u, level.findLeaf(channel(4))->digital);
    EXPECT_EQ(2, level.leafCount()) << "CH 0 and CH 4";
}

TEST_F(storedValues, AValueThatCannotBeStoredIsJournaledOncePerStationSessionAndStaysInForce)
{
    station first({persistentLevel});
    g2deviceDataObject& level = first.start("LEVEL");
    startParameterProcessors();
    g2serialObjectParameterValueTreeLeaf& zero = *level.findLeaf(channel(0));
    g2serialObject& o = first.object("LEVEL");
    o.setDigital(*zero.state, zero.key, 5); // stored while the folder can be written: the delete below must fail
    ASSERT_EQ((strings{"0"}), storedNames("LEVEL"));
    // The store is closed so that the next write has to open it again, under the modes set below.
    registryClose();

    const std::string config = env.dir().file("config");
    for (const auto& e : std::filesystem::directory_iterator(config))
        chmod(e.path().c_str(), 0644);
    chmod(env.dir().path().c_str(), 0755);
    // 0555 lets the folder be listed and entered, but no file in it be created, renamed or
    // removed. Root would pass these modes, hence the call below as an unprivileged user.
    chmod(config.c_str(), 0555);
    EXPECT_TRUE(runAsUnprivileged(
        [&] {
            const size_t before = journal.lines().size();
            o.setDigital(*zero.state, zero.key, 6);
            EXPECT_EQ(6u, zero.digital) << "in force all the same";
            ASSERT_EQ(before + 1, journal.lines().size()) << "the refused write is journaled";
            EXPECT_NE(std::string::npos, journal.lines().back().find("«\u00a00\u00a0» de LEVEL")) << journal.lines().back();
            // DEFAULT is 3, so this asks for a delete of "0". It is refused like the write of 6,
            // but the session has already been told.
            o.setDigital(*zero.state, zero.key, 3); // a refused delete
            EXPECT_EQ(3u, zero.digital);
            EXPECT_EQ(before + 1, journal.lines().size()) << "once per station session";
            forgetStoredValueFailures(); // the station's model is destroyed
            o.setDigital(*zero.state, zero.key, 4);
            EXPECT_EQ(before + 2, journal.lines().size()) << "the next session is told again";
        },
        {journal.folder().path()}));
    // Write access comes back first; the store is then closed, so that the final read is made from
    // a newly opened one.
    chmod(config.c_str(), 0700);
    registryClose();
    EXPECT_EQ((strings{"0"}), storedNames("LEVEL")) << "nothing was changed behind the refusal";
}

TEST_F(storedValues, AWatcherOfAStationThatNeverStartedLeavesNothingBehind)
{
    {
        station never({persistentLevel});
        g2deviceDataObject& level = never.start("LEVEL");
        ASSERT_NE(nullptr, storedValueWatchers());
        g2serialObjectParameterValueTreeLeaf& zero = *level.findLeaf(channel(0));
        // 9 differs from DEFAULT, so after the walk it would have been stored; before it, the
        // change stays in memory alone.
        never.object("LEVEL").setDigital(*zero.state, zero.key, 9); // before the start: not a run-time change
    }
    EXPECT_EQ(nullptr, storedValueWatchers());
    EXPECT_FALSE(hasParameterProcessors());
    EXPECT_TRUE(storedNames("LEVEL").empty());
}
