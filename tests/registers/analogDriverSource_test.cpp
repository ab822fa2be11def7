/*
 * Runs an analog register whose values come from a driver's data object. The fixture defines the
 * objects, and start() builds the register, starts the data object and hands back the leaf through
 * which a test pushes values or flags. shown() then turns the register's state into a short string
 * to compare. A last table checks which source blocks are accepted or refused.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"
#include "driverRegisterTest.h"
#include "registerFixture.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "registers/ganalogDriverSource.h"
#include "registers/gregisterAnalogSupplement.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"

namespace {
using line = std::pair<int32_t, const char*>;

// A G2DRIVER DRV with an analog object LEVELS of two elements, a digital COUNT and a bistate
// ONOFF, run by device P1/D1.
class analogDriverSource : public driverRegisterTest {
protected:
    analogDriverSource()
    {
        object("LEVELS", "ANALOG", {{kwELEMENTS, "2"}});
        object("COUNT", "DIGITAL", {});
        object("ONOFF", "BISTATE", {});
    }

    // Register A following objectName, started; its leaf.
    g2serialObjectParameterValueTreeLeaf* start(const char* objectName, const char* scaling)
    {
        gregister* made = nullptr;
        // The scaling text is pasted in as whole lines, so it must be empty or end with a newline;
        // otherwise it would run into the DEVICE line.
        const std::string lines = std::string("LEVEL NONE\nSOURCE ANALOG\n") + scaling + "DEVICE P1, D1\nDRIVER DRV\nOBJECT " +
                                  objectName + "\nEND\nEND\nEND\n";
        EXPECT_EQ(setter::complete, define(analogRegisterType, "A", lines, &made));
        reg = made;
        source = dynamic_cast<ganalogDriverSource*>(reg->getAnalogSupplement()->source.get());
        enterDataObject(device(), gstr(objectName)).start();
        // The leaf is read after the data object has been started, and tests check it for null
        // before they use it.
        return source->deliveredLeaf;
    }
    std::string shown()
    {
        // The error flag comes first, because the register may be in error whatever values could
        // still be copied.
        if (reg->error)
            return "error";
        std::vector<double> values;
        std::vector<int8_t> statuses;
        reg->getAnalogSupplement()->copyValues(values, statuses);
        std::string out;
        for (size_t i = 0; i < values.size(); ++i) {
            char item[40];
            // Elements read as value/status with a space between them: values 4 and 8 with
            // statuses -1 and 0 give "4/-1 8/0". %g keeps six significant digits, so an item fits
            // in the buffer.
            std::snprintf(item, sizeof item, "%s%g/%d", i ? " " : "", values[i], statuses[i]);
            out += item;
        }
        return out;
    }

    // Both pointers are null until start() has run, so shown() must not be called before it.
    gregister* reg = nullptr;
    ganalogDriverSource* source = nullptr;
};

TEST_F(analogDriverSource, ValuesAreScaledAndARangeSwapsWithANegativeFactor)
{
    g2serialObjectParameterValueTreeLeaf* leaf = start("LEVELS", "FACTOR -2\nOFFSET 10\n");
    ASSERT_NE(nullptr, leaf);
    g2serialObject& levels = *driver->dataObjects.findElement(gstr("LEVELS"));
    garray<double> values;
    garray<int8_t> states;
    values.append(3.0);
    values.append(1.0);
    states.append(1);
    states.append(0);
    // Scaling multiplies, then adds: 3 * -2 + 10 = 4 and 1 * -2 + 10 = 8. The negative factor
    // reverses the order of values, so status 1 of the first element becomes -1, while 0 stays 0.
    levels.setValueArrays(*leaf->state, leaf->key, values, states);
    EXPECT_EQ("4/-1 8/0", shown()) << "over range is under range once scaled the other way";

    // An object in error gives 0 for each element, scaled.
    leaf->state->setFlag(g2serialObjectSourceData::noValue, true);
    // The flag was set directly on the state, so the source is told by hand. Both elements then
    // give 0 * -2 + 10 = 10, with status 0.
    source->valueChanged();
    EXPECT_EQ("10/0 10/0", shown());
    // Unlike the flag above, which still yields numbers, this report puts the register itself in
    // error.
    levels.reportNoValue(*leaf->state, leaf->key);
    EXPECT_EQ("error", shown()) << "a lost value";
    EXPECT_EQ(1, source->needsRefresh());
    EXPECT_EQ(-1, source->getElementCount());
}

TEST_F(analogDriverSource, AnIntegerObjectGivesOneElement)
{
    // No scaling lines are given, so 42 must come through unchanged.
    g2serialObjectParameterValueTreeLeaf* leaf = start("COUNT", "");
    ASSERT_NE(nullptr, leaf);
    driver->dataObjects.findElement(gstr("COUNT"))->setDigital(*leaf->state, leaf->key, 42);
    EXPECT_EQ("42/0", shown());
    leaf->state->setFlag(g2serialObjectSourceData::noValue, true);
    source->valueChanged();
    EXPECT_EQ("0/0", shown());
}

TEST_F(analogDriverSource, Keywords)
{
    // The refusals come at different points: a repeated or unreadable keyword is refused on its
    // own line, a missing or unsuitable object when a block is closed. 1e999 is well-formed but
    // exceeds the range of a double, so it counts as a bad value.
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"FACTOR twice", "SOURCE ANALOG\nFACTOR 2\nFACTOR 3\n", setter::givenTwice},
        {"an infinite FACTOR", "SOURCE ANALOG\nFACTOR 1e999\n", setter::badValue},
        {"a FACTOR that is no number", "SOURCE ANALOG\nFACTOR deux\n", setter::badValue},
        {"OFFSET twice", "SOURCE ANALOG\nOFFSET 2\nOFFSET 3\n", setter::givenTwice},
        {"no OBJECT", "SOURCE ANALOG\nDEVICE P1, D1\nDRIVER DRV\nEND\nEND\n", setter::incomplete},
        {"a bistate object", "SOURCE ANALOG\nDEVICE P1, D1\nDRIVER DRV\nOBJECT ONOFF\nEND\nEND\n", setter::incomplete},
        {"the count of the data", "SOURCE ANALOG\nDEVICE P1, D1\nDRIVER DRV\nOBJECT LEVELS\nEND\nEND\nEND\n", setter::complete},
        {"ELEMENTS beside the count of the data",
         "ELEMENTS 3\nSOURCE ANALOG\nDEVICE P1, D1\nDRIVER DRV\nOBJECT LEVELS\nEND\nEND\nEND\n", setter::incomplete},
    };
    int n = 0;
    for (const row& r : rows) {
        // Names run from K1 up, so no row meets a register defined by an earlier one.
        const std::string name = "K" + std::to_string(++n);
        EXPECT_EQ(r.answer, define(analogRegisterType, name.c_str(), std::string("LEVEL NONE\n") + r.lines)) << r.what;
    }
}
} // namespace
