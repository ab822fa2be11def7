/*
 * Checks how a command/response template is read from keyword lines and turned into the bytes sent
 * to a device. The tests define templates in a driver held by the fixture, feed them lines through
 * parseAttribute and compare the answers: accepted, badValue, givenTwice, and complete or
 * incomplete at END. One test goes on to bind a template to a command, add device parameter values
 * and compare the frame that a serial transaction composes. The driver's table of error codes and
 * the global undefinedReferenceCount are shared state, so templates made in one test can affect
 * each other.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "stationobjects/g2command.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2serialTransaction.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"

namespace {

using line = std::pair<int32_t, const char*>;

class crTemplates : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so templates, commands and error codes
    // do not carry over between tests. Within one test they stay, which is why the loops below
    // give their templates different names.
    gdriver driver;

    // The counter is global and outlives the fixture, unlike the driver. It is zeroed on both
    // sides of a test because the first test compares it with an exact 3, and a leftover count
    // would break that.
    void SetUp() override { undefinedReferenceCount = 0; }
    void TearDown() override { undefinedReferenceCount = 0; }

    // The template is an element of the driver's own table, so the test must not delete the
    // pointer. The owner is set by hand before any line is fed, since an ERROR_CODE line also has
    // to agree with the driver's errorCodes.
    g2commandResponseTemplate* make(const char* name)
    {
        g2commandResponseTemplate* t = driver.templates.defineElement(gstr(name), undefinedReferenceCount);
        t->owner = &driver;
        return t;
    }
    // Feeds the lines as the reader does, each expected to be taken; the answer of the block's
    // END.
    static int block(gparseObject& o, std::initializer_list<line> lines)
    {
        // An END inside the list closes an element and must answer accepted like any other line. A
        // wrong answer is reported with its token and value, but the loop goes on, so the result
        // of the block's own END is still checked.
        for (const line& l : lines)
            EXPECT_EQ(setter::accepted, o.parseAttribute(l.first, gstr(l.second))) << l.first << " " << l.second;
        return o.parseAttribute(kwEND, gstr(""));
    }
};

TEST_F(crTemplates, ABlockComposesTheBytesADeviceReceives)
{
    g2commandResponseTemplate* t = make("SET");
    // LENGTH counts the fields after it except the last one, left out by SKIP_LAST 1: five bytes
    // of HELLO plus one packed byte give 6, without the closing CR. The bit field starts from mask
    // 255 and places RELAY at bit 0.
    EXPECT_EQ(setter::complete, block(*t, {
                                              {kwPARAMETER, "ADDRESS, DIGITAL"},
                                              {kwPARAMETER, "RELAY, BISTATE"},
                                              {kwCOMMAND_ELEMENT, "FIXED STRING"},
                                              {kwSTRING, "\"\\x02\""},
                                              {kwEND, ""},
                                              {kwCOMMAND_ELEMENT, "DIGITAL NUMBER"},
                                              {kwTEMPLATE_PARAM, "ADDRESS"},
                                              {kwTYPE, "HEX, A"},
                                              {kwWIDTH, "2, RIGHT, 0"},
                                              {kwEND, ""},
                                              {kwCOMMAND_ELEMENT, "LENGTH"},
                                              {kwSKIP_LAST, "1"},
                                              {kwTYPE, "BYTE"},
                                              {kwWIDTH, "1"},
                                              {kwEND, ""},
                                              {kwCOMMAND_ELEMENT, "STRING"},
                                              {kwDRIVER_PARAM, "TEXT"},
                                              {kwEND, ""},
                                              {kwCOMMAND_ELEMENT, "BIT FIELD"},
                                              {kwMASK, "255"},
                                              {kwTEMPLATE_PARAM, "0, RELAY"},
                                              {kwEND, ""},
                                              {kwCOMMAND_ELEMENT, "FIXED STRING"},
                                              {kwSTRING, "\"\\r\""},
                                              {kwEND, ""},
                                              {kwRESPONSE_ELEMENT, "REGEXP"},
                                              {kwPATTERN, "\"OK\""},
                                              {kwEND, ""},
                                              {kwERROR_ELEMENT, "NUMERICAL ERROR CODE"},
                                              {kwNAME, "FAULT"},
                                              {kwTYPE, "HEX"},
                                              {kwEND, ""},
                                              {kwERROR_CODE, "BUSY, NUMERICAL VALUE, 5"},
                                              {kwDELAY, "0.5"},
                                              {kwBUFFER_SIZE, "64"},
                                          }));
    EXPECT_EQ(1, t->defined);
    // DELAY is given in seconds and kept in milliseconds, so 0.5 becomes 500.
    EXPECT_EQ(500u, t->delay.milliseconds);
    EXPECT_EQ(64, t->bufferSize);
    // The six are the COMMAND_ELEMENT blocks; parameters, reply elements and error codes are kept
    // in tables of their own. The count is asserted first because the checks after it index the
    // array.
    ASSERT_EQ(6, t->commandElements.count);
    for (int32_t i = 0; i < t->commandElements.count; ++i)
        EXPECT_EQ(t, t->commandElements.data[i]->owningTemplate);
    EXPECT_EQ(1, t->responseElements.elements.count);
    EXPECT_EQ(1, t->errorElements.elements.count);
    const gerrorCodeValue* busy = t->errorCodes.findElement(gstr("BUSY"));
    ASSERT_NE(nullptr, busy);
    EXPECT_EQ(fieldForm::number, busy->form);
    EXPECT_EQ(5u, busy->number);
    // The name is entered in the driver as well as in the template. The driver's entry fixes
    // whether BUSY is a number or a text for all templates of that driver.
    EXPECT_EQ(fieldForm::number, driver.errorCodes.findElement(gstr("BUSY"))->form);

    g2command* command = driver.commands.defineElement(gstr("SWITCH"), undefinedReferenceCount);
    command->owner = &driver;
    // The command supplies the values for the parameters the template declared. ADDRESS 26 is 1A
    // in hex, which already fills the width of 2, so no zero is padded in front.
    EXPECT_EQ(setter::complete, block(*command, {
                                                    {kwCR_TEMPLATE, "SET"},
                                                    {kwTEMPLATE_PARAM, "ADDRESS, DIGITAL 26"},
                                                    {kwTEMPLATE_PARAM, "RELAY, BISTATE ON"},
                                                }));
    // TEXT comes from the device, not from the command: the template's STRING element names it by
    // DRIVER_PARAM, and the transaction gets this table as its second argument.
    g2driverParameterValueHashtable device;
    gtypedValue* text = device.defineElement(gstr("TEXT"), undefinedReferenceCount);
    text->kind = valueKind::string;
    text->text = "HELLO";

    struct row {
        const char* name;
        const char* relay;
        // The literals are split because a hex escape in C++ takes every hex digit that follows:
        // "\x021A" would be read as one escape instead of STX, '1' and 'A'.
        std::string bytes;
    } rows[] = {
        // STX, the address in hex, the count of the next two fields, the text, the packed bits, CR.
        {"relay on clears bit 0", "BISTATE ON",
         std::string("\x02"
                     "1A"
                     "\x06"
                     "HELLO"
                     "\xFE"
                     "\r")},
        {"relay off", "BISTATE OFF",
         std::string("\x02"
                     "1A"
                     "\x06"
                     "HELLO"
                     "\xFF"
                     "\r")},
    };
    for (const row& r : rows) {
        const char* next = nullptr;
        // The RELAY value is overwritten in place inside the command, so each row needs a new
        // transaction built after this line to compose with the new state.
        ASSERT_EQ(1, command->templateValues.findValue(gstr("RELAY"))->parse(r.relay, next)) << r.name;
        g2serialTransaction run(*command, &device, nullptr);
        ASSERT_TRUE(run.composed()) << r.name;
        ASSERT_EQ(1, run.command().count()) << r.name;
        const gstr& sent = run.command().strings[0];
        // The string is built with its length, so a zero byte in the frame would be compared too
        // instead of ending the text early.
        EXPECT_EQ(r.bytes, std::string(sent.c_str(), static_cast<size_t>(sent.length))) << r.name;
        EXPECT_EQ(gframeList::noPause, run.command().delays[0]) << r.name;
    }
    // Named by the template only, the driver must define them: its parameter TEXT and, by its
    // own ERROR_CODE lines, the error codes FAULT and BUSY.
    EXPECT_EQ(3, undefinedReferenceCount);
}

TEST_F(crTemplates, Completeness)
{
    // These element blocks are spliced line by line into the rows, each with its own END, so that
    // a row differs from its neighbours just in what END has to judge.
    const line response[] = {{kwRESPONSE_ELEMENT, "REGEXP"}, {kwPATTERN, "\"OK\""}, {kwEND, ""}};
    const line error[] = {{kwERROR_ELEMENT, "NUMERICAL ERROR CODE"}, {kwNAME, "FAULT"}, {kwTYPE, "HEX"}, {kwEND, ""}};
    const line command[] = {{kwCOMMAND_ELEMENT, "FIXED STRING"}, {kwSTRING, "X"}, {kwEND, ""}};
    // The rows show the rule at END: a response or error element needs both a buffer size and a
    // delay above 0, and these two without a reply element are incomplete as well. An error code
    // needs an error element. An empty block is complete.
    struct row {
        const char* name;
        std::initializer_list<line> lines;
        int end;
    } rows[] = {
        {"buffer and response without delay", {{kwBUFFER_SIZE, "64"}, response[0], response[1], response[2]}, setter::incomplete},
        {"buffer, delay and response",
         {{kwBUFFER_SIZE, "64"}, {kwDELAY, "0.5"}, response[0], response[1], response[2]},
         setter::complete},
        {"buffer, delay 0 and response",
         {{kwBUFFER_SIZE, "64"}, {kwDELAY, "0"}, response[0], response[1], response[2]},
         setter::incomplete},
        {"buffer and delay without reply elements", {{kwBUFFER_SIZE, "64"}, {kwDELAY, "1"}}, setter::incomplete},
        {"error element without buffer", {error[0], error[1], error[2], error[3]}, setter::incomplete},
        {"command elements only", {command[0], command[1], command[2]}, setter::complete},
        {"nothing at all", {}, setter::complete},
        {"error code without error element",
         {command[0], command[1], command[2], {kwERROR_CODE, "E, NUMERICAL VALUE, 1"}},
         setter::incomplete},
        {"error code with error element",
         {{kwBUFFER_SIZE, "8"}, {kwDELAY, "1"}, error[0], error[1], error[2], error[3], {kwERROR_CODE, "E, NUMERICAL VALUE, 1"}},
         setter::complete},
    };
    int n = 0;
    // Names T0, T1 and so on give each row an untouched template. The driver is shared, and two
    // rows define the error code E; both use NUMERICAL VALUE, so they do not clash.
    for (const row& r : rows) {
        std::string name = "T" + std::to_string(n++);
        g2commandResponseTemplate* t = make(name.c_str());
        EXPECT_EQ(r.end, block(*t, r.lines)) << r.name;
    }
    // Until END a missing DELAY reads as forever, which keeps "not given" apart from a given 0.
    // END of a block that needs no delay turns it into 0 ms.
    g2commandResponseTemplate* unset = make("UNSET");
    EXPECT_TRUE(unset->delay.isForever()) << "DELAY not given until END";
    EXPECT_EQ(setter::complete, block(*unset, {}));
    EXPECT_EQ(0u, unset->delay.milliseconds);
}

TEST_F(crTemplates, LinesAndTheirAnswers)
{
    // Each row feeds a single line and no END, so the answer is that of the line alone. The error
    // code numbers mark the limit of 32 unsigned bits: 4294967295 is taken, 4294967296 is refused.
    struct row {
        const char* name;
        int32_t token;
        const char* value;
        int result;
    } rows[] = {
        {"element of two words", kwCOMMAND_ELEMENT, "LENGTH, STRING", setter::badValue},
        {"element of no kind", kwCOMMAND_ELEMENT, "NUMERICAL VALUE", setter::badValue},
        {"element not a word", kwCOMMAND_ELEMENT, "0", setter::badValue},
        {"response element of an error kind", kwRESPONSE_ELEMENT, "NUMERICAL ERROR CODE", setter::badValue},
        {"error element DATA", kwERROR_ELEMENT, "DATA", setter::badValue},
        {"delay", kwDELAY, "0.5", setter::accepted},
        {"delay not a number", kwDELAY, "soon", setter::badValue},
        {"buffer size 0", kwBUFFER_SIZE, "0", setter::badValue},
        {"buffer size -5", kwBUFFER_SIZE, "-5", setter::badValue},
        {"buffer size with text", kwBUFFER_SIZE, "10x", setter::badValue},
        {"parameter", kwPARAMETER, "P, DIGITAL, 1, OPEN, 2, CLOSED", setter::accepted},
        {"parameter of no type", kwPARAMETER, "P, COLOR", setter::badValue},
        {"error code numerical", kwERROR_CODE, "E, NUMERICAL VALUE, 4294967295", setter::accepted},
        {"error code empty text", kwERROR_CODE, "E, STRING VALUE, \"\"", setter::accepted},
        {"error code without number", kwERROR_CODE, "E, NUMERICAL VALUE", setter::badValue},
        {"error code, number too large", kwERROR_CODE, "E, NUMERICAL VALUE, 4294967296", setter::badValue},
        {"error code, more items", kwERROR_CODE, "E, NUMERICAL VALUE, 1, 2", setter::badValue},
        {"error code of another kind word", kwERROR_CODE, "E, DIGITAL, 1", setter::badValue},
        {"error code empty name", kwERROR_CODE, "\"\", NUMERICAL VALUE, 1", setter::badValue},
        {"error code name alone", kwERROR_CODE, "E", setter::badValue},
    };
    int n = 0;
    for (const row& r : rows) {
        std::string name = "T" + std::to_string(n++);
        g2commandResponseTemplate* t = make(name.c_str());
        EXPECT_EQ(r.result, t->parseAttribute(r.token, gstr(r.value))) << r.name;
        // Several rows define E, first as a number and then as a text. Without emptying the
        // driver's table, the kind left by "error code numerical" would make "error code empty
        // text" answer badValue instead of accepted.
        driver.errorCodes.deleteAllEntries();
    }

    g2commandResponseTemplate* t = make("TWICE");
    EXPECT_EQ(setter::accepted, t->parseAttribute(kwPARAMETER, gstr("P, DIGITAL, 1, OPEN, 2, CLOSED")));
    // A repeated line must leave the first one in force: P stays DIGITAL with 2 named CLOSED,
    // though the second line says ANALOG.
    EXPECT_EQ(setter::givenTwice, t->parseAttribute(kwPARAMETER, gstr("P, ANALOG")));
    const gparameterDeclaration* p = t->parameters.findElement(gstr("P"));
    EXPECT_EQ(valueKind::digital, p->type);
    EXPECT_EQ(gparameterDeclaration::templateParameter, p->kind);
    EXPECT_STREQ("CLOSED", p->getValueName(2).c_str());
    // A delay of 0 counts as given here, so the next DELAY is a repeat, even though END does not
    // accept 0 for a template with reply elements.
    EXPECT_EQ(setter::accepted, t->parseAttribute(kwDELAY, gstr("0")));
    EXPECT_EQ(setter::givenTwice, t->parseAttribute(kwDELAY, gstr("1")));
    EXPECT_EQ(setter::accepted, t->parseAttribute(kwBUFFER_SIZE, gstr("8")));
    EXPECT_EQ(setter::givenTwice, t->parseAttribute(kwBUFFER_SIZE, gstr("16")));
    EXPECT_EQ(setter::accepted, t->parseAttribute(kwERROR_CODE, gstr("E, STRING VALUE, \"x\"")));
    EXPECT_EQ(setter::givenTwice, t->parseAttribute(kwERROR_CODE, gstr("E, STRING VALUE, \"y\"")));
    EXPECT_EQ("x", std::string(t->errorCodes.findElement(gstr("E"))->textValue.c_str()));
}

TEST_F(crTemplates, AnErrorCodeNameHasOneKindInTheDriver)
{
    g2commandResponseTemplate* first = make("FIRST");
    g2commandResponseTemplate* second = make("SECOND");
    EXPECT_EQ(setter::accepted, first->parseAttribute(kwERROR_CODE, gstr("FAULT, NUMERICAL VALUE, 3")));
    // The second template has no FAULT of its own yet; the refusal comes from the kind the first
    // template entered in the driver. OTHER is a new name and may be a text.
    EXPECT_EQ(setter::badValue, second->parseAttribute(kwERROR_CODE, gstr("FAULT, STRING VALUE, \"3\"")));
    EXPECT_EQ(setter::accepted, second->parseAttribute(kwERROR_CODE, gstr("OTHER, STRING VALUE, \"3\"")));
    g2commandResponseTemplate* third = make("THIRD");
    EXPECT_EQ(setter::accepted, third->parseAttribute(kwERROR_CODE, gstr("FAULT, NUMERICAL VALUE, 9"))) << "values may differ";
    // Only the kind is shared across the driver. The number belongs to the template, so the third
    // one holds 9 while the first was given 3.
    EXPECT_EQ(9u, third->errorCodes.findElement(gstr("FAULT"))->number);
}

}
