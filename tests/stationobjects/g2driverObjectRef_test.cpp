/*
 * Checks how a g2driverObjectRef turns its keyword lines into a place in a command's reply and
 * hands the bytes found there to its owner, and how a gvalueSection turns such bytes into a masked
 * number. The fixture builds one driver with a template, a command and a reading object that point
 * to each other. A reference is then used in a fixed order: setAttribute for its lines,
 * setDefaults, resolve, and update with a transaction that carries a match record. Two small owner
 * classes write down the calls they receive, and the tests compare those notes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "stationobjects/g2command.h"
#include "stationobjects/g2driverObjectRef.h"
#include "stationobjects/g2serialObject.h"
#include "definition/g2serialObjectSourceData.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/gvalueSection.h"
#include "drivers/g2replyMatcher.h"
#include "drivers/g2serialTransaction.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gmatchRecord.h"

namespace {

using record = g2serialObjectSourceData;
using line = std::pair<int32_t, const char*>;

// The owner of a reference: notes the bytes it is handed, or the loss.
class bytesOwner {
public:
    explicit bytesOwner(g2serialObject& context) : context(context) {}
    g2serialObject& context;
    // Kept in call order and compared as a whole, so one expected string also proves that no
    // second call was made.
    std::vector<std::string> calls;

    // There is no base class and no override here: the reference takes its owner as a template
    // argument, so these member names and signatures must fit what it calls.
    g2serialObject* ownerContext() { return &context; }
    void decode(record&, const g2driverParameterValueHashtable&, const char* bytes, int32_t length)
    {
        // The bytes may point into the middle of a reply, where the block is followed by ">" and
        // not by a terminator, so the length has to bound the copy.
        calls.emplace_back(bytes, static_cast<size_t>(length));
    }
    // None of the expectations contains "mask", so an unexpected call would fail the comparison
    // instead of passing unnoticed.
    void autoMaskChanged(record&, const g2driverParameterValueHashtable&) { calls.push_back("mask"); }
    void reportNoValue(record&, const g2driverParameterValueHashtable&) { calls.push_back("lost"); }
};

// A value definition: notes each section's value.
class sectionOwner : public gvalueSectionOwner {
public:
    explicit sectionOwner(g2serialObject& context) : context(context) {}
    g2serialObject& context;
    std::vector<std::string> calls;
    g2serialObject* ownerContext() override { return &context; }
    // Left unrecorded, so a change of availability cannot disturb comparisons that look at values
    // and losses alone.
    void sectionAvailabilityChanged(record&, const g2driverParameterValueHashtable&, int32_t) override {}
    void sectionNoValue(record&, const g2driverParameterValueHashtable&, int32_t a) override
    {
        calls.push_back("lost " + std::to_string(a));
    }
    void sectionValue(record&, const g2driverParameterValueHashtable&, uint32_t value, int32_t a) override
    {
        // The index is the one the section was built with: value 4608 from section 3 is noted as
        // "4608 3".
        calls.push_back(std::to_string(value) + " " + std::to_string(a));
    }
};

// A driver whose command READ (parameter CH, internal parameter IN) runs a template with the
// reply "<", a DATA block BLK, ">"; the reading data object declares CH.
class dataReference : public ::testing::Test {
protected:
    // Declared ahead of crTemplate and therefore destroyed after it, since the template keeps a
    // pointer to the driver. command and context point to elements made in this driver's tables.
    gdriver driver;
    g2commandResponseTemplate crTemplate;
    g2command* command = nullptr;
    g2serialObject* context = nullptr;
    // Match positions are pointers into this array: "<" is at index 0, the block at 1 to 10 and
    // ">" at 11.
    char reply[16] = "<0123456789>";

    void SetUp() override
    {
        // This count outlives a single fixture and is passed to defineElement below, so it is
        // cleared before and after each test to keep one test from affecting the next.
        undefinedReferenceCount = 0;
        crTemplate.owner = &driver;
        const line lines[] = {
            {kwRESPONSE_ELEMENT, "REGEXP"},
            {kwPATTERN, "\"<\""},
            {kwEND, ""},
            {kwRESPONSE_ELEMENT, "DATA"},
            {kwNAME, "BLK"},
            {kwPATTERN, "#*"},
            {kwEND, ""},
            {kwRESPONSE_ELEMENT, "REGEXP"},
            {kwPATTERN, "\">\""},
            {kwEND, ""},
            {kwERROR_ELEMENT, "REGEXP"},
            {kwPATTERN, "\"ERR\""},
            {kwEND, ""},
            {kwBUFFER_SIZE, "16"},
            {kwDELAY, "1"},
        };
        for (const line& l : lines)
            ASSERT_EQ(setter::accepted, crTemplate.parseAttribute(l.first, gstr(l.second))) << l.second;
        // The END lines in the table each closed one element and were merely accepted. This one
        // finds no element open and closes the template itself, hence the different result.
        ASSERT_EQ(setter::complete, crTemplate.parseAttribute(kwEND, gstr("")));
        command = driver.commands.defineElement(gstr("READ"), undefinedReferenceCount);
        command->owner = &driver;
        command->commandTemplate = &crTemplate;
        ASSERT_EQ(setter::accepted, command->setAttribute(kwPARAMETER, gstr("CH, DIGITAL")));
        // IN is declared internal beside the ordinary CH, which lets the Completeness test show
        // that a reference may give a value to CH but not to IN.
        ASSERT_EQ(setter::accepted, command->setAttribute(kwINTERNAL_PARAM, gstr("IN, DIGITAL")));
        // The command is given no END line in this fixture, so it is marked as defined by hand.
        command->defined = 1;
        context = driver.dataObjects.defineElement(gstr("OBJ"), undefinedReferenceCount);
        context->setOwner(&driver);
        // The reading object declares CH with a value, whereas the command's declaration of CH
        // states only the type.
        ASSERT_EQ(setter::accepted, context->setAttribute(kwPARAMETER, gstr("CH, DIGITAL 0")));
    }
    void TearDown() override { undefinedReferenceCount = 0; }

    // A failed ASSERT leaves only this function and not the test that called it. The test then
    // goes on with a half-defined object, so the first message is the one that counts.
    template <class referenceType>
    static void feed(referenceType& r, std::initializer_list<line> lines)
    {
        for (const line& l : lines)
            ASSERT_EQ(setter::accepted, r.setAttribute(l.first, gstr(l.second))) << l.second;
    }
    // The response list's record as if the reply had matched; the block is "0123456789".
    void matched(gmatchRecord& r) { r.positions = {reply, reply + 1, reply + 11, reply + 12}; }
};

// All rows go to the same reference, so their order matters. A refused line must leave its keyword
// open: three bad DATA lines are followed by an accepted one, and only the next is givenTwice.
// OFFSET_PARAM may be repeated, and PARAMETER may be repeated for another name but not for CH
// again.
TEST_F(dataReference, Keywords)
{
    bytesOwner owner(*context);
    g2driverObjectRef<bytesOwner> ref(owner);
    const struct {
        int32_t token;
        const char* value;
        int expected;
    } rows[] = {
        {kwDATA, "READ", setter::badValue},
        {kwDATA, ", BLK", setter::badValue},
        {kwDATA, "READ,", setter::badValue},
        {kwDATA, "READ, BLK, X", setter::badValue},
        {kwDATA, "READ, BLK", setter::accepted},
        {kwDATA, "READ, BLK", setter::givenTwice},
        {kwKEY, "(", setter::badValue},
        {kwKEY, "\"K\"", setter::accepted},
        {kwKEY, "\"K\"", setter::givenTwice},
        {kwOFFSET, "x", setter::badValue},
        {kwOFFSET, "2147483647", setter::badValue},
        {kwOFFSET, "1, 2", setter::badValue},
        {kwOFFSET, "-1", setter::accepted},
        {kwOFFSET, "2", setter::givenTwice},
        {kwOFFSET_PARAM, "CH", setter::badValue},
        {kwOFFSET_PARAM, "CH, 1, 2", setter::accepted},
        {kwOFFSET_PARAM, "CH, 3, 1", setter::accepted},
        {kwPARAMETER, "CH, DIGITAL 1", setter::accepted},
        {kwPARAMETER, "CH, DIGITAL 2", setter::givenTwice},
        {kwPARAMETER, ", DIGITAL 2", setter::badValue},
        {kwTYPE, "8 BITS", setter::unknown},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.expected, ref.setAttribute(r.token, gstr(r.value))) << r.token << " " << r.value;
    EXPECT_EQ(command, ref.request);
    // The refused "CH" without numbers has added no entry; the two full lines for the same name
    // have added one each.
    EXPECT_EQ(2, ref.offsetParameters.count);
}

// A single line can be acceptable while the whole is not, which shows only in isComplete. A
// negative OFFSET needs something that can move the start forward first, a KEY or an OFFSET_PARAM,
// or it would point before the block. A PARAMETER has to name one the command declares, with the
// same type, and not an internal one.
TEST_F(dataReference, Completeness)
{
    const struct {
        const char* name;
        std::vector<line> lines;
        int complete;
    } rows[] = {
        {"DATA only", {{kwDATA, "READ, BLK"}}, 1},
        {"no DATA", {{kwOFFSET, "1"}}, 0},
        {"a negative OFFSET alone", {{kwDATA, "READ, BLK"}, {kwOFFSET, "-1"}}, 0},
        {"a negative OFFSET after a KEY", {{kwDATA, "READ, BLK"}, {kwOFFSET, "-1"}, {kwKEY, "\"5\""}}, 1},
        {"a negative OFFSET with OFFSET_PARAM", {{kwDATA, "READ, BLK"}, {kwOFFSET, "-1"}, {kwOFFSET_PARAM, "CH, 0, 1"}}, 1},
        {"a PARAMETER the command declares", {{kwDATA, "READ, BLK"}, {kwPARAMETER, "CH, DIGITAL 2"}}, 1},
        {"a PARAMETER of another type", {{kwDATA, "READ, BLK"}, {kwPARAMETER, "CH, STRING x"}}, 0},
        {"a PARAMETER internal to the command", {{kwDATA, "READ, BLK"}, {kwPARAMETER, "IN, DIGITAL 2"}}, 0},
    };
    for (const auto& r : rows) {
        bytesOwner owner(*context);
        g2driverObjectRef<bytesOwner> ref(owner);
        for (const line& l : r.lines)
            ASSERT_EQ(setter::accepted, ref.setAttribute(l.first, gstr(l.second))) << r.name;
        ref.setDefaults();
        EXPECT_EQ(r.complete, ref.isComplete()) << r.name;
    }
}

// The start is counted from the block's first byte or, with a KEY, from the byte after the key.
// Key "45" ends at 6, so OFFSET -6 gives 0 and the whole block, while -7 gives -1 and loses the
// value. A start of 10 equals the block's length and is lost too, as no byte remains. Key ">" does
// stand in the reply, but just behind the block, so the search must stop at the block's end.
TEST_F(dataReference, UpdateFindsItsBytesOrLosesTheValue)
{
    const struct {
        const char* name;
        std::vector<line> lines;
        // The value CH has for the row. With OFFSET 1 and "CH, 0, 2", a CH of 3 gives 1 + 3 * 2 =
        // 7 and so "789". With CH at 2147483647, two offsets of one byte per step already add
        // 4294967294, so the sum has to be kept in more than 32 bits.
        uint32_t ch;
        const char* expected;
    } rows[] = {
        {"the whole block", {}, 0, "0123456789"},
        {"an offset", {{kwOFFSET, "3"}}, 0, "3456789"},
        {"the last byte", {{kwOFFSET, "9"}}, 0, "9"},
        {"an offset at the block's end", {{kwOFFSET, "10"}}, 0, "lost"},
        {"back onto the key", {{kwOFFSET, "-1"}, {kwKEY, "\"0\""}}, 0, "0123456789"},
        {"after the key", {{kwKEY, "\"45\""}}, 0, "6789"},
        {"back to the block's start", {{kwKEY, "\"45\""}, {kwOFFSET, "-6"}}, 0, "0123456789"},
        {"back before the block", {{kwKEY, "\"45\""}, {kwOFFSET, "-7"}}, 0, "lost"},
        {"a key absent from the block", {{kwKEY, "\">\""}}, 0, "lost"},
        {"a parameter's offset", {{kwOFFSET, "1"}, {kwOFFSET_PARAM, "CH, 0, 2"}}, 3, "789"},
        // In 32 bits these would come back to the block's byte 5.
        {"offsets that would wrap",
         {{kwOFFSET, "5"}, {kwOFFSET_PARAM, "CH, 0, 1"}, {kwOFFSET_PARAM, "CH, 0, 1"}, {kwOFFSET_PARAM, "CH, 0, 1, 2"}},
         2147483647u,
         "lost"},
    };
    for (const auto& r : rows) {
        bytesOwner owner(*context);
        g2driverObjectRef<bytesOwner> ref(owner);
        ASSERT_EQ(setter::accepted, ref.setAttribute(kwDATA, gstr("READ, BLK")));
        for (const line& l : r.lines)
            ASSERT_EQ(setter::accepted, ref.setAttribute(l.first, gstr(l.second))) << r.name;
        ref.setDefaults();
        ref.resolve();
        // Stops the test here if the names READ and BLK did not lead to a data entry, before
        // update has to rely on it.
        ASSERT_NE(nullptr, ref.dataEntry) << r.name;
        g2serialTransaction run;
        gmatchRecord m(reply, crTemplate.responseElements);
        matched(m);
        // The transaction is given the address of m, so m has to stay alive until update has run.
        run.useMatchRecord(&m);
        g2driverParameterValueHashtable values;
        gtypedValue ch(gtypedValue::digital);
        ch.name = "CH";
        ch.integer = r.ch;
        values.setValue(ch);
        record holder;
        // The record starts out as one that holds a value, so that a loss is a change from that
        // state.
        holder.setFlag(record::noValue, false);
        ref.update(holder, values, run);
        EXPECT_EQ((std::vector<std::string>{r.expected}), owner.calls) << r.name;
    }
}

// Three ways to have no block: the DATA element did not match, the reply matched the error list,
// or there is no match record. Each has to end in exactly one report of a lost value, and decode
// must not be called with leftover bytes.
TEST_F(dataReference, NoBlockWithoutItsMatch)
{
    bytesOwner owner(*context);
    g2driverObjectRef<bytesOwner> ref(owner);
    ASSERT_EQ(setter::accepted, ref.setAttribute(kwDATA, gstr("READ, BLK")));
    ref.setDefaults();
    ref.resolve();
    g2driverParameterValueHashtable none;
    auto lostWith = [&](const gmatchRecord* m) {
        g2serialTransaction run;
        run.useMatchRecord(m);
        record holder;
        holder.setFlag(record::noValue, false);
        // The cases share one owner, so its notes are emptied to let each case see only its own
        // call.
        owner.calls.clear();
        ref.update(holder, none, run);
        return owner.calls == std::vector<std::string>{"lost"};
    };
    gmatchRecord unmatched(reply, crTemplate.responseElements);
    matched(unmatched);
    // Three elements need four positions. Entry 2 is where the block ends and ">" begins, so
    // without it the block has a start but no length.
    unmatched.positions[2] = nullptr;
    EXPECT_TRUE(lostWith(&unmatched)) << "the DATA element did not match";
    gmatchRecord errorReply(reply, crTemplate.errorElements);
    // The error list has one element and so two positions. Entry 1 is the end of that element
    // here, and reading it as the start of BLK would yield bytes that are no block.
    errorReply.positions = {reply, reply + 3};
    EXPECT_TRUE(lostWith(&errorReply)) << "an error reply holds no block";
    EXPECT_TRUE(lostWith(nullptr)) << "no reply";
}

// Here the match record comes from a real matcher and is not filled in by hand. The leading "xx"
// fits no element and is passed over, BLK becomes "1234", and key "2" leaves "34" for the owner.
TEST_F(dataReference, AReplyReadByTheMatcherHandsItsBlockOver)
{
    bytesOwner owner(*context);
    g2driverObjectRef<bytesOwner> ref(owner);
    ASSERT_EQ(setter::accepted, ref.setAttribute(kwDATA, gstr("READ, BLK")));
    ASSERT_EQ(setter::accepted, ref.setAttribute(kwKEY, gstr("\"2\"")));
    ref.setDefaults();
    ref.resolve();
    g2serialTransaction run(*command, nullptr, nullptr);
    g2replyMatcher matcher(run, crTemplate, 16);
    exchangeOutcome outcome = exchangeOutcome::pending;
    // The matcher takes one character at a time, and only the outcome after the last one, ">", is
    // checked.
    for (char c : std::string("xx<1234>"))
        outcome = matcher.take(c);
    ASSERT_EQ(exchangeOutcome::validReply, outcome);
    record holder;
    ref.update(holder, g2driverParameterValueHashtable(), run);
    EXPECT_EQ((std::vector<std::string>{"34"}), owner.calls);
}

// Rotation comes before the mask: 0x12 rotated left by 8 is 0x1200, so mask 65280 keeps 4608 while
// mask 255 leaves 0. A second MASK number is the xor value: 18 xor 15 is 29. ROTATE_PARAM adds to
// the fixed rotation, so 4 plus a CH of 4 turns 1 into 256. Rotating 2 by -1 gives 1.
TEST_F(dataReference, ASectionRotatesXorsAndMasks)
{
    struct row {
        std::vector<line> lines;
        const char* byte;
        const char* expected;
    } rows[] = {
        {{{kwROTATE_LEFT, "8"}, {kwMASK, "65280"}}, "\x12", "4608 3"},
        {{{kwROTATE_LEFT, "8"}, {kwMASK, "255"}}, "\x12", "0 3"},
        {{{kwROTATE_LEFT, "-1"}, {kwMASK, "4294967295"}}, "\x02", "1 3"},
        {{{kwMASK, "255, 15"}}, "\x12", "29 3"},
        {{{kwROTATE_LEFT, "4"}, {kwROTATE_PARAM, "CH, 0, 1"}, {kwMASK, "4294967295"}}, "\x01", "256 3"},
    };
    for (const row& r : rows) {
        sectionOwner owner(*context);
        gvalueSection section(owner, 3);
        feed(section, {{kwDATA, "READ, BLK"}, {kwTYPE, "BYTE"}, {kwWIDTH, "1"}});
        for (const line& l : r.lines)
            ASSERT_EQ(setter::accepted, section.setAttribute(l.first, gstr(l.second))) << l.second;
        ASSERT_EQ(setter::complete, section.setAttribute(kwEND, gstr("")));
        g2driverParameterValueHashtable values;
        gtypedValue ch(gtypedValue::digital);
        ch.name = "CH";
        ch.integer = 4;
        values.setValue(ch);
        record holder;
        // Called directly with one byte, without resolve or a transaction, so this tests the
        // conversion apart from the search for the block.
        section.decode(holder, values, r.byte, 1);
        EXPECT_EQ((std::vector<std::string>{r.expected}), owner.calls) << r.lines.front().second;
        EXPECT_FALSE(holder.hasFlag(record::noValue));
    }

    sectionOwner owner(*context);
    gvalueSection section(owner, 0);
    EXPECT_EQ(setter::accepted, section.setAttribute(kwROTATE_LEFT, gstr("-1")));
    // A right turn is stored as the equal left turn, -1 as 31. Amounts of 32 and -32 are refused,
    // as the loop below shows.
    EXPECT_EQ(31, section.maskRotation.rotateLeft);
    // A new section for each bad value, since the one above already has its ROTATE_LEFT and would
    // answer givenTwice.
    for (const char* bad : {"32", "-32", "x"})
        EXPECT_EQ(setter::badValue, gvalueSection(owner, 0).setAttribute(kwROTATE_LEFT, gstr(bad))) << bad;
    EXPECT_EQ(setter::givenTwice, section.setAttribute(kwROTATE_LEFT, gstr("1")));
    EXPECT_EQ(setter::badValue, section.setAttribute(kwMASK, gstr("1, 2, 3")));
    EXPECT_EQ(setter::badValue, section.setAttribute(kwTYPE, gstr("SIGNED BYTE")));
    EXPECT_EQ(setter::incomplete, section.setAttribute(kwEND, gstr(""))) << "no MASK";

    // A number that cannot be read loses the value.
    sectionOwner reading(*context);
    gvalueSection decimal(reading, 2);
    feed(decimal, {{kwDATA, "READ, BLK"}, {kwTYPE, "DECIMAL"}, {kwMASK, "255"}});
    record holder;
    holder.setFlag(record::noValue, false);
    // "x" has no digit, so the field cannot be decoded and the section reports the loss with its
    // own index, 2, in place of a value.
    decimal.decode(holder, g2driverParameterValueHashtable(), "x", 1);
    EXPECT_EQ((std::vector<std::string>{"lost 2"}), reading.calls);
}

}
