/*
 * Checks two kinds of sources that make a bistate register follow a data object of a driver on a
 * device: one takes the object's on/off state, the other compares a digital value under a mask.
 * Some tests feed keyword lines to a source and compare the answers; others define the register R
 * with its whole source block, start the data object and pick up the leaf that holds its value.
 * Changes then reach the register either through the object's own methods or by writing the leaf
 * and calling valueChanged().
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"
#include "driverRegisterTest.h"
#include "registerFixture.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "registers/gdriverObjectBitMaskSource.h"
#include "registers/gdriverObjectStateSource.h"
#include "registers/gregisterBistateSupplement.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"

namespace {

using strings = std::vector<std::string>;
using line = std::pair<int32_t, const char*>;

// A G2DRIVER DRV with a bistate object ONOFF (parameter CH), an internal bistate HIDDEN and a
// digital COUNT; a bistate register R that may be masked automatically.
class driverObjectSource : public driverRegisterTest {
protected:
    // Sources made by source() are owned here and not by their registers. They have to outlive the
    // call because a bound data object keeps a pointer to its binding, as the Keywords test
    // checks.
    std::vector<std::unique_ptr<gdriverObjectStateSource>> sources;

    driverObjectSource()
    {
        object("ONOFF", "BISTATE", {{kwPARAMETER, "CH, DIGITAL 0"}});
        object("HIDDEN", "BISTATE", {{kwINTERNAL, "YES"}});
        object("COUNT", "DIGITAL", {});
        // OTHER has no objects; it is there to be named on a device that already belongs to DRV.
        g2driverTable.defineElement(gstr("OTHER"), undefinedReferenceCount)->defined = 1;
    }
    // A source of register `name`, fed the lines; the answer to the last one.
    int source(const char* name, std::initializer_list<line> lines, gdriverObjectStateSource** made = nullptr)
    {
        gregister& reg = bistate(name, "LEVEL STATUS\nEND\n");
        // Built directly on the supplement instead of through a SOURCE block, so that the answer
        // to each single line can be seen.
        sources.push_back(std::make_unique<gdriverObjectStateSource>(*reg.getBistateSupplement()));
        int result = setter::accepted;
        for (const line& l : lines) {
            result = sources.back()->parseAttribute(l.first, gstr(l.second));
            if (result != setter::accepted)
                break;
        }
        if (made)
            *made = sources.back().get();
        return result;
    }
    // Hides the inherited device() without arguments, so the tests in this class name both the
    // port and the device.
    g2device& device(const char* port, const char* name)
    {
        return *gportTable.crossReferenceElement(gstr(port), undefinedReferenceCount)->getG2Device(gstr(name));
    }
};

TEST_F(driverObjectSource, Keywords)
{
    gdriverObjectStateSource* s = nullptr;
    // OBJECT opens a nested block that takes the PARAMETER line and the first END. The source
    // itself is still open after that, hence accepted and not complete.
    ASSERT_EQ(setter::accepted, source("R",
                                       {{kwINVERT, "YES"},
                                        {kwDEVICE, "P1, D1"},
                                        {kwDRIVER, "DRV"},
                                        {kwOBJECT, "ONOFF"},
                                        {kwPARAMETER, "CH, DIGITAL 2"},
                                        {kwEND, ""}},
                                       &s));
    EXPECT_EQ(nullptr, s->openChild) << "the object block ended";
    EXPECT_EQ(setter::complete, s->parseAttribute(kwEND, gstr("")));
    EXPECT_EQ(gyesNo::yes, s->invert);
    g2device& d = device("P1", "D1");
    EXPECT_EQ(&d, s->device);
    // Nothing else in this test gives D1 a driver, so it comes from the source's DRIVER line.
    EXPECT_EQ(driver, d.driver) << "the first binding names the device's driver";
    EXPECT_EQ(s, d.dataObjects.findElement(gstr("ONOFF"))->firstBinding);

    // The expected value is the answer to the last line fed, at the first refusal or at the end.
    // The rows reuse P1/D1, which the source above has bound to DRV; the last row depends on that
    // when it names OTHER.
    const struct {
        const char* name;
        std::vector<line> lines;
        int expected;
    } rows[] = {
        {"INVERT MAYBE", {{kwINVERT, "MAYBE"}}, setter::badValue},
        {"INVERT twice", {{kwINVERT, "NO"}, {kwINVERT, "NO"}}, setter::givenTwice},
        {"DEVICE with one name", {{kwDEVICE, "P1"}}, setter::badValue},
        {"DEVICE twice", {{kwDEVICE, "P1, D1"}, {kwDEVICE, "P1, D2"}}, setter::givenTwice},
        {"DRIVER with two names", {{kwDRIVER, "DRV, X"}}, setter::badValue},
        {"OBJECT of an internal object", {{kwDRIVER, "DRV"}, {kwOBJECT, "HIDDEN"}}, setter::badValue},
        {"OBJECT twice", {{kwDRIVER, "DRV"}, {kwOBJECT, "ONOFF"}, {kwOBJECT, "ONOFF"}}, setter::givenTwice},
        {"a parameter of another type",
         {{kwDEVICE, "P1, D1"}, {kwDRIVER, "DRV"}, {kwOBJECT, "ONOFF"}, {kwPARAMETER, "CH, STRING x"}, {kwEND, ""}},
         setter::incomplete},
        {"no DEVICE", {{kwDRIVER, "DRV"}, {kwOBJECT, "ONOFF"}, {kwEND, ""}, {kwEND, ""}}, setter::incomplete},
        {"no OBJECT", {{kwDEVICE, "P1, D1"}, {kwDRIVER, "DRV"}, {kwEND, ""}}, setter::incomplete},
        {"a digital object",
         {{kwDEVICE, "P1, D1"}, {kwDRIVER, "DRV"}, {kwOBJECT, "COUNT"}, {kwEND, ""}, {kwEND, ""}},
         setter::incomplete},
        {"another driver on the device",
         {{kwDEVICE, "P1, D1"}, {kwDRIVER, "OTHER"}, {kwOBJECT, "X"}, {kwEND, ""}, {kwEND, ""}},
         setter::incomplete},
    };
    int n = 0;
    for (const auto& r : rows) {
        std::string name = "S" + std::to_string(n++);
        int result = setter::accepted;
        gdriverObjectStateSource* made = nullptr;
        // Called without lines just to get a fresh source; the row's lines are in a vector, which
        // cannot be passed as an initializer_list, and are fed by the loop below.
        source(name.c_str(), {}, &made);
        for (const line& l : r.lines) {
            result = made->parseAttribute(l.first, gstr(l.second));
            if (result != setter::accepted)
                break;
        }
        EXPECT_EQ(r.expected, result) << r.name;
    }
}

// A complete source of R on device P1/D1, reading ONOFF with CH 2; the device started.
class runningSource : public driverObjectSource {
protected:
    gdriverObjectStateSource* s = nullptr;
    gregister* reg = nullptr;
    g2serialObject* onoff = nullptr;
    // The place of one parameter value, here CH 2, in the object's tree. Its state points to the
    // source data with the flags for a lost or void value.
    g2serialObjectParameterValueTreeLeaf* leaf = nullptr;

    // R's block in the station file, with its SOURCE BISTATE block.
    void start(const char* invert)
    {
        // The three END lines close the object, the source and the register, in that order.
        reg = &bistate("R", std::string("LEVEL STATUS\nAUTO_MASK YES\nSOURCE BISTATE\nINVERT ") + invert +
                                "\nDEVICE P1, D1\nDRIVER DRV\nOBJECT ONOFF\nPARAMETER CH, DIGITAL 2\nEND\nEND\nEND\n");
        // The register's supplement owns this source; s is a borrowed pointer, and the cast gives
        // null if the block made a source of another kind.
        s = dynamic_cast<gdriverObjectStateSource*>(reg->getBistateSupplement()->source.get());
        ASSERT_NE(nullptr, s);
        onoff = driver->dataObjects.findElement(gstr("ONOFF"));
        g2deviceDataObject& entry = enterDataObject(device("P1", "D1"), gstr("ONOFF"));
        entry.start();
        // Read after the start of the data object, which is when the source has its leaf.
        leaf = s->deliveredLeaf;
        ASSERT_NE(nullptr, leaf);
        EXPECT_EQ(2u, leaf->key.findValue(gstr("CH"))->integer);
    }
    // Goes through the object, as a received value would, so the test also covers the notification
    // of the source.
    void deliver(int32_t on) { onoff->setBistate(*leaf->state, leaf->key, on); }
};

TEST_F(runningSource, TheRegisterFollowsTheObject)
{
    start("NO");
    deliver(1);
    EXPECT_EQ(1, reg->state);
    EXPECT_EQ(0, reg->error);
    deliver(0);
    EXPECT_EQ(0, reg->state);
    EXPECT_EQ((strings{"0 Signalisation R apparue", "0 Signalisation R disparue"}), journalLines());

    // A lost value puts the register in error; the next value takes it out.
    leaf->state->setFlag(g2serialObjectSourceData::noValue, true);
    onoff->reportNoValue(*leaf->state, leaf->key);
    EXPECT_EQ(1, reg->error);
    // Nothing in the test clears the flag; delivering a value is enough to end the error.
    deliver(1);
    EXPECT_EQ(0, reg->error);
    EXPECT_EQ(1, reg->state);

    // The source declares the value void: the register is masked automatically.
    leaf->state->setFlag(g2serialObjectSourceData::autoMask, true);
    onoff->autoMaskChanged(*leaf->state, leaf->key);
    EXPECT_EQ(1, reg->autoMasked);
    leaf->state->setFlag(g2serialObjectSourceData::autoMask, false);
    // Clearing the flag has to be announced as well for the register to leave the automatic mask.
    onoff->autoMaskChanged(*leaf->state, leaf->key);
    EXPECT_EQ(0, reg->autoMasked);
}

TEST_F(runningSource, OnOnlyForAValidUnmaskedValueThatIsOn)
{
    start("NO");
    const struct {
        const char* name;
        uint8_t stateFlags;
        bool masked;
        bool on;
        int32_t expected;
    } rows[] = {
        {"on", 0, false, true, 1},
        {"off", 0, false, false, 0},
        {"not valid", g2serialObjectSourceData::noValue, false, true, 0},
        {"void", g2serialObjectSourceData::autoMask, false, true, 0},
        {"masked", 0, true, true, 0},
    };
    for (const auto& r : rows) {
        // Starts from the opposite state, so a row cannot pass because the register happened to
        // hold the expected value already.
        reg->getBistateSupplement()->setState(r.expected ? 0 : 1, 1, 0);
        leaf->state->flags = r.stateFlags;
        // The leaf keeps its on bit together with the mask bit. In the row "masked" both are set,
        // and the mask has to win for the state to be 0.
        leaf->flags = static_cast<uint8_t>((r.masked ? g2serialObjectParameterValueTreeLeaf::masked : 0) |
                                           (r.on ? g2serialObjectParameterValueTreeLeaf::bistateOn : 0));
        // The flags were written past the object, so the source is told by hand to read its leaf
        // again.
        s->valueChanged();
        EXPECT_EQ(r.expected, reg->state) << r.name;
    }
    EXPECT_EQ(1, s->needsRefresh());
}

TEST_F(runningSource, InvertYesInvertsTheState)
{
    start("YES");
    deliver(1);
    EXPECT_EQ(0, reg->state);
    deliver(0);
    EXPECT_EQ(1, reg->state);
}

// G2D BIT MASK with MASK 4 and pattern 4 on the digital COUNT of P1/D1.
class runningBitMask : public driverObjectSource {
protected:
    gregister* reg = nullptr;
    gdriverObjectBitMaskSource* s = nullptr;
    g2serialObject* count = nullptr;
    g2serialObjectParameterValueTreeLeaf* leaf = nullptr;

    void start(const char* name, const char* invert)
    {
        // COUNT has no parameters, so the object block closes without a PARAMETER line.
        reg = &bistate(name, std::string("LEVEL STATUS\nAUTO_MASK YES\nSOURCE G2D BIT MASK\nMASK 4, 4\nINVERT ") + invert +
                                 "\nDEVICE P1, D1\nDRIVER DRV\nOBJECT COUNT\nEND\nEND\nEND\n");
        s = dynamic_cast<gdriverObjectBitMaskSource*>(reg->getBistateSupplement()->source.get());
        ASSERT_NE(nullptr, s);
        count = driver->dataObjects.findElement(gstr("COUNT"));
        enterDataObject(device("P1", "D1"), gstr("COUNT")).start();
        leaf = s->deliveredLeaf;
        ASSERT_NE(nullptr, leaf);
    }
    // The value goes in whole; taking out the masked bit is left to the source.
    void deliver(uint32_t value) { count->setDigital(*leaf->state, leaf->key, value); }
};

TEST_F(runningBitMask, FollowsTheMaskedBitOfTheObjectsValue)
{
    start("R", "NO");
    EXPECT_EQ(1, s->needsRefresh());
    // The state is 0 when the masked value equals the pattern and 1 when it differs: 0x0c & 4 = 4
    // gives 0, 0x0b & 4 = 0 gives 1. A lost, void or masked value counts as 0, which differs from
    // the pattern 4, so these rows expect 1 although the leaf holds 0x04.
    const struct {
        const char* name;
        uint8_t stateFlags;
        bool masked;
        uint32_t value;
        int32_t expected;
    } rows[] = {
        {"bit 2 set, as the pattern", 0, false, 0x0c, 0},
        {"bit 2 clear", 0, false, 0x0b, 1},
        {"not valid: 0", g2serialObjectSourceData::noValue, false, 0x04, 1},
        {"void: 0", g2serialObjectSourceData::autoMask, false, 0x04, 1},
        {"masked: 0", 0, true, 0x04, 1},
    };
    for (const auto& r : rows) {
        reg->getBistateSupplement()->setState(r.expected ? 0 : 1, 1, 0);
        leaf->state->flags = r.stateFlags;
        leaf->flags = r.masked ? g2serialObjectParameterValueTreeLeaf::masked : 0;
        leaf->digital = r.value;
        s->valueChanged();
        EXPECT_EQ(r.expected, reg->state) << r.name;
    }
    // The last row left the leaf masked, and a masked leaf would read as 0 in the deliveries
    // below, so the flags and the value are reset first.
    leaf->state->flags = 0;
    leaf->flags = 0;
    leaf->digital = 0;

    // Through the object: its value, its lost value and its automatic mask reach the register.
    deliver(0x04);
    EXPECT_EQ(0, reg->state);
    deliver(0x00);
    EXPECT_EQ(1, reg->state);
    leaf->state->setFlag(g2serialObjectSourceData::noValue, true);
    count->reportNoValue(*leaf->state, leaf->key);
    EXPECT_EQ(1, reg->error);
    // The new value ends the error and, as its bit equals the pattern, sets the state to 0 in the
    // same step.
    deliver(0x04);
    EXPECT_EQ(0, reg->error);
    EXPECT_EQ(0, reg->state);
    leaf->state->setFlag(g2serialObjectSourceData::autoMask, true);
    count->autoMaskChanged(*leaf->state, leaf->key);
    EXPECT_EQ(1, reg->autoMasked);
}

TEST_F(runningBitMask, InvertYesInvertsBoth)
{
    // The results of the comparison are swapped: 0x0c & 4 equals the pattern and now gives 1, 0x08
    // & 4 = 0 differs and gives 0.
    start("R", "YES");
    deliver(0x0c);
    EXPECT_EQ(1, reg->state);
    deliver(0x08);
    EXPECT_EQ(0, reg->state);
}

// Whole register blocks are read here. The complete row needs three END lines, for object, source
// and register; the rows refused as incomplete stop at the second, where the source checks that it
// has a mask and a digital object.
TEST_F(driverObjectSource, BitMaskBindsOnlyDigitalObjectsAndNeedsItsMask)
{
    const struct {
        const char* name;
        const char* lines;
        int expected;
    } rows[] = {
        {"complete", "MASK 4, 4\nDEVICE P1, D1\nDRIVER DRV\nOBJECT COUNT\nEND\nEND\nEND\n", setter::complete},
        {"a bistate object", "MASK 4\nDEVICE P1, D1\nDRIVER DRV\nOBJECT ONOFF\nPARAMETER CH, DIGITAL 1\nEND\nEND\n",
         setter::incomplete},
        {"no MASK", "DEVICE P1, D1\nDRIVER DRV\nOBJECT COUNT\nEND\nEND\n", setter::incomplete},
        {"MASK 0", "MASK 0\n", setter::badValue},
        {"MASK twice", "MASK 4\nMASK 4\n", setter::givenTwice},
        {"INVERT twice", "INVERT NO\nINVERT YES\n", setter::givenTwice},
    };
    int n = 0;
    for (const auto& r : rows) {
        // Each row defines a register of its own, so a refused block leaves nothing behind for the
        // next row to meet.
        const std::string name = "B" + std::to_string(n++);
        EXPECT_EQ(r.expected, define(bistateRegisterType, name.c_str(), std::string("SOURCE G2D BIT MASK\n") + r.lines))
            << r.name;
    }
}

}
