/*
 * Creates data items by their type word, feeds them keyword lines and compares the text they
 * append with the state of the registers or the result of the program they name. Registers and
 * programs live in global tables and are found by name, so a test fills the tables first and
 * empties them between rows. The item's text is produced on demand, so a register changed after
 * the item was built shows in the next text. The last test puts several items into one
 * gbusDataAnswer and checks the replies that reach a recording port.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dataItemTest.h"
#include "definition/gkeywordTokens.h"
#include "definition/gqlbusRequest.h"
#include "registers/gregister.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/gbitFieldDataItem.h"
#include "drivers/gbusDataAnswer.h"
#include "registers/gdataItemFactory.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "registers/gstringDataItem.h"
#include "support/recordingAnswerPort.h"
#include "support/scriptedAnswers.h"
#include "support/waitUntil.h"

namespace {
using line = dataItemLine;

class gdataItems : public dataItemTest {
protected:
    void TearDown() override
    {
        // A register left in the global tables would be found under its name by the next test. The
        // items local to a test are already gone when this runs.
        emptyStationTables();
        dataItemTest::TearDown();
    }

    // A register of any kind, valid, in the state given.
    static gregister& bistate(const char* name, int32_t set)
    {
        // Gives the entry of that name, made on first use. The reference returned lets a test set
        // further flags, such as a mask or an error, on the same register the item reads.
        gregister* reg = gregisterTable.crossReferenceElement(gstr(name), undefinedReferenceCount);
        reg->getBistateSupplement();
        reg->error = 0;
        reg->state = set;
        return *reg;
    }
    static gregister& stringRegister(const char* name, const char* text)
    {
        gregister* reg = gregisterTable.crossReferenceElement(gstr(name), undefinedReferenceCount);
        reg->getStringSupplement()->setValue(gstr(text), valueChange::restored);
        // The error flag has to be clear for the text to be used: an item writes its error text in
        // place of the value of a register in error.
        reg->error = 0;
        return *reg;
    }
    // The item of that type word, fed the lines and its END.
    static std::unique_ptr<gdataItem> item(int32_t word, const std::vector<line>& lines, int atEnd = setter::complete)
    {
        std::unique_ptr<gdataItem> made = createDataItem(word);
        EXPECT_NE(nullptr, made);
        for (const line& l : lines)
            EXPECT_EQ(setter::accepted, made->parseAttribute(l.token, gstr(l.value))) << l.value;
        // END goes in after the lines have been accepted one by one, and its answer tells whether
        // together they make a usable item.
        EXPECT_EQ(atEnd, made->parseAttribute(kwEND, gstr("")));
        return made;
    }
};

std::string hex(const std::string& s)
{
    char buffer[8];
    std::string out;
    // Read as unsigned char because a negative char would be widened to eight digits, such as
    // FFFFFFC8, instead of two.
    for (unsigned char c : s) {
        std::snprintf(buffer, sizeof buffer, "%02X", c);
        out += buffer;
    }
    return out;
}

} // namespace

// Bits 0 to 5 come from registers and are inverted where the mask has a 1. Bit 6 is set when bit 5
// ends up clear, which keeps the byte between 0x20 and 0x5F. ON1 and ON2 give 0x03, plus 0x40
// makes 43; mask 3 turns the two bits off and leaves 40; mask 33 alone is 0x21, whose bit 5 is
// set, so nothing is added. SUBSTITUTE_BITS gives first the bits for registers in error, then
// those for masked ones, and the mask does not touch them.
TEST_F(gdataItems, BitFieldsPackSixStates)
{
    struct row {
        const char* what;
        std::vector<line> lines;
        const char* expected; // the byte, in hexadecimal
    } rows[] = {
        {"bits 0 and 1 set, bit 6 for a clear bit 5", {{kwREGISTER, "0, ON1"}, {kwREGISTER, "1, ON2"}}, "43"},
        {"the mask inverts them", {{kwREGISTER, "0, ON1"}, {kwREGISTER, "1, ON2"}, {kwMASK, "3"}}, "40"},
        {"all six set",
         {{kwREGISTER, "0, ON1"},
          {kwREGISTER, "1, ON2"},
          {kwREGISTER, "2, ON3"},
          {kwREGISTER, "3, ON4"},
          {kwREGISTER, "4, ON5"},
          {kwREGISTER, "5, ON6"}},
         "3F"},
        {"a clear register", {{kwREGISTER, "0, OFF"}}, "40"},
        {"no register writes the mask alone", {{kwMASK, "33"}}, "21"},
        {"a masked bit 2 takes its substitute", {{kwREGISTER, "2, MASKED"}, {kwSUBSTITUTE_BITS, "0, 4"}}, "44"},
        {"whatever the mask", {{kwREGISTER, "2, MASKED"}, {kwSUBSTITUTE_BITS, "0, 4"}, {kwMASK, "4"}}, "44"},
        {"a register in error takes the error bits", {{kwREGISTER, "3, FAILED"}, {kwSUBSTITUTE_BITS, "8, 0"}}, "48"},
    };
    for (const row& r : rows) {
        for (const char* name : {"ON1", "ON2", "ON3", "ON4", "ON5", "ON6"})
            bistate(name, 1);
        bistate("OFF", 0);
        // Its state is 0, so the bit 2 in the expected 44 can only come from the substitute.
        bistate("MASKED", 0).operatorMasked = 1;
        bistate("FAILED", 1).error = 1;
        std::unique_ptr<gdataItem> bits = item(kwBIT_FIELD, r.lines);
        EXPECT_EQ(r.expected, hex(text(*bits))) << r.what;
        // Empties the table so that the next row starts with registers free of these flags.
        gregisterTable.deleteAllEntries();
    }
}

// RIGHT and LEFT name the side the text keeps to. At width 6, "abc" with RIGHT gets three fill
// characters before it, and a longer text loses its beginning; LEFT does both at the other end.
// The fill character also replaces control bytes, so it matters even without a width.
TEST_F(gdataItems, StringFields)
{
    struct row {
        const char* what;
        const char* format;
        const char* value;
        const char* expected;
    } rows[] = {
        {"filled before a short text", "\"*\", 6, RIGHT", "abc", "***abc"},
        {"filled after it", "\"*\", 6, LEFT", "abc", "abc***"},
        {"the last bytes of a long text", "\"*\", 6, RIGHT", "abcdefgh", "cdefgh"},
        {"the first bytes", "\"*\", 6, LEFT", "abcdefgh", "abcdef"},
        {"no width: the text as it is", "\"*\"", "abcdefgh", "abcdefgh"},
        {"a control byte becomes the fill", "\"_\"", "a\tb", "a_b"},
    };
    for (const row& r : rows) {
        stringRegister("S", r.value);
        std::unique_ptr<gdataItem> field = item(kwSTRING, {{kwREGISTER, "S"}, {kwFORMAT, r.format}});
        EXPECT_EQ(r.expected, text(*field)) << r.what;
        gregisterTable.deleteAllEntries();
    }
}

TEST_F(gdataItems, RegisterItemsWriteTheirMaskedAndErrorTexts)
{
    gregister& on = bistate("B", 1);
    std::unique_ptr<gdataItem> status =
        item(kwREGISTER_STATUS,
             {{kwREGISTER, "B"}, {kwON_STRING, "ON"}, {kwOFF_STRING, "OFF"}, {kwERROR_STRING, "\"\""}, {kwMASKED_STRING, "M"}});
    EXPECT_EQ("ON", text(*status));
    on.state = 0;
    EXPECT_EQ("OFF", text(*status));
    on.latch = 2;
    EXPECT_EQ("ON", text(*status)) << "latched until acknowledged";
    on.error = 1;
    EXPECT_EQ("", text(*status)) << "an empty error text";
    // The error is still set, so this shows that a mask comes before an error, just as the error
    // came before the latch and the state.
    on.autoMasked = 1;
    EXPECT_EQ("M", text(*status));

    gregister& s = stringRegister("S", "abc");
    std::unique_ptr<gdataItem> field = item(kwSTRING, {{kwREGISTER, "S"}, {kwFORMAT, "\"*\", 4, LEFT"}, {kwERROR_STRING, "E"}});
    s.error = 1;
    EXPECT_EQ("E", text(*field));
    // Another mask flag than the one used above, with the same effect: the masked text wins over
    // the error text E.
    s.interruptMasked = 1;
    EXPECT_EQ("", text(*field)) << "no masked text given: an empty one";
}

TEST_F(gdataItems, ProcessorItemsAppendTheirResult)
{
    struct row {
        const char* what;
        const char* code;
        const char* expected;
    } rows[] = {
        {"the result text", "10 RESULT$ = \"R\" + TRIGGER$", "RLIRE"},
        {"no result", "10 A = 1", ""},
        {"a result that is not printable", "10 RESULT$ = CHR$(7)", ""},
        {"a program that never ends stops at its statement limit", "10 GOTO 10", ""},
    };
    gqlbusRequest request;
    // The program sees this name as TRIGGER$, so "R" + TRIGGER$ gives RLIRE.
    request.name = "LIRE";
    // The statement limit is a script error, which the user is told of.
    scriptedAnswers user;
    user.answer(messageAnswer::ok);
    for (const row& r : rows) {
        gprogramDefinition* p = programTable.defineElement(gstr("P"), undefinedReferenceCount);
        ASSERT_EQ(setter::accepted, p->parseAttribute(kwCODE, gstr(r.code))) << r.what;
        ASSERT_EQ(setter::complete, p->parseAttribute(kwEND, gstr(""))) << r.what;
        std::unique_ptr<gdataItem> processor = item(kwPROCESSOR, {{kwPROGRAM, "P"}});
        gstr out;
        // appendTo() adds to what is already there, so the text has to start empty.
        out.setLength(0);
        processor->appendTo(request, out);
        // Built from the stated length, so bytes after a zero byte would be compared too.
        EXPECT_EQ(r.expected, std::string(out.c_str(), static_cast<size_t>(out.length))) << r.what;
        // The item is dropped before the table is emptied, so it does not outlive the program it
        // refers to.
        processor.reset();
        programTable.deleteAllEntries();
    }
    // The question can come after appendTo() has returned, hence the wait. Only the endless
    // program is expected to ask; a result that is not printable is left out without a word to the
    // user.
    ASSERT_TRUE(waitUntil([&] { return user.questions().size() == 1; }));
    // A PROGRAM whose block never came runs nothing.
    std::unique_ptr<gdataItem> undefined = item(kwPROCESSOR, {{kwPROGRAM, "ABSENT"}});
    EXPECT_EQ("", text(*undefined));
}

TEST_F(gdataItems, KeywordLines)
{
    bistate("B", 0);
    // Makes A an analog register beforehand, which is why a STRING item that names it is refused.
    gregisterTable.crossReferenceElement(gstr("A"), undefinedReferenceCount)->getAnalogSupplement();
    // Register bits run from 0 to 5, because bit 6 is derived, and masks and substitutes from 0 to
    // 63. A bit field without any line is complete, while the other items need their text,
    // register or program first. Texts that would make an item pointless when empty, such as the
    // fixed text and the on text, are refused as bad values.
    const keywordCase rows[] = {
        {"bit 6", kwBIT_FIELD, {{kwREGISTER, "6, B"}}, setter::badValue},
        {"a bit without a name", kwBIT_FIELD, {{kwREGISTER, "1"}}, setter::badValue},
        {"an empty name", kwBIT_FIELD, {{kwREGISTER, "1, \"\""}}, setter::badValue},
        {"a bit twice", kwBIT_FIELD, {{kwREGISTER, "1, B"}, {kwREGISTER, "1, B"}}, setter::givenTwice},
        {"a mask of 64", kwBIT_FIELD, {{kwMASK, "64"}}, setter::badValue},
        {"a mask twice", kwBIT_FIELD, {{kwMASK, "1"}, {kwMASK, "1"}}, setter::givenTwice},
        {"one substitute", kwBIT_FIELD, {{kwSUBSTITUTE_BITS, "1"}}, setter::badValue},
        {"a substitute of 64", kwBIT_FIELD, {{kwSUBSTITUTE_BITS, "1, 64"}}, setter::badValue},
        {"no bit at all is complete", kwBIT_FIELD, {{kwEND, ""}}, setter::complete},
        {"an empty fixed text", kwFIXED_STRING, {{kwSTRING, "\"\""}}, setter::badValue},
        {"a fixed text twice", kwFIXED_STRING, {{kwSTRING, "a"}, {kwSTRING, "b"}}, setter::givenTwice},
        {"a fixed item without text", kwFIXED_STRING, {{kwEND, ""}}, setter::incomplete},
        {"a string item alone", kwSTRING, {{kwEND, ""}}, setter::incomplete},
        {"a string item over an analog register", kwSTRING, {{kwREGISTER, "A"}}, setter::badValue},
        {"two fill characters", kwSTRING, {{kwFORMAT, "ab"}}, setter::badValue},
        {"a width without alignment", kwSTRING, {{kwFORMAT, "\"*\", 6"}}, setter::badValue},
        {"a width of 0", kwSTRING, {{kwFORMAT, "\"*\", 0, LEFT"}}, setter::badValue},
        {"another alignment word", kwSTRING, {{kwFORMAT, "\"*\", 6, CENTER"}}, setter::badValue},
        {"a status without texts", kwREGISTER_STATUS, {{kwREGISTER, "B"}, {kwEND, ""}}, setter::incomplete},
        {"an empty on text", kwREGISTER_STATUS, {{kwON_STRING, "\"\""}}, setter::badValue},
        {"a processor without program", kwPROCESSOR, {{kwEND, ""}}, setter::incomplete},
    };
    expectAnswers(rows);
    // A keyword that names no kind of item gives a null pointer, so a caller has to check before
    // using the result.
    EXPECT_EQ(nullptr, createDataItem(kwBOOLEAN));
}

TEST_F(gdataItems, QueriesAnswerWithTheItemsInOrder)
{
    bistate("B", 1);
    gqlbusRequest request;
    request.opcode = 'Q';
    gbusDataAnswer query(request);
    const std::vector<line> lines = {
        {kwDATA, "FIXED STRING"}, {kwSTRING, "12"},    {kwEND, ""},           {kwDATA, "REGISTER STATUS"},
        {kwREGISTER, "B"},        {kwON_STRING, "ON"}, {kwOFF_STRING, "OFF"}, {kwEND, ""},
    };
    // DATA opens an item, and the lines up to END go to it. That END closes only the item, so the
    // query answers accepted; the next END, with no item open, completes the query itself.
    for (const line& l : lines)
        ASSERT_EQ(setter::accepted, query.parseAttribute(l.token, gstr(l.value))) << l.value;
    ASSERT_EQ(setter::complete, query.parseAttribute(kwEND, gstr("")));

    recordingAnswerPort port;
    // The 2 is the number of bytes the request's fixed texts account for. "QX" has just that many,
    // so the items are asked.
    query.answer(port, gstr("QX"), 2);
    // One byte more than the fixed texts read: refused before any item is asked.
    query.answer(port, gstr("QX!"), 2);
    std::vector<recordingQlbusChannel::reply> sent = port.replies.sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(sclQlbusReplyChannel::acknowledgement, sent[0].kind);
    EXPECT_EQ('Q', sent[0].valueByte);
    // The fixed text 12 comes first and then ON, since B is set: the order of the DATA blocks is
    // the order in the answer.
    EXPECT_EQ("12ON", sent[0].text);
    EXPECT_EQ(sclQlbusReplyChannel::refusal, sent[1].kind);
    EXPECT_EQ("PRM##", sent[1].text);

    gbusDataAnswer empty(request);
    // A query needs at least one item.
    EXPECT_EQ(setter::incomplete, empty.parseAttribute(kwEND, gstr("")));
    // NUMBER and a text that is no keyword get the same answer: a DATA value must name a kind of
    // item.
    EXPECT_EQ(setter::badValue, empty.parseAttribute(kwDATA, gstr("NUMBER")));
    EXPECT_EQ(setter::badValue, empty.parseAttribute(kwDATA, gstr("PAS UN MOT")));
}
