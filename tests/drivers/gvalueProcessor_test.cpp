/*
 * Checks how driver objects take the SOURCE blocks that feed them and how values, losses and masks
 * travel from one object to another. The first two tests feed block lines to a fresh driver and
 * compare the parser's answers. The tests on valueContracts then send replies through a digital N
 * into a bistate V computed from it, and compare the calls heard and the flags on each object's
 * leaf. The last test needs no driver and copies source data records directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gexception.h"
#include "definition/gbyteSourceData.h"
#include "definition/gsourceDataGroup.h"
#include "drivers/gvalueProcessor.h"
#include "processorFixture.h"

namespace {

// Objects every processor block of these tests may name: D digital, A analog of 4 elements,
// S string, B bistate; each fed by PARAMETER.
const std::vector<line> namedObjects = {
    {kwOBJECT, "D, DIGITAL"},
    {kwSOURCE, "PARAMETER"},
    {kwEND, ""},
    {kwEND, ""},
    {kwOBJECT, "A, ANALOG"},
    {kwELEMENTS, "4"},
    {kwSOURCE, "PARAMETER"},
    {kwEND, ""},
    {kwEND, ""},
    {kwOBJECT, "S, STRING"},
    {kwSOURCE, "PARAMETER"},
    {kwEND, ""},
    {kwEND, ""},
    {kwOBJECT, "B, BISTATE"},
    {kwSOURCE, "PARAMETER"},
    {kwEND, ""},
    {kwEND, ""},
};

// Whether a source is accepted depends on the object's type as well as on the words given. LIMIT
// shows both: the second word names the kind of value compared, while the object fed must be a
// bistate, so LIMIT, DIGITAL is accepted for BISTATE and refused for DIGITAL.
TEST_F(driverProcessors, TheSourceLineNamesAKindThatFeedsTheObject)
{
    struct row {
        const char* type;
        const char* source;
        int result;
    } rows[] = {
        {"STRING", "STRING", setter::accepted},
        {"DIGITAL", "STRING", setter::badValue},
        {"STRING", "FILTER", setter::accepted},
        {"BISTATE", "FILTER", setter::badValue},
        {"DIGITAL", "DIGITAL NUMBER", setter::accepted},
        {"ANALOG", "DIGITAL NUMBER", setter::badValue},
        {"DIGITAL", "DIGITAL STRINGS", setter::accepted},
        {"DIGITAL", "THRESHOLDS", setter::accepted},
        {"DIGITAL", "BIT COLLECTION", setter::accepted},
        {"STRING", "BIT COLLECTION", setter::badValue},
        {"ANALOG", "ANALOG NUMBER", setter::accepted},
        {"DIGITAL", "ANALOG NUMBER", setter::badValue},
        {"BISTATE", "BISTATE", setter::accepted},
        {"DIGITAL", "BISTATE", setter::badValue},
        {"BISTATE", "BIT MASK", setter::accepted},
        {"BISTATE", "BIT MASK, X", setter::badValue},
        {"BISTATE", "SEARCH STRING", setter::accepted},
        {"STRING", "SEARCH STRING", setter::badValue},
        {"BISTATE", "LIMIT, ANALOG", setter::accepted},
        {"BISTATE", "LIMIT, DIGITAL", setter::accepted},
        {"BISTATE", "LIMIT", setter::badValue},
        {"BISTATE", "LIMIT, STRING", setter::badValue},
        {"BISTATE", "LIMIT, DIGITAL, X", setter::badValue},
        {"DIGITAL", "LIMIT, DIGITAL", setter::badValue},
        {"BISTATE", "PATTERN", setter::accepted},
        {"BISTATE", "VALUE LIST", setter::accepted},
        {"DIGITAL", "VALUE LIST", setter::badValue},
        {"ANALOG", "MULTIPLE", setter::accepted},
        {"STRING", "PARAMETER", setter::accepted},
        {"ANALOG", "SUMMARY", setter::accepted},
        {"STRING", "PROCESSOR", setter::accepted},
        {"STRING", "TITLE", setter::badValue},
        {"STRING", "", setter::badValue},
        {"STRING", "STRING, X", setter::badValue},
    };
    for (const row& r : rows) {
        // A driver for each row, because the OBJECT block is never closed here and would take the
        // next row's lines.
        gdriver d;
        std::string objectLine = std::string("O, ") + r.type;
        ASSERT_EQ(setter::accepted, d.parseAttribute(kwOBJECT, gstr(objectLine.c_str())));
        // The OBJECT line is the only one the driver has been given, so its open child is the new
        // object and the cast holds.
        auto* object = static_cast<g2serialObject*>(d.openChild);
        EXPECT_EQ(r.result, d.parseAttribute(kwSOURCE, gstr(r.source))) << r.type << " " << r.source;
        // A refused source must not stay behind in the object; otherwise a block that was answered
        // with badValue would still feed it.
        EXPECT_EQ(r.result == setter::accepted, object->source != nullptr) << r.type << " " << r.source;
        // An accepted source becomes the object's open child, so that the lines that follow reach
        // it. After a refusal no child may be open.
        EXPECT_EQ(r.result == setter::accepted ? object->source.get() : nullptr, object->openChild) << r.source;
    }
}

// Walks whole blocks line by line to the answer that ends them. Misuse on a single line gives
// badValue or givenTwice, while a block that lacks something it needs, or names an object of a
// kind it cannot use, gives incomplete.
TEST_F(driverProcessors, BlockAnswers)
{
    // Bounds are compared as soon as the second one arrives, in either order: a maximum of 5
    // followed by a minimum of 6 is refused, and so is a minimum of 2.5 followed by a maximum of
    // 2. Equal bounds are allowed. A bound counts as given whether it came as a value or as an
    // object, so MIN_OBJECT after MIN_VALUE is a repetition.
    struct row {
        const char* name;
        const char* object;
        std::vector<line> lines; // after the OBJECT line; the answer to the last one counts
        int result;
    } rows[] = {
        {"a second SOURCE", "O, STRING", {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwSOURCE, "PARAMETER"}}, setter::givenTwice},
        {"MULTIPLE in MULTIPLE", "O, STRING", {{kwSOURCE, "MULTIPLE"}, {kwSOURCE, "MULTIPLE"}}, setter::badValue},
        {"MULTIPLE without SOURCE", "O, STRING", {{kwSOURCE, "MULTIPLE"}, {kwEND, ""}}, setter::incomplete},
        {"MULTIPLE of a member its owner cannot take",
         "O, STRING",
         {{kwSOURCE, "MULTIPLE"}, {kwSOURCE, "BIT MASK"}},
         setter::badValue},
        {"AUTO_MASK YES", "O, STRING", {{kwSOURCE, "MULTIPLE"}, {kwAUTO_MASK, "YES"}}, setter::badValue},
        {"AUTO_MASK twice",
         "O, STRING",
         {{kwSOURCE, "MULTIPLE"}, {kwAUTO_MASK, "ALL"}, {kwAUTO_MASK, "SINGLE"}},
         setter::givenTwice},
        {"BIT COLLECTION without SECTION", "O, DIGITAL", {{kwSOURCE, "BIT COLLECTION"}, {kwEND, ""}}, setter::incomplete},
        {"SECTION with a value", "O, DIGITAL", {{kwSOURCE, "BIT COLLECTION"}, {kwSECTION, "1"}}, setter::badValue},
        {"collection MASK twice", "O, DIGITAL", {{kwSOURCE, "BIT COLLECTION"}, {kwMASK, "1"}, {kwMASK, "1"}}, setter::givenTwice},
        {"a section without MASK",
         "O, DIGITAL",
         {{kwSOURCE, "BIT COLLECTION"}, {kwSECTION, ""}, {kwDATA, "READ, BLK"}, {kwTYPE, "BYTE"}, {kwEND, ""}},
         setter::incomplete},
        {"VALUES twice", "O, BISTATE", {{kwSOURCE, "VALUE LIST"}, {kwVALUES, "1"}, {kwVALUES, "2"}}, setter::givenTwice},
        {"VALUES 1, X", "O, BISTATE", {{kwSOURCE, "VALUE LIST"}, {kwVALUES, "1, X"}}, setter::badValue},
        {"VALUE LIST of a string object",
         "O, BISTATE",
         {{kwSOURCE, "VALUE LIST"}, {kwOBJECT, "S"}, {kwVALUES, "1"}, {kwEND, ""}},
         setter::incomplete},
        {"PATTERN of a digital object",
         "O, BISTATE",
         {{kwSOURCE, "PATTERN"}, {kwOBJECT, "D"}, {kwPATTERN, "\"A\""}, {kwEND, ""}},
         setter::incomplete},
        {"PATTERN of two items", "O, BISTATE", {{kwSOURCE, "PATTERN"}, {kwPATTERN, "\"A\", \"B\""}}, setter::badValue},
        {"bounds reversed",
         "O, BISTATE",
         {{kwSOURCE, "LIMIT, DIGITAL"}, {kwMAX_VALUE, "5"}, {kwMIN_VALUE, "6"}},
         setter::badValue},
        {"equal bounds", "O, BISTATE", {{kwSOURCE, "LIMIT, DIGITAL"}, {kwMIN_VALUE, "5"}, {kwMAX_VALUE, "5"}}, setter::accepted},
        {"analog bounds reversed",
         "O, BISTATE",
         {{kwSOURCE, "LIMIT, ANALOG"}, {kwMIN_VALUE, "2.5"}, {kwMAX_VALUE, "2"}},
         setter::badValue},
        {"MIN_VALUE twice",
         "O, BISTATE",
         {{kwSOURCE, "LIMIT, DIGITAL"}, {kwMIN_VALUE, "5"}, {kwMIN_VALUE, "5"}},
         setter::givenTwice},
        {"MIN_OBJECT after MIN_VALUE",
         "O, BISTATE",
         {{kwSOURCE, "LIMIT, DIGITAL"}, {kwMIN_VALUE, "5"}, {kwMIN_OBJECT, ""}},
         setter::givenTwice},
        {"MIN_OBJECT with text", "O, BISTATE", {{kwSOURCE, "LIMIT, DIGITAL"}, {kwMIN_OBJECT, "D"}}, setter::badValue},
        {"LIMIT_TYPE of another word", "O, BISTATE", {{kwSOURCE, "LIMIT, DIGITAL"}, {kwLIMIT_TYPE, "ABOVE"}}, setter::badValue},
        {"LIMIT without LIMIT_TYPE",
         "O, BISTATE",
         {{kwSOURCE, "LIMIT, DIGITAL"}, {kwOBJECT, "D"}, {kwMIN_VALUE, "1"}, {kwEND, ""}},
         setter::incomplete},
        {"LIMIT without a bound",
         "O, BISTATE",
         {{kwSOURCE, "LIMIT, DIGITAL"}, {kwOBJECT, "D"}, {kwLIMIT_TYPE, "INSIDE"}, {kwEND, ""}},
         setter::incomplete},
        {"LIMIT of an object of another kind",
         "O, BISTATE",
         {{kwSOURCE, "LIMIT, ANALOG"}, {kwOBJECT, "D"}, {kwMIN_VALUE, "1"}, {kwLIMIT_TYPE, "INSIDE"}, {kwEND, ""}},
         setter::incomplete},
        {"a limit object of another kind leaves its bound not given",
         "O, BISTATE",
         {{kwSOURCE, "LIMIT, DIGITAL"},
          {kwOBJECT, "D"},
          {kwMIN_OBJECT, ""},
          {kwOBJECT, "A"},
          {kwEND, ""},
          {kwLIMIT_TYPE, "INSIDE"},
          {kwEND, ""}},
         setter::incomplete},
        {"a LIMIT bounded by an object closes its object's block",
         "O, BISTATE",
         {{kwSOURCE, "LIMIT, DIGITAL"},
          {kwOBJECT, "D"},
          {kwMIN_OBJECT, ""},
          {kwOBJECT, "D"},
          {kwEND, ""},
          {kwLIMIT_TYPE, "OUTSIDE"},
          {kwEND, ""},
          {kwEND, ""}},
         setter::accepted},
        {"SUMMARY of a digital object",
         "O, DIGITAL",
         {{kwSOURCE, "SUMMARY"}, {kwOBJECT, ""}, {kwOBJECT, "D"}, {kwEND, ""}, {kwEND, ""}},
         setter::incomplete},
        {"SUMMARY OBJECT with a name", "O, DIGITAL", {{kwSOURCE, "SUMMARY"}, {kwOBJECT, "B"}}, setter::badValue},
        {"SUMMARY of a digital object by a program",
         "O, DIGITAL",
         {{kwSOURCE, "SUMMARY"},
          {kwOBJECT, ""},
          {kwOBJECT, "D"},
          {kwEND, ""},
          {kwPROGRAM, ""},
          {kwCODE, "RESULT = 1"},
          {kwEND, ""},
          {kwEND, ""},
          {kwEND, ""}},
         setter::accepted},
        {"SUMMARY PROGRAM with a name", "O, DIGITAL", {{kwSOURCE, "SUMMARY"}, {kwPROGRAM, "P"}}, setter::badValue},
        {"analog DEFAULT", "O, ANALOG", {{kwSOURCE, "PARAMETER"}, {kwDEFAULT, "2.5"}}, setter::accepted},
        {"bistate DEFAULT YES", "O, BISTATE", {{kwSOURCE, "PARAMETER"}, {kwDEFAULT, "YES"}}, setter::badValue},
        {"digital DEFAULT -1", "O, DIGITAL", {{kwSOURCE, "PARAMETER"}, {kwDEFAULT, "-1"}}, setter::badValue},
        {"string DEFAULT of two items", "O, STRING", {{kwSOURCE, "PARAMETER"}, {kwDEFAULT, "a, b"}}, setter::badValue},
        {"DEFAULT twice", "O, STRING", {{kwSOURCE, "PARAMETER"}, {kwDEFAULT, "a"}, {kwDEFAULT, "b"}}, setter::givenTwice},
        {"PERSISTENT MAYBE", "O, STRING", {{kwSOURCE, "PARAMETER"}, {kwPERSISTENT, "MAYBE"}}, setter::badValue},
    };
    for (const row& r : rows) {
        gdriver d;
        int result = setter::accepted;
        // Every row starts with the same four objects already closed, so a block can name D, A, S
        // or B. Each one takes two ENDs, the first for its SOURCE and the second for the OBJECT.
        for (const line& l : namedObjects)
            ASSERT_EQ(setter::accepted, d.parseAttribute(l.first, gstr(l.second))) << l.second;
        std::vector<line> all{{kwOBJECT, r.object}};
        all.insert(all.end(), r.lines.begin(), r.lines.end());
        for (const line& l : all) {
            result = d.parseAttribute(l.first, gstr(l.second));
            // The first answer other than accepted ends the row and is the one compared. A row
            // that expects accepted therefore proves that each of its lines was taken, the closing
            // ENDs included.
            if (result != setter::accepted)
                break;
        }
        EXPECT_EQ(r.result, result) << r.name;
        // Rows may leave references to names that were never defined, such as BLK, and the count
        // is global, so it is cleared before the next driver.
        undefinedReferenceCount = 0;
    }
}

// A digital N read from the replies; V on while N is 1 or 3.
class valueContracts : public driverProcessors {
protected:
    void SetUp() override
    {
        // The fixture's own preparation comes first. N is defined before V, which names it, and
        // finish() follows once both blocks are closed.
        driverProcessors::SetUp();
        define("N, DIGITAL",
               {{kwSOURCE, "DIGITAL NUMBER"}, {kwDATA, "READ, BLK"}, {kwTYPE, "DECIMAL"}, {kwEND, ""}, {kwEND, ""}});
        define("V, BISTATE", {{kwSOURCE, "VALUE LIST"}, {kwOBJECT, "N"}, {kwVALUES, "1, 3"}, {kwEND, ""}, {kwEND, ""}});
        finish();
    }
};

// Traced through the replies: 5 is heard, the first missing reply is a loss, and the second one
// and the undecodable x add nothing because N is already lost. The next 5 is heard again, its
// repetition is silent, and y is a new loss. V was not started, so the list holds N's calls alone.
TEST_F(valueContracts, ALossIsToldOnceUntilAValueReturns)
{
    start("N");
    reply("5");
    noReply();
    noReply();
    reply("x");
    reply("5");
    reply("5");
    reply("y");
    EXPECT_EQ((strings{"N 5", "N lost", "N 5", "N lost"}), heard.calls)
        << "a field that cannot be decoded is a loss; the same value after a loss is a value again";
}

// What a register bound to a leaf hears of its automatic mask.
class maskObserver : public g2leafObserver {
public:
    strings calls;
    void valueChanged() override {}
    // Notes the flag of each mask change. The other two callbacks stay silent, so the list
    // compares mask changes and nothing else.
    void autoMaskRegisterSources(int32_t flag) override { calls.push_back("mask " + std::to_string(flag)); }
    void refresh() override {}
};

// V is computed from N, so a mask on N must void V as well. Once the mask is lifted, V must wait
// for a new reply instead of showing what it had before.
TEST_F(valueContracts, ALiftedAutomaticMaskLeavesNoStaleValue)
{
    g2deviceDataObject& n = start("N");
    g2deviceDataObject& v = start("V");
    // The reply 3 is in V's list of 1 and 3, so V goes on. This is the value that must not survive
    // the mask.
    reply("3");
    EXPECT_EQ((strings{"N 3", "V on"}), heard.calls);
    g2serialObjectParameterValueTreeLeaf* leafN = n.findLeaf(none);
    g2serialObjectParameterValueTreeLeaf* leafV = v.findLeaf(none);
    ASSERT_NE(nullptr, leafN);
    ASSERT_NE(nullptr, leafV);
    g2serialObject* objectN = driver.dataObjects.findElement(gstr("N"));
    maskObserver registerSide;
    // The observer is a local attached to V's leaf by address, so no reply may be sent once it is
    // out of scope.
    leafV->observers = &registerSide;

    // N's source declares its value void a while, then valid again (and so not held any more).
    leafN->state->setFlag(g2serialObjectSourceData::autoMask, true);
    objectN->autoMaskChanged(*leafN->state, leafN->key);
    EXPECT_TRUE(leafV->state->hasFlag(g2serialObjectSourceData::autoMask)) << "what N's mask voids";
    leafN->state->setFlag(g2serialObjectSourceData::autoMask, false);
    // Set along with the lifting of the mask, so N itself has no value when the change is told. V
    // must then lose its mask and still not become usable.
    leafN->state->setFlag(g2serialObjectSourceData::noValue, true);
    objectN->autoMaskChanged(*leafN->state, leafN->key);
    EXPECT_FALSE(leafV->state->hasFlag(g2serialObjectSourceData::autoMask)) << "the unmask reaches V";
    EXPECT_FALSE(leafV->isUsable()) << "V's value from before the mask is not current";
    EXPECT_EQ((strings{"mask 1", "mask 0"}), registerSide.calls) << "registers hear the mask lifted, though V has no value";

    // The same value as before the mask reaches V as a new one.
    heard.calls.clear();
    // The same 3 as before the mask. An unchanged value is normally silent, so hearing both N and
    // V again shows that neither still counts its old value as current.
    reply("3");
    EXPECT_EQ((strings{"N 3", "V on"}), heard.calls);
    EXPECT_TRUE(leafV->isUsable());
}

// A copied group must own separate copies of its records, each with its own type and contents, and
// must not carry over the mark that it was updated.
TEST(sourceRecords, GroupsAndByteRecordsCopyWhatTheyCarry)
{
    gsourceDataGroup group;
    // Two flags are set so that the copy can show the difference: autoMask is carried over and
    // updated is not. The noValue expected on the copy was never set here, so a new group starts
    // with it.
    group.setFlag(g2serialObjectSourceData::autoMask, true);
    group.setFlag(g2serialObjectSourceData::updated, true);
    auto* bits = new gbyteSourceData;
    bits->value = 0x35;
    bits->bytes = "05";
    // A new record starts without a value, so the flag is cleared here to tell a copied state from
    // a freshly made one.
    bits->setFlag(g2serialObjectSourceData::noValue, false);
    group.add(bits);
    // A plain record beside the byte record: it shows that the copy keeps the order, and it serves
    // below as the record that has no data to give.
    group.add(new g2serialObjectSourceData);
    EXPECT_EQ(&group, bits->ownerGroup);
    // With two records the valid positions are 0 and 1. A position past the end or below zero
    // gives null instead of reading outside the group.
    EXPECT_EQ(nullptr, group.element(2));
    EXPECT_EQ(nullptr, group.element(-1));

    std::unique_ptr<g2serialObjectSourceData> copy(group.clone());
    EXPECT_EQ(g2serialObjectSourceData::noValue | g2serialObjectSourceData::autoMask, copy->flags) << "not updated";
    // The cast succeeds only if the clone made a record of the derived type; a copy through the
    // base class would have lost value and bytes.
    auto* copiedBits = dynamic_cast<gbyteSourceData*>(copy->element(0));
    ASSERT_NE(nullptr, copiedBits);
    EXPECT_NE(bits, copiedBits);
    // The copied record must point to the new group, as the old one would leave it tied to an
    // object with a lifetime of its own.
    EXPECT_EQ(copy.get(), copiedBits->ownerGroup);
    EXPECT_EQ(0x35u, copiedBits->value);
    EXPECT_STREQ("05", copiedBits->getData().c_str());
    EXPECT_FALSE(copiedBits->hasFlag(g2serialObjectSourceData::noValue));
    ASSERT_NE(nullptr, copy->element(1));
    EXPECT_TRUE(copy->element(1)->hasFlag(g2serialObjectSourceData::noValue));

    try {
        // Record 1 is of the base class, whose getData() throws instead of returning text.
        // ADD_FAILURE is reached only if no exception came, so a silent return also fails the
        // test.
        group.element(1)->getData();
        ADD_FAILURE();
    } catch (const gtextException& e) {
        EXPECT_STREQ("g2serialObjectSourceData::getData() was called", e.what());
    }
}

}
