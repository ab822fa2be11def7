/*
 * Exercises how a command of a driver is built from keyword lines and what it holds afterwards.
 * The fixture opens one command, READ, and feeds it lines through parseAttribute; while a data
 * block or command element is open, the same call reaches that inner block, so an END closes the
 * innermost one first. The command's own END then matches the template values against the response
 * template named by CR_TEMPLATE. Names used before they are defined are counted in the global
 * undefinedReferenceCount, which the tests share and must reset.
 */
#include <gtest/gtest.h>

#include "stationobjects/g2command.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparameterDeclaration.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/glengthCommandElement.h"

namespace {

// A driver with one command, opened as the driver's COMMAND line opens it.
class driverCommand : public ::testing::Test {
protected:
    // Holds the command and the templates by name, so a template that a line mentions can be
    // looked up here afterwards.
    gdriver driver;
    g2command* command = nullptr;

    void SetUp() override
    {
        // The count is global and outlives a test, so it is zeroed on both sides; otherwise the
        // exact counts expected below would depend on which tests ran before.
        undefinedReferenceCount = 0;
        command = driver.commands.defineElement(gstr("READ"), undefinedReferenceCount);
        // Set by hand, because defineElement is given just the name and the count. CR_TEMPLATE
        // needs the owner to reach the driver's templates.
        command->owner = &driver;
    }
    void TearDown() override { undefinedReferenceCount = 0; }

    // Returns the setter code unchanged, so a test sees whether the line was taken, refused or
    // repeated.
    int line(int32_t token, const char* value) { return command->parseAttribute(token, gstr(value)); }
    // Closes whatever is innermost. An inner block answers accepted, the command itself answers
    // complete or incomplete.
    int end() { return command->parseAttribute(kwEND, gstr("")); }

    g2commandResponseTemplate* defineTemplate(const char* name)
    {
        // Makes the template known to the driver before the command names it, so CR_TEMPLATE adds
        // no undefined reference.
        g2commandResponseTemplate* t = driver.templates.defineElement(gstr(name), undefinedReferenceCount);
        t->owner = &driver;
        return t;
    }
};

TEST_F(driverCommand, LinesAndTheirAnswers)
{
    // Expected answer per line. Times are given in seconds and kept in milliseconds: 4294968 s
    // would be 4294968000 ms, above the largest 32-bit value 4294967295, hence a bad value.
    struct row {
        const char* name;
        int32_t token;
        const char* value;
        int result;
    } rows[] = {
        {"buffer size", kwBUFFER_SIZE, "64", setter::accepted},
        {"buffer size 0", kwBUFFER_SIZE, "0", setter::badValue},
        {"buffer size -5", kwBUFFER_SIZE, "-5", setter::badValue},
        {"buffer size with text", kwBUFFER_SIZE, "10x", setter::badValue},
        {"retries 0", kwRETRIES, "0", setter::badValue},
        {"retries", kwRETRIES, "3", setter::accepted},
        {"time-out", kwTIMEOUT, "0.5", setter::accepted},
        {"time-out 0", kwTIMEOUT, "0", setter::badValue},
        {"time-out negative", kwTIMEOUT, "-1", setter::badValue},
        {"time-out beyond any finite wait", kwTIMEOUT, "4294968", setter::badValue},
        {"template", kwCR_TEMPLATE, "POLL", setter::accepted},
        {"template empty", kwCR_TEMPLATE, "\"\"", setter::badValue},
        {"template two names", kwCR_TEMPLATE, "A, B", setter::badValue},
        {"template value", kwTEMPLATE_PARAM, "ADDRESS, DIGITAL 5", setter::accepted},
        {"template value, comma form", kwTEMPLATE_PARAM, "ADDRESS, DIGITAL, 5", setter::accepted},
        {"template value bistate", kwTEMPLATE_PARAM, "POWER, BISTATE ON", setter::accepted},
        {"template value text", kwTEMPLATE_PARAM, "LABEL, STRING \"A, B\"", setter::accepted},
        {"template value without value", kwTEMPLATE_PARAM, "ADDRESS", setter::badValue},
        {"template value empty name", kwTEMPLATE_PARAM, "\"\", DIGITAL 5", setter::badValue},
        {"template value not a number", kwTEMPLATE_PARAM, "ADDRESS, DIGITAL five", setter::badValue},
        {"template value other word", kwTEMPLATE_PARAM, "POWER, BISTATE MAYBE", setter::badValue},
        {"template value more items", kwTEMPLATE_PARAM, "ADDRESS, DIGITAL 5, 6", setter::badValue},
        {"parameter", kwPARAMETER, "MODE, DIGITAL, 1, OPEN, 2, CLOSED", setter::accepted},
        {"parameter without type", kwPARAMETER, "MODE", setter::badValue},
        {"internal parameter", kwINTERNAL_PARAM, "SPEED, ANALOG", setter::accepted},
        {"data block empty name", kwDATA, "\"\"", setter::badValue},
        {"data block two names", kwDATA, "A, B", setter::badValue},
        {"unknown keyword", kwMASK, "1", setter::unknown},
    };
    for (const row& r : rows) {
        // A new command for each row, because a field already set by an earlier row would answer
        // givenTwice and hide the answer under test.
        g2command fresh;
        fresh.owner = &driver;
        EXPECT_EQ(r.result, fresh.parseAttribute(r.token, gstr(r.value))) << r.name;
    }
}

TEST_F(driverCommand, EachFieldOnce)
{
    // A refused line must not count as the first one: -5 is rejected, 10 is still accepted, and 20
    // is then the repetition that leaves 10 in place.
    EXPECT_EQ(setter::badValue, line(kwBUFFER_SIZE, "-5"));
    EXPECT_EQ(setter::accepted, line(kwBUFFER_SIZE, "10")) << "a refused line sets nothing";
    EXPECT_EQ(setter::givenTwice, line(kwBUFFER_SIZE, "20"));
    EXPECT_EQ(10, command->bufferSize);
    EXPECT_EQ(setter::accepted, line(kwRETRIES, "2"));
    EXPECT_EQ(setter::givenTwice, line(kwRETRIES, "2"));
    EXPECT_EQ(setter::accepted, line(kwTIMEOUT, "1.5"));
    EXPECT_EQ(setter::givenTwice, line(kwTIMEOUT, "2"));
    // 1.5 s became 1500 ms, and the refused 2 did not replace it.
    EXPECT_EQ(1500u, command->timeout.milliseconds);
    EXPECT_EQ(setter::accepted, line(kwCR_TEMPLATE, "POLL"));
    EXPECT_EQ(setter::givenTwice, line(kwCR_TEMPLATE, "POLL"));
    EXPECT_EQ(setter::accepted, line(kwTEMPLATE_PARAM, "P, DIGITAL 1"));
    EXPECT_EQ(setter::givenTwice, line(kwTEMPLATE_PARAM, "P, DIGITAL 2"));
    // The second value for P is refused by name, so the stored integer is still 1 and not 2.
    EXPECT_EQ(1u, command->templateValues.findValue(gstr("P"))->integer);
    EXPECT_EQ(setter::accepted, line(kwINTERNAL_PARAM, "N, DIGITAL"));
    // Internal and ordinary parameters share one set of names. N is refused here although both the
    // keyword and the type differ from the first declaration.
    EXPECT_EQ(setter::givenTwice, line(kwPARAMETER, "N, ANALOG"));
    EXPECT_EQ(setter::accepted, line(kwDATA, "BLOCK"));
    // Goes to the open block and opens an element in it, which then takes the STRING line. Two
    // levels are open, so two ENDs follow.
    EXPECT_EQ(setter::accepted, line(kwCOMMAND_ELEMENT, "FIXED STRING"));
    EXPECT_EQ(setter::accepted, line(kwSTRING, "X"));
    EXPECT_EQ(setter::accepted, end()) << "the element's END";
    EXPECT_EQ(setter::accepted, end()) << "the block's END";
    // Sent after both ENDs so that it reaches the command, which compares the name with its
    // finished blocks.
    EXPECT_EQ(setter::givenTwice, line(kwDATA, "BLOCK"));
}

TEST_F(driverCommand, DataBlocksHoldCommandElementsButNoDataElement)
{
    ASSERT_EQ(setter::accepted, line(kwDATA, "BLOCK"));
    g2commandData* block = command->dataBlocks.findElement(gstr("BLOCK"));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(command, block->owner);
    EXPECT_EQ(setter::badValue, line(kwCOMMAND_ELEMENT, "DATA"));
    EXPECT_EQ(setter::badValue, line(kwCOMMAND_ELEMENT, "LENGTH, STRING"));
    // The two refused elements left nothing behind, so the block is still empty. An incomplete END
    // does not close it either: the next COMMAND_ELEMENT lands in the same block.
    EXPECT_EQ(setter::incomplete, end()) << "a block without elements";
    ASSERT_EQ(setter::accepted, line(kwCOMMAND_ELEMENT, "LENGTH"));
    ASSERT_EQ(1, block->elements.count);
    // The element is tied to the command, not merely to the block that contains it.
    EXPECT_EQ(command, block->elements.data[0]->owningCommand);
    EXPECT_NE(nullptr, dynamic_cast<glengthCommandElement*>(block->elements.data[0]));
    EXPECT_EQ(setter::accepted, line(kwTYPE, "BYTE"));
    EXPECT_EQ(setter::accepted, line(kwWIDTH, "1"));
    EXPECT_EQ(setter::accepted, end());
    EXPECT_EQ(setter::accepted, end());
    EXPECT_EQ(1, block->defined);
    // After the second END no inner block is open, so further lines go to the command again.
    EXPECT_EQ(nullptr, command->openChild);
}

TEST_F(driverCommand, ValuesTypeTheTemplateParameters)
{
    g2commandResponseTemplate* polled = defineTemplate("POLL");
    ASSERT_EQ(setter::accepted, polled->parseAttribute(kwPARAMETER, gstr("LEVEL, ANALOG")));
    ASSERT_EQ(setter::accepted, line(kwCR_TEMPLATE, "POLL"));
    ASSERT_EQ(setter::accepted, line(kwTEMPLATE_PARAM, "LEVEL, ANALOG 2.5"));
    ASSERT_EQ(setter::accepted, line(kwTEMPLATE_PARAM, "UNIT, DIGITAL 3"));
    // Here the values meet the template: LEVEL agrees with its analog declaration, while UNIT is
    // unknown there and gets added with the type of its value.
    EXPECT_EQ(setter::complete, end());
    EXPECT_EQ(1, command->defined);
    gparameterDeclaration* unit = polled->parameters.findElement(gstr("UNIT"));
    ASSERT_NE(nullptr, unit);
    EXPECT_EQ(valueKind::digital, unit->type);
    EXPECT_EQ(gparameterDeclaration::templateParameter, unit->kind);
    EXPECT_EQ(1, undefinedReferenceCount) << "UNIT is named, not declared, by the template";
}

TEST_F(driverCommand, ATypeClashClearsTheTemplate)
{
    g2commandResponseTemplate* polled = defineTemplate("POLL");
    ASSERT_EQ(setter::accepted, polled->parseAttribute(kwPARAMETER, gstr("LEVEL, ANALOG")));
    ASSERT_EQ(setter::accepted, line(kwCR_TEMPLATE, "POLL"));
    // The clash with the analog LEVEL is not noticed on this line, which is accepted; it shows at
    // END, where values and template are compared.
    ASSERT_EQ(setter::accepted, line(kwTEMPLATE_PARAM, "LEVEL, DIGITAL 2"));
    EXPECT_EQ(setter::incomplete, end());
    // The command lets go of the template and stays undefined, so it cannot be taken for a usable
    // one.
    EXPECT_EQ(nullptr, command->commandTemplate);
    EXPECT_EQ(0, command->defined);
}

TEST_F(driverCommand, ATemplateDefinedLaterIsTypedByTheValues)
{
    ASSERT_EQ(setter::accepted, line(kwCR_TEMPLATE, "LATER"));
    // Naming a template that does not exist yet creates its entry and counts it as undefined.
    EXPECT_EQ(1, undefinedReferenceCount);
    ASSERT_EQ(setter::accepted, line(kwTEMPLATE_PARAM, "LEVEL, DIGITAL 2"));
    EXPECT_EQ(setter::complete, end());
    g2commandResponseTemplate* later = driver.templates.findElement(gstr("LATER"));
    // The entry made by the forward reference is the one the command points to; the later
    // definition must fill this same object for the pointer to stay right.
    ASSERT_EQ(command->commandTemplate, later);
    EXPECT_EQ(&driver, later->owner);
    EXPECT_EQ(valueKind::digital, later->parameters.findElement(gstr("LEVEL"))->type);
    // The template's own declaration then gives the type again and defines the name.
    ASSERT_NE(nullptr, driver.templates.defineElement(gstr("LATER"), undefinedReferenceCount));
    // Until declared, LEVEL had the type of the value, digital. The declaration wins and is no
    // repetition, which also brings the count back to 0.
    EXPECT_EQ(setter::accepted, later->parseAttribute(kwPARAMETER, gstr("LEVEL, ANALOG")));
    EXPECT_EQ(valueKind::analog, later->parameters.findElement(gstr("LEVEL"))->type);
    EXPECT_EQ(0, undefinedReferenceCount);
}

TEST_F(driverCommand, ValuesWithoutTemplateAreIncomplete)
{
    ASSERT_EQ(setter::accepted, line(kwTEMPLATE_PARAM, "LEVEL, DIGITAL 2"));
    // The value line alone is accepted, since CR_TEMPLATE could still follow; END is the first
    // point where its absence is certain.
    EXPECT_EQ(setter::incomplete, end());
}

TEST_F(driverCommand, TheReplyWaitIsNeverForever)
{
    EXPECT_TRUE(command->timeout.isForever()) << "not given";
    // An unset time-out means forever, so replyWait falls back to the template's DELAY, and to 0
    // when there is no template.
    EXPECT_EQ(0u, command->replyWait().milliseconds) << "no template yet";
    g2commandResponseTemplate* polled = defineTemplate("POLL");
    ASSERT_EQ(setter::accepted, polled->parseAttribute(kwDELAY, gstr("0.25")));
    ASSERT_EQ(setter::accepted, line(kwCR_TEMPLATE, "POLL"));
    EXPECT_EQ(250u, command->replyWait().milliseconds);
    ASSERT_EQ(setter::accepted, line(kwTIMEOUT, "2"));
    // The command's own 2 s takes precedence over the template's 250 ms.
    EXPECT_EQ(2000u, command->replyWait().milliseconds);
}

}
