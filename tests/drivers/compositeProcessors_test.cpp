/*
 * Checks the value processors that combine others, MULTIPLE, BIT COLLECTION and SUMMARY, along
 * with PARAMETER, which often serves as their simplest member. Some tests define whole objects
 * from keyword lines, call finish and start, send replies and read what was delivered from
 * heard.calls. Others build one processor on a recordingSink and call it directly with its
 * records. Those records form a tree, a group record with one element per member, whose noValue
 * and autoMask flags decide what is passed on to the owner. The expected lists are exact, so a
 * call too many fails a test just as a missing one does.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/gbitCollectionProcessor.h"
#include "drivers/gmultipleProcessor.h"
#include "drivers/gparameterProcessor.h"
#include "platform/registry.h"
#include "processorFixture.h"
#include "support/tempdir.h"

namespace {

TEST_F(driverProcessors, MultipleHoldsWhatItsMembersDeliveredLast)
{
    // Two members read the runs of READ for channels 1 and 2.
    define("M, DIGITAL", {{kwSOURCE, "MULTIPLE"},
                          {kwSOURCE, "DIGITAL NUMBER"},
                          {kwDATA, "READ, BLK"},
                          {kwPARAMETER, "CH, DIGITAL 1"},
                          {kwTYPE, "DECIMAL"},
                          {kwEND, ""},
                          {kwSOURCE, "DIGITAL STRINGS"},
                          {kwDATA, "READ, BLK"},
                          {kwPARAMETER, "CH, DIGITAL 2"},
                          {kwVALUE_STRING, "7, \"SEVEN\""},
                          {kwEND, ""},
                          {kwEND, ""},
                          {kwEND, ""}});
    finish();
    start("M");
    // Channel 1 feeds the number and channel 2 the text, where SEVEN stands for 7. The second "5"
    // is delivered again because member 2 has changed the object in between. The first "?" gives
    // the one loss; the second "?" and the missing reply on channel 1 add nothing until SEVEN
    // brings a value.
    reply("5", 1);
    reply("SEVEN", 2);
    reply("5", 1);
    reply("?", 2);
    reply("?", 2);
    noReply(1);
    reply("SEVEN", 2);
    EXPECT_EQ((strings{"M 5", "M 7", "M 5", "M lost", "M 7"}), heard.calls)
        << "a member's loss is the object's, told once until a value comes";
}

// A MULTIPLE of two PARAMETER members for a recording owner; its group record.
class multipleMasks : public driverProcessors {
protected:
    // The sink takes the owner's place and records each call. The group is declared after it and
    // so is destroyed first.
    std::unique_ptr<recordingSink> sink;
    gmultipleProcessor* multiple = nullptr;
    std::unique_ptr<g2serialObjectSourceData> group;

    void make(const char* rule)
    {
        // O only lends the sink a data object; the processor under test is the one made by build,
        // not O's own source.
        define("O, DIGITAL", {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
        sink = std::make_unique<recordingSink>(*driver.dataObjects.findElement(gstr("O")));
        multiple = dynamic_cast<gmultipleProcessor*>(
            build(*sink, "MULTIPLE",
                  {{kwAUTO_MASK, rule}, {kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwSOURCE, "PARAMETER"}, {kwEND, ""}}));
        ASSERT_NE(nullptr, multiple);
        group.reset(multiple->createSourceData());
        // New records are flagged noValue. Clearing the flag in the group and both members starts
        // each test as if values had arrived, so that the first loss is news and a flag set later
        // can be seen.
        group->setFlag(g2serialObjectSourceData::noValue, false);
        for (int32_t i = 0; i < 2; ++i)
            member(i).setFlag(g2serialObjectSourceData::noValue, false);
    }
    g2serialObjectSourceData& member(int32_t i) { return *group->element(i); }
    void mask(int32_t i, bool on)
    {
        // The flag has to be set first: autoMaskChanged is handed the record but not the new
        // state, and finds it there.
        member(i).setFlag(g2serialObjectSourceData::autoMask, on);
        multiple->autoMaskChanged(member(i), none);
    }
};

TEST_F(multipleMasks, AllMasksTheObjectWhenEveryMemberIsMasked)
{
    make("ALL");
    mask(0, true);
    // With ALL, one masked member of two is not enough.
    EXPECT_TRUE(sink->calls.empty());
    mask(1, true);
    EXPECT_EQ((strings{"mask 1"}), sink->calls);
    mask(0, false);
    EXPECT_EQ((strings{"mask 1", "mask 0"}), sink->calls);
    EXPECT_TRUE(group->hasFlag(g2serialObjectSourceData::noValue)) << "unmasked: a value must come first";
}

TEST_F(multipleMasks, SingleMasksTheObjectWhileAnyMemberIsMasked)
{
    make("SINGLE");
    mask(0, true);
    EXPECT_EQ((strings{"mask 1"}), sink->calls);
    mask(1, true);
    mask(0, false);
    // Member 1 was masked before member 0 was released, so there was never a moment without a
    // masked member and the owner hears nothing.
    EXPECT_EQ((strings{"mask 1"}), sink->calls);
    mask(1, false);
    EXPECT_EQ((strings{"mask 1", "mask 0"}), sink->calls);
}

TEST_F(multipleMasks, OneLossIsForwardedUntilAMemberDelivers)
{
    make("SINGLE");
    // The first loss is passed on and the second is not, as the object is already without a value.
    // The 4 from member 1 ends that state, so the next loss is news again, though it comes from
    // member 0, which reported one before.
    multiple->reportNoValue(member(0), none);
    multiple->reportNoValue(member(1), none);
    multiple->setDigital(member(1), none, 4);
    multiple->reportNoValue(member(0), none);
    EXPECT_EQ((strings{"lost", "4", "lost"}), sink->calls);
    EXPECT_FALSE(member(1).hasFlag(g2serialObjectSourceData::noValue)) << "the value passed through it";
}

TEST_F(driverProcessors, InvalidatingACompositeReachesEveryRecordInside)
{
    define("O, DIGITAL", {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
    recordingSink sink(*driver.dataObjects.findElement(gstr("O")));
    gvalueProcessor* multiple = build(sink, "MULTIPLE",
                                      {{kwSOURCE, "BIT COLLECTION"},
                                       {kwSECTION, ""},
                                       {kwDATA, "READ, BLK"},
                                       {kwTYPE, "HEX"},
                                       {kwMASK, "15"},
                                       {kwEND, ""},
                                       {kwSECTION, ""},
                                       {kwDATA, "READ, BLK"},
                                       {kwTYPE, "HEX"},
                                       {kwMASK, "240"},
                                       {kwEND, ""},
                                       {kwEND, ""},
                                       {kwSOURCE, "PARAMETER"},
                                       {kwEND, ""}});
    ASSERT_NE(nullptr, multiple);
    std::unique_ptr<g2serialObjectSourceData> group(multiple->createSourceData());
    // The whole tree, parents first: the group, the bit collection, its two sections and the
    // PARAMETER member. The sections lie two levels down, so an invalidate that stopped at the
    // direct members would miss them.
    std::vector<g2serialObjectSourceData*> records{group.get(), group->element(0), group->element(0)->element(0),
                                                   group->element(0)->element(1), group->element(1)};
    for (g2serialObjectSourceData* r : records) {
        ASSERT_NE(nullptr, r);
        EXPECT_TRUE(r->hasFlag(g2serialObjectSourceData::noValue)) << "a new record has no value";
        // Plain assignment also clears noValue, so the check below proves both that invalidate
        // sets it in each record and that it keeps autoMask.
        r->flags = g2serialObjectSourceData::autoMask;
    }
    multiple->invalidate(*group);
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(g2serialObjectSourceData::noValue | g2serialObjectSourceData::autoMask, records[i]->flags) << "record " << i;
}

TEST_F(driverProcessors, BitCollectionIsMaskedWhileAnySectionIs)
{
    define("O, DIGITAL", {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
    recordingSink sink(*driver.dataObjects.findElement(gstr("O")));
    auto* collection = dynamic_cast<gbitCollectionProcessor*>(build(sink, "BIT COLLECTION",
                                                                    {{kwSECTION, ""},
                                                                     {kwDATA, "READ, BLK"},
                                                                     {kwTYPE, "HEX"},
                                                                     {kwMASK, "15"},
                                                                     {kwEND, ""},
                                                                     {kwSECTION, ""},
                                                                     {kwDATA, "READ, BLK"},
                                                                     {kwOFFSET, "1"},
                                                                     {kwTYPE, "HEX"},
                                                                     {kwMASK, "15"},
                                                                     {kwEND, ""}}));
    ASSERT_NE(nullptr, collection);
    std::unique_ptr<g2serialObjectSourceData> group(collection->createSourceData());
    // Cleared so that the flag's return at the last unmasking can be seen.
    group->setFlag(g2serialObjectSourceData::noValue, false);
    // Goes through the section's own reference, so the test covers the way from a section up to
    // the collection as well as the rule itself.
    auto mask = [&](int32_t i, int32_t flag) { collection->sections[i]->reference.setAutoMask(*group->element(i), none, flag); };

    mask(0, 1);
    mask(1, 1);
    mask(0, 0);
    EXPECT_EQ((strings{"mask 1"}), sink.calls) << "one masked section masks the collection";
    EXPECT_FALSE(group->hasFlag(g2serialObjectSourceData::noValue));
    mask(1, 0);
    EXPECT_EQ((strings{"mask 1", "mask 0"}), sink.calls);
    EXPECT_TRUE(group->hasFlag(g2serialObjectSourceData::noValue)) << "unmasked: its bits are stale";
}

TEST_F(driverProcessors, SummaryCountsNamesOrTellsWhetherAnyIsOn)
{
    for (const char* item : {"beta, BISTATE", "Alpha, BISTATE", "gamma, BISTATE"})
        define(item, {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
    // One definition serves four kinds of owner, and the kind decides the result: DIGITAL and
    // ANALOG get the number of items that are on, BISTATE whether there is one, STRING their
    // names.
    for (const char* owner : {"COUNT, DIGITAL", "ANY, BISTATE", "NAMES, STRING", "LEVEL, ANALOG"})
        define(owner, {{kwSOURCE, "SUMMARY"},
                       {kwOBJECT, ""},
                       {kwOBJECT, "beta"},
                       {kwEND, ""},
                       {kwOBJECT, ""},
                       {kwOBJECT, "Alpha"},
                       {kwEND, ""},
                       {kwOBJECT, ""},
                       {kwOBJECT, "gamma"},
                       {kwEND, ""},
                       {kwEND, ""},
                       {kwEND, ""}});
    finish();
    std::vector<g2deviceDataObject*> items;
    // The order fixes the indexes used by set below: 0 is beta, 1 is Alpha, 2 is gamma.
    for (const char* name : {"beta", "Alpha", "gamma"})
        items.push_back(&enterDataObject(device, gstr(name)));
    for (const char* name : {"COUNT", "ANY", "NAMES", "LEVEL"})
        start(name);
    for (g2deviceDataObject* item : items)
        item->start();

    auto set = [&](int32_t i, int32_t on) {
        g2serialObjectParameterValueTreeLeaf& leaf = items[i]->leafFor(none);
        leaf.setBistate(leaf.key, on, 0);
    };
    set(0, 1);
    // Drops what the first item caused, including ANY going on, so that the list below holds only
    // later changes.
    heard.calls.clear();
    set(1, 1);
    set(2, 0);
    // Alpha stands before beta although beta is listed first and was switched on first. The names
    // are separated by a carriage return.
    EXPECT_EQ((strings{"COUNT 2", "NAMES «Alpha\rbeta»", "LEVEL 2/0"}), heard.calls)
        << "ANY was on from the first; gamma off changes nothing";

    heard.calls.clear();
    set(0, 0);
    set(1, 0);
    // Three owners change at each step, but ANY changes only when the last item goes off.
    EXPECT_EQ((strings{"COUNT 1", "NAMES «Alpha»", "LEVEL 1/0", "COUNT 0", "ANY off", "NAMES «»", "LEVEL 0/0"}), heard.calls);
}

TEST_F(driverProcessors, SummaryByAProgramTakesObjectsOfAnyKindAndDeliversItsResult)
{
    define("N, DIGITAL", {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
    define("CALC, STRING", {{kwSOURCE, "SUMMARY"},
                            {kwOBJECT, ""},
                            {kwOBJECT, "N"},
                            {kwEND, ""},
                            {kwPROGRAM, ""},
                            {kwCODE, "10 N = N + 1"},
                            {kwCODE, "20 RESULT$ = TRIGGER$ + STR$(N)"},
                            {kwEND, ""},
                            {kwEND, ""},
                            {kwEND, ""}});
    finish();
    g2deviceDataObject& n = enterDataObject(device, gstr("N"));
    start("CALC");
    n.start();
    g2serialObjectParameterValueTreeLeaf& leaf = n.leafFor(none);
    // The 5 sets off the run but does not enter the sum: N in the program is a variable of its
    // own, so N + 1 gives 1 and not 6.
    leaf.setDigital(leaf.key, 5, 0);
    // The calls are indexed below, so there must be one; more than one would mean that a single
    // value ran the program twice.
    ASSERT_EQ(1u, heard.calls.size());
    EXPECT_EQ(0u, heard.calls[0].find("CALC «CALC")) << heard.calls[0];
    EXPECT_NE(std::string::npos, heard.calls[0].find("1»")) << "a run of its own: the program's variables start anew";
}

TEST_F(driverProcessors, ParameterHandsItsDefaultToEveryInstanceAtTheStart)
{
    // PERSISTENT YES reads the store at the start: a store of its own.
    isolatedEnvironment env;
    // Lets go of a store that may still be open from before, so that the next access opens one
    // inside env.
    registryClose();
    define("CH_LEVEL, ANALOG", {{kwPARAMETER, "CH, DIGITAL 0"},
                                {kwELEMENTS, "2"},
                                {kwSOURCE, "PARAMETER"},
                                {kwDEFAULT, "2.5"},
                                {kwPERSISTENT, "YES"},
                                {kwEND, ""},
                                {kwEND, ""}});
    define("NAME, STRING", {{kwSOURCE, "PARAMETER"}, {kwDEFAULT, "\"pompe 1\""}, {kwEND, ""}, {kwEND, ""}});
    define("FREE, DIGITAL", {{kwSOURCE, "PARAMETER"}, {kwEND, ""}, {kwEND, ""}});
    finish();
    g2deviceDataObject& level = start("CH_LEVEL");
    // Adds an instance for channel 3 before the station starts, so CH_LEVEL has two instances to
    // hand its default to. Each call lists the value twice because of ELEMENTS 2.
    level.leafFor(channel(3));
    start("NAME");
    start("FREE");
    EXPECT_TRUE(heard.calls.empty()) << "nothing before the station starts";
    ASSERT_TRUE(hasParameterProcessors());

    startParameterProcessors();
    EXPECT_EQ((strings{"NAME «pompe 1»", "CH_LEVEL 2.5/0 2.5/0", "CH_LEVEL 2.5/0 2.5/0"}), heard.calls)
        << "the newest first; FREE has no DEFAULT";
    EXPECT_TRUE(level.findLeaf(channel(3))->isUsable());

    heard.calls.clear();
    // A second start must not repeat the defaults: the single call expected below comes from the
    // new channel 4.
    startParameterProcessors();
    level.leafFor(channel(4));
    EXPECT_EQ((strings{"CH_LEVEL 2.5/0 2.5/0"}), heard.calls) << "each once; a later instance as it comes";
    // Closed while env still exists, as env is a local and goes when the test ends.
    registryClose();
}

TEST_F(driverProcessors, BitCollectionCombinesItsSections)
{
    // Bits 0..3 from the first two hex digits of the block, bits 4..7 from the next two.
    for (const char* owner : {"MAPPED, DIGITAL", "PLAIN, DIGITAL"}) {
        std::vector<line> lines{{kwSOURCE, "BIT COLLECTION"},
                                {kwMASK, "255"},
                                {kwSECTION, ""},
                                {kwDATA, "READ, BLK"},
                                {kwTYPE, "HEX"},
                                {kwWIDTH, "2"},
                                {kwMASK, "15"},
                                {kwEND, ""},
                                {kwSECTION, ""},
                                {kwDATA, "READ, BLK"},
                                {kwOFFSET, "2"},
                                {kwTYPE, "HEX"},
                                {kwWIDTH, "2"},
                                {kwMASK, "240"},
                                {kwEND, ""}};
        // Only MAPPED gets the map; PLAIN shows the combined number itself, so the two together
        // tell a wrong combination from a wrong mapping.
        if (owner[0] == 'M')
            lines.push_back({kwVALUE_MAP, "202, 1"});
        lines.push_back({kwEND, ""});
        lines.push_back({kwEND, ""});
        // The object's own line has to come first, as the lines after it belong to the block that
        // it opens.
        lines.insert(lines.begin(), {kwOBJECT, owner});
        ASSERT_EQ(setter::accepted, feed(lines)) << owner;
    }
    finish();
    start("MAPPED");
    start("PLAIN");
    reply("0530");
    // 0x0A gives its low four bits and 0x31 its high four: 0x0A | 0x30 = 0x3A, XOR 0xFF = 0xC5, or
    // 197. The map has no entry for 197, so MAPPED delivers it unchanged.
    reply("0A31");
    // Two digits reach only the first section. The second lies beyond the block, and without it
    // the whole object is lost, not just its bits 4 to 7.
    reply("05");
    reply("0530");
    EXPECT_EQ((strings{"MAPPED 1", "PLAIN 202", "MAPPED 197", "PLAIN 197", "MAPPED lost", "PLAIN lost", "MAPPED 1", "PLAIN 202"}),
              heard.calls)
        << "0x05 | 0x30 = 0x35, XOR 0xFF = 0xCA (202); a section beyond the block has no value";
}

TEST_F(driverProcessors, BitCollectionSectionsOfOneFieldWaitForEachOther)
{
    define("C, DIGITAL", {{kwSOURCE, "BIT COLLECTION"},
                          {kwSECTION, ""},
                          {kwDATA, "READ, BLK"},
                          {kwTYPE, "HEX"},
                          {kwWIDTH, "2"},
                          {kwMASK, "15"},
                          {kwEND, ""},
                          {kwSECTION, ""},
                          {kwDATA, "READ, BLK"},
                          {kwTYPE, "HEX"},
                          {kwWIDTH, "2"},
                          {kwMASK, "240"},
                          {kwEND, ""},
                          {kwEND, ""},
                          {kwEND, ""}});
    finish();
    // Takes the processor from the finished object, because sharedIndex is not visible in what is
    // delivered.
    auto* collection = dynamic_cast<gbitCollectionProcessor*>(driver.dataObjects.findElement(gstr("C"))->source.get());
    ASSERT_NE(nullptr, collection);
    ASSERT_EQ(2, collection->sharedIndex.count);
    // Each section has an entry that names the first section reading the same field.
    EXPECT_EQ(0, collection->sharedIndex[1]) << "the same bytes as the first section";
    start("C");
    reply("5A");
    reply("5A");
    // From 0x5A to 0xA5 both halves change. If the first section delivered at once, its new 5
    // would join the old 0x50 and 0x55, or 85, would be heard before 165. The repeated "5A" above
    // changes nothing and gives no call.
    reply("A5");
    EXPECT_EQ((strings{"C 90", "C 165"}), heard.calls) << "one delivery per reply, once both sections have read it";
}

}
