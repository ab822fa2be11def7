/*
 * Exercises digital registers that follow a data object of a driver, through SOURCE DIGITAL, G2D
 * THRESHOLDS and G2D BIT COLLECTION. A register is defined first, then the device's entry of its
 * object is started, after which the register's source holds the leaf that identifies the value.
 * Values set on the data object with that leaf's state and key travel to the source, which turns
 * them into the register's number. Lost and masked values are produced by setting flags on the
 * leaf's state and then notifying the source, either directly or through the data object.
 */
#include <gtest/gtest.h>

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
#include "registers/g2bitCollectionSource.h"
#include "registers/g2thresholdsSource.h"
#include "registers/gdigitalDriverSource.h"
#include "registers/gregisterDigitalSupplement.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"
#include "support/streamBytes.h"

namespace {
using line = std::pair<int32_t, const char*>;
using strings = std::vector<std::string>;

// A G2DRIVER DRV with an analog object LEVELS of four elements, a digital MODE with value names
// and a bistate ONOFF, run by device P1/D1.
class digitalDriverSources : public driverRegisterTest {
protected:
    // MODE names 0 and 1 only, which leaves 2 as a value without a name for the tests to use.
    digitalDriverSources()
    {
        object("LEVELS", "ANALOG", {{kwELEMENTS, "4"}});
        object("MODE", "DIGITAL", {{kwVALUE_NAME, "0, Arrêt"}, {kwVALUE_NAME, "1, Marche"}});
        object("ONOFF", "BISTATE", {});
    }
    // The name has to be one declared with object(), since the lookup result is dereferenced at
    // once.
    g2serialObject& dataObject(const char* name) { return *driver->dataObjects.findElement(gstr(name)); }

    // A register following objectName through the source's lines.
    gregister* follower(const char* name, const char* objectName, const std::string& sourceLines,
                        const std::string& ownLines = "LEVEL NONE\n")
    {
        // Stays null if the definition fails, and reg with it, so callers that go on need the
        // definition to have been complete. The lines end in three ENDs, one more than a source
        // without DEVICE and DRIVER takes: after the innermost block come the source and the
        // register.
        gregister* made = nullptr;
        const std::string lines =
            ownLines + sourceLines + "DEVICE P1, D1\nDRIVER DRV\nOBJECT " + objectName + "\nEND\nEND\nEND\n";
        EXPECT_EQ(setter::complete, define(digitalRegisterType, name, lines, &made));
        // reg moves to the newest register, so value() and startObject speak of the last one
        // defined.
        reg = made;
        return made;
    }
    // Starts the device's entry of the object (once per object): the leaf of the last follower.
    g2serialObjectParameterValueTreeLeaf* startObject(const char* objectName)
    {
        // The leaf is read from the source after the start, so a register following the object
        // must have been defined before. A source that is no gdeviceObjectBinding gives null,
        // which the callers check with ASSERT_NE.
        enterDataObject(device(), gstr(objectName)).start();
        auto* binding = dynamic_cast<gdeviceObjectBinding*>(reg->getDigitalSupplement()->source.get());
        return binding ? binding->deliveredLeaf : nullptr;
    }
    g2serialObjectParameterValueTreeLeaf* start(const char* name, const char* objectName, const std::string& sourceLines,
                                                const std::string& ownLines = "LEVEL NONE\n")
    {
        follower(name, objectName, sourceLines, ownLines);
        return startObject(objectName);
    }
    uint32_t value() const { return reg->getDigitalSupplement()->value; }
    // Every value gets a state of 0, so both arrays have the length of the list. The list may be
    // shorter than the four elements of LEVELS, or empty.
    void setLevels(g2serialObjectParameterValueTreeLeaf& leaf, std::initializer_list<double> list)
    {
        garray<double> values;
        garray<int8_t> states;
        for (double v : list) {
            values.append(v);
            states.append(0);
        }
        dataObject("LEVELS").setValueArrays(*leaf.state, leaf.key, values, states);
    }

    gregister* reg = nullptr;
};

// Thresholds that give each element's own integer back, so that the value shows which was chosen.
const char* const identitySteps = "BOTTOM 100\nTHRESHOLD 1, 1\nTHRESHOLD 2, 2\nTHRESHOLD 3, 3\nTHRESHOLD 5, 5\nTHRESHOLD 9, 9\n";
} // namespace

TEST_F(digitalDriverSources, DigitalFollowsTheObject)
{
    g2serialObjectParameterValueTreeLeaf* leaf = start("D", "MODE", "SOURCE DIGITAL\n");
    ASSERT_NE(nullptr, leaf);
    dataObject("MODE").setDigital(*leaf->state, leaf->key, 1);
    EXPECT_EQ(1u, value());
    // The flag is set on the node behind the data object's back, so the source has to be told by a
    // direct call to read it again. The node still holds 1, which makes the 0 below the work of
    // the flag.
    leaf->state->setFlag(g2serialObjectSourceData::noValue, true);
    dynamic_cast<gdigitalDriverSource&>(*reg->getDigitalSupplement()->source).valueChanged();
    EXPECT_EQ(0u, value()) << "a value that is not valid counts as 0";
    // The report puts the register in error because noValue is still set from above; with the flag
    // clear it would change nothing.
    dataObject("MODE").reportNoValue(*leaf->state, leaf->key);
    EXPECT_EQ(1, reg->error) << "a lost value";
    dataObject("MODE").autoMaskChanged(*leaf->state, leaf->key);
    EXPECT_EQ(1, reg->getDigitalSupplement()->sourceNeedsRefresh());
}

TEST_F(digitalDriverSources, TheObjectsValueNamesServeARegisterWithoutItsOwn)
{
    // P names only the value 1. It is defined before D so that reg, and the leaf returned by
    // start, belong to D.
    gregister* own = follower("P", "MODE", "SOURCE DIGITAL\n", "LEVEL NONE\nVALUE_NAME 1, \"En marche\"\n");
    g2serialObjectParameterValueTreeLeaf* leaf =
        start("D", "MODE", "SOURCE DIGITAL\n", "LEVEL NONE\nVALUE_LOG_INFO\nVALUES ALL\nUSE_VALUE_NAMES YES\nEND\n");
    ASSERT_NE(nullptr, leaf);
    gregisterDigitalSupplement& d = *reg->getDigitalSupplement();
    dataObject("MODE").setDigital(*leaf->state, leaf->key, 1);
    dataObject("MODE").setDigital(*leaf->state, leaf->key, 2);
    // The object has no name for 2, so the log falls back to the number.
    EXPECT_EQ((strings{"0 Marche", "0 2"}), journalLines()) << "the value log names what the object names";
    EXPECT_STREQ("Arrêt", d.getValueName(0).c_str()) << "what the indicators show";
    // 9 is neither of the named values, so the 1 expected below must have been written by the
    // search.
    uint32_t found = 9;
    EXPECT_EQ(1, d.findValueByName(gstr("Marche"), found));
    EXPECT_EQ(1u, found);

    gmemoryStream out;
    d.writeImage(out);
    std::vector<uint8_t> image = bytesOf(out);
    // M has no source and no names of its own, so a name it gives after readImage can only have
    // come from the image.
    gregisterDigitalSupplement& mirror =
        *[&] {
            gregister* m = nullptr;
            define(digitalRegisterType, "M", "LEVEL NONE\nEND\n", &m);
            return m;
        }()
             ->getDigitalSupplement();
    gmemoryStream in;
    // readImage is given the image without its first byte, which writeImage puts out in front of
    // what readImage takes.
    in.setBytes(image.data() + 1, image.size() - 1);
    mirror.readImage(in);
    EXPECT_STREQ("Marche", mirror.getValueName(1).c_str()) << "the station image carries the object's names";

    ASSERT_NE(nullptr, own);
    EXPECT_STREQ("En marche", own->getDigitalSupplement()->getValueName(1).c_str()) << "the register's own names win";
    // The two sets of names are not mixed: the object calls 0 "Arrêt", but a register with names
    // of its own leaves 0 unnamed.
    EXPECT_TRUE(own->getDigitalSupplement()->getValueName(0).isNull());
}

// Every row has its own register, and all of them follow the same object with the same steps,
// differing in the VALUE line alone. With identitySteps a chosen 2 gives 2, and 0.5, below the
// first step of 1, gives BOTTOM. An empty list has nothing to choose from and gives BOTTOM too.
TEST_F(digitalDriverSources, ThresholdsChooseAnElement)
{
    // In 5, 2, 2, 9 the last element is also the largest, so VALUE and MAXIMUM agree there. The
    // row 9, 2, 2, 5 tells last from largest with its 5.
    struct row {
        const char* what;
        const char* choice;
        std::initializer_list<double> elements;
        uint32_t expected;
    } rows[] = {
        {"minimum of 3, 1, 1", "VALUE MINIMUM\n", {3, 1, 1}, 1},
        {"minimum of 5, 2, 2, 9", "VALUE MINIMUM\n", {5, 2, 2, 9}, 2},
        {"maximum of 5, 2, 2, 9", "VALUE MAXIMUM\n", {5, 2, 2, 9}, 9},
        {"value of 5, 2, 2, 9", "VALUE VALUE\n", {5, 2, 2, 9}, 9},
        {"without VALUE the last", "", {9, 2, 2, 5}, 5},
        {"below every step", "", {1, 1, 1, 0.5}, 100},
        {"no element at all", "VALUE MINIMUM\n", {}, 100},
    };
    std::vector<gregister*> registers;
    for (const row& r : rows)
        registers.push_back(follower(("T" + std::to_string(registers.size())).c_str(), "LEVELS",
                                     std::string("SOURCE G2D THRESHOLDS\n") + r.choice + identitySteps));
    // One start and one leaf serve all the registers, because the leaf belongs to the object's
    // entry and not to a single follower.
    g2serialObjectParameterValueTreeLeaf* leaf = startObject("LEVELS");
    ASSERT_NE(nullptr, leaf);
    // The values of a row reach every register, but only the one defined with that row's choice is
    // checked.
    for (size_t i = 0; i < registers.size(); ++i) {
        // Moves the registers off what the previous row left. 7 lies between the steps 5 and 9, so
        // it gives 5 whatever the choice.
        setLevels(*leaf, {7, 7, 7, 7});
        setLevels(*leaf, rows[i].elements);
        EXPECT_EQ(rows[i].expected, registers[i]->getDigitalSupplement()->value.load()) << rows[i].what;
    }
}

TEST_F(digitalDriverSources, ThresholdsOverAnUnusableOrDigitalValue)
{
    // The maximum of 5, 2, 2, 9 is 9, which reaches the step at 4 and gives 2. The step at 0 is
    // there so that the number 0 gives 1, distinct from BOTTOM 7 for a number below every step.
    g2serialObjectParameterValueTreeLeaf* leaf =
        start("A", "LEVELS", std::string("SOURCE G2D THRESHOLDS\nVALUE MAXIMUM\nBOTTOM 7\nTHRESHOLD 0, 1\nTHRESHOLD 4, 2\n"));
    ASSERT_NE(nullptr, leaf);
    setLevels(*leaf, {5, 2, 2, 9});
    EXPECT_EQ(2u, value());
    auto& source = dynamic_cast<g2thresholdsSource&>(*reg->getDigitalSupplement()->source);
    leaf->state->setFlag(g2serialObjectSourceData::noValue, true);
    source.valueChanged();
    EXPECT_EQ(1u, value()) << "an invalid node gives the number 0";
    leaf->state->setFlag(g2serialObjectSourceData::noValue, false);
    // noValue was cleared first, so the mask acts alone. If it were ignored, the 9 still held
    // would give 2 again.
    leaf->state->setFlag(g2serialObjectSourceData::autoMask, true);
    source.valueChanged();
    EXPECT_EQ(1u, value()) << "so does one masked automatically";
    leaf->state->setFlag(g2serialObjectSourceData::autoMask, false);
    leaf->state->setFlag(g2serialObjectSourceData::noValue, true);
    dataObject("LEVELS").reportNoValue(*leaf->state, leaf->key);
    EXPECT_EQ(1, reg->error);

    // A digital object offers its number itself, without elements: 2 is below the only step and
    // gives BOTTOM 7, and 3 reaches it and gives 1. start also moves reg to this register, so
    // value() now reads D.
    g2serialObjectParameterValueTreeLeaf* digital =
        start("D", "MODE", std::string("SOURCE G2D THRESHOLDS\nBOTTOM 7\nTHRESHOLD 3, 1\n"));
    ASSERT_NE(nullptr, digital);
    dataObject("MODE").setDigital(*digital->state, digital->key, 2);
    EXPECT_EQ(7u, value());
    dataObject("MODE").setDigital(*digital->state, digital->key, 3);
    EXPECT_EQ(1u, value());
    // The definition has no VALUE line, so this is the choice a source starts with.
    EXPECT_EQ(g2thresholdsSource::value, dynamic_cast<g2thresholdsSource&>(*reg->getDigitalSupplement()->source).valueChoice);
}

// What is compared is the answer to the last line of a row. A keyword refused by itself ends its
// row with badValue or givenTwice. Whether the source fits its object, or lacks a line, is
// answered with incomplete at an END, when the whole block is known.
TEST_F(digitalDriverSources, Keywords)
{
    const std::string object = "DEVICE P1, D1\nDRIVER DRV\nOBJECT ";
    struct row {
        const char* what;
        std::string lines;
        int answer; // to the last line
    } rows[] = {
        {"DIGITAL on an analog object", "SOURCE DIGITAL\n" + object + "LEVELS\nEND\nEND\n", setter::incomplete},
        {"DIGITAL without OBJECT", "SOURCE DIGITAL\nDEVICE P1, D1\nDRIVER DRV\nEND\nEND\n", setter::incomplete},
        {"VALUE MAXIMUM on a digital object",
         "SOURCE G2D THRESHOLDS\nVALUE MAXIMUM\nBOTTOM 0\nTHRESHOLD 1, 1\n" + object + "MODE\nEND\nEND\n", setter::incomplete},
        {"a bistate object", "SOURCE G2D THRESHOLDS\nBOTTOM 0\nTHRESHOLD 1, 1\n" + object + "ONOFF\nEND\nEND\n",
         setter::incomplete},
        {"no THRESHOLD", "SOURCE G2D THRESHOLDS\nBOTTOM 0\n" + object + "MODE\nEND\nEND\n", setter::incomplete},
        {"VALUE twice", "SOURCE G2D THRESHOLDS\nVALUE VALUE\nVALUE MINIMUM\n", setter::givenTwice},
        {"VALUE of another word", "SOURCE G2D THRESHOLDS\nVALUE ALL\n", setter::badValue},
        {"VALUE of two words", "SOURCE G2D THRESHOLDS\nVALUE MINIMUM, MAXIMUM\n", setter::badValue},
        {"a threshold twice", "SOURCE G2D THRESHOLDS\nTHRESHOLD 1, 1\nTHRESHOLD 1, 2\n", setter::badValue},
        {"through DEVICE and DRIVER",
         "SOURCE G2D THRESHOLDS\nVALUE MINIMUM\nBOTTOM 0\nTHRESHOLD 1, 1\n" + object + "LEVELS\nEND\nEND\nEND\n",
         setter::complete},
    };
    int n = 0;
    for (const row& r : rows) {
        // A fresh name per row keeps a definition from meeting a register left by an earlier row.
        const std::string name = "K" + std::to_string(++n);
        EXPECT_EQ(r.answer, define(digitalRegisterType, name.c_str(), "LEVEL NONE\n" + r.lines)) << r.what;
    }
}

TEST_F(digitalDriverSources, BitCollectionOfObjects)
{
    object("FLAGS", "DIGITAL", {});
    gregister* made = nullptr;
    const std::string on = "DEVICE P1, D1\nDRIVER DRV\nOBJECT ";
    // A section turns the number left, keeps the bits of its MASK and XORs the second MASK number
    // if there is one. The collection joins the sections and XORs its own MASK. MODE at 0x0A gives
    // 0x0A and, turned by 4, 0xA0; together 0xAA, and XOR 1 makes 0xAB. Turning has to come before
    // masking, as 0x0A AND 240 would be 0.
    ASSERT_EQ(setter::complete, define(digitalRegisterType, "B",
                                       "LEVEL NONE\nSOURCE G2D BIT COLLECTION\nMASK 1\n"
                                       "SECTION\nMASK 15\n" +
                                           on +
                                           "MODE\nEND\nEND\n"
                                           "SECTION\nMASK 240\nROTATE_LEFT 4\n" +
                                           on +
                                           "MODE\nEND\nEND\n"
                                           "SECTION\nMASK 3840, 256\nROTATE_LEFT 8\n" +
                                           on +
                                           "FLAGS\nEND\nEND\n"
                                           "END\nEND\n",
                                       &made));
    reg = made;
    enterDataObject(device(), gstr("MODE")).start();
    enterDataObject(device(), gstr("FLAGS")).start();
    auto& source = dynamic_cast<g2bitCollectionSource&>(*reg->getDigitalSupplement()->source);
    // Sections stand in the order of the definition: 0 and 1 read MODE and 2 reads FLAGS. The leaf
    // of the first is enough to set MODE for both of its sections.
    g2serialObjectParameterValueTreeLeaf* mode = dynamic_cast<g2bitCollectionSection&>(*source.sections.at(0)).deliveredLeaf;
    g2serialObjectParameterValueTreeLeaf* flags = dynamic_cast<g2bitCollectionSection&>(*source.sections.at(2)).deliveredLeaf;
    ASSERT_NE(nullptr, mode);
    ASSERT_NE(nullptr, flags);

    dataObject("MODE").setDigital(*mode->state, mode->key, 0x0A);
    // 0x0A and 0xA0 from MODE; FLAGS, not heard yet, holds no bit.
    EXPECT_EQ(0x0ABu, value()) << "MODE's two sections combined once both read it";
    dataObject("FLAGS").setDigital(*flags->state, flags->key, 0x03);
    EXPECT_EQ(0x2ABu, value()) << "0x300 XOR 0x100, with MODE's bits";

    dataObject("FLAGS").reportNoValue(*flags->state, flags->key); // a lost value: nothing, its flag is clear
    // With the flag set, the same report that did nothing a line earlier puts the register in
    // error.
    flags->state->setFlag(g2serialObjectSourceData::noValue, true);
    dataObject("FLAGS").reportNoValue(*flags->state, flags->key);
    EXPECT_EQ(1, reg->error);
    // 0x0B would make 0x0B, 0xB0 and 0x200, XOR 1, so 0x2BA, if the value were let through.
    dataObject("MODE").setDigital(*mode->state, mode->key, 0x0B);
    EXPECT_EQ(0x2ABu, value()) << "held back while FLAGS is in error";
    dataObject("FLAGS").autoMaskChanged(*flags->state, flags->key);

    // The lines stop at the END of the section, so the refusal comes there and not at the end of
    // the source or register.
    EXPECT_EQ(setter::incomplete, define(digitalRegisterType, "K",
                                         "LEVEL NONE\nSOURCE G2D BIT COLLECTION\nSECTION\nMASK 1\n" + on + "LEVELS\nEND\nEND\n"))
        << "an analog object";
}
