/*
 * Checks the elements that make up a driver's command, from the keyword lines that define them to
 * the bytes they send. An element receives its lines one at a time, each answered as accepted,
 * badValue, givenTwice or unknown, and its END line answers whether the definition is complete. It
 * then encodes into the part list of its field in two passes: the value pass writes values, or
 * placeholders for fields that measure others, and the measure pass replaces those placeholders.
 * The fixture shares one driver, one template and one command among all elements of a test, so a
 * parameter declared by one element binds the type for the next. Part lists are not emptied
 * between encodings; a test clears them when it needs a fresh result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "base/gstrBytes.h"
#include "stationobjects/g2command.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparameterDeclaration.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/ganalogCommandElement.h"
#include "stationobjects/gbistateCommandElement.h"
#include "stationobjects/gbitFieldCommandElement.h"
#include "stationobjects/gchecksumCommandElement.h"
#include "stationobjects/gdelayCommandElement.h"
#include "stationobjects/gdigitalNumberCommandElement.h"
#include "stationobjects/gdigitalStringsCommandElement.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gfixedStringCommandElement.h"
#include "stationobjects/gnumberType.h"
#include "stationobjects/glengthCommandElement.h"
#include "stationobjects/gstringCommandElement.h"
#include "support/keywordLines.h"

namespace {

using line = std::pair<int32_t, const char*>;

// A driver with one template and one command that runs it, the values a device and the command
// give, and a command of `fieldCount` fields being built.
class commandElements : public ::testing::Test {
protected:
    // The three objects stand for the three scopes of a parameter: DRIVER_PARAM is declared in the
    // driver, TEMPLATE_PARAM in the template and PARAMETER in the command.
    gdriver driver;
    g2commandResponseTemplate crTemplate;
    g2command command;
    g2driverParameterValueHashtable driverValues, templateValues, commandValues;
    // One part list for each field of the command being built; four is the largest number of
    // fields a test uses.
    gframeList fields[4];
    gcommandEncodeContext context;

    void SetUp() override
    {
        // A counter outside the fixture, so it would carry over from one test to the next.
        undefinedReferenceCount = 0;
        crTemplate.owner = &driver;
        command.owner = &driver;
        // An element of the command's DATA block knows only the command, and reaches the
        // template's parameters through this link.
        command.commandTemplate = &crTemplate;
        context.driverValues = &driverValues;
        context.templateValues = &templateValues;
        context.commandValues = &commandValues;
        context.fieldParts = fields;
        // Tests of a single element need one field; those of lengths and checksums set the count
        // and the index themselves.
        context.fieldCount = 1;
    }

    // Defines a value and sets its kind; the caller then fills the member that fits: real for
    // analog, text for string, integer for the others. A test that wants a missing value simply
    // does not call this.
    gtypedValue& value(g2driverParameterValueHashtable& table, const char* name, valueKind kind)
    {
        gtypedValue* v = table.defineElement(gstr(name), undefinedReferenceCount);
        v->kind = kind;
        return *v;
    }

    // Gives the element of the template (or of the command's DATA block) its lines and closes
    // it as the reader does; the answer of "END".
    int define(gcommandElement& element, std::initializer_list<line> lines, bool ofCommand = false)
    {
        // Only one of the two owners is set. The choice decides which scopes the element can name:
        // PARAMETER needs an owning command.
        if (ofCommand)
            element.owningCommand = &command;
        else
            element.owningTemplate = &crTemplate;
        for (const line& l : lines)
            EXPECT_EQ(setter::accepted, element.parseAttribute(l.first, gstr(l.second))) << l.second;
        // END with no nested block open closes the element itself, and its answer tells whether
        // the required lines were all given.
        return element.parseAttribute(kwEND, gstr(""));
    }

    // Returns everything the field holds after the call, not just what the call added. A pass that
    // writes nothing therefore gives back the earlier bytes unless the test has cleared the list.
    std::string encoded(gcommandElement& element, int32_t mode = gcommandElement::valuePass)
    {
        gframeList& own = fields[context.fieldIndex];
        element.encode(context, mode, own);
        return bytesOf(joinedFrames(own));
    }
    // What the value pass leaves (a placeholder for a field that measures others), then what
    // the measure pass puts in its place.
    std::pair<std::string, std::string> bothPasses(gcommandElement& element)
    {
        // The order matters: the measure pass works on the placeholder that the value pass has
        // left in the same list.
        std::string placeholder = encoded(element, gcommandElement::valuePass);
        std::string measured = encoded(element, gcommandElement::measurePass);
        return std::make_pair(placeholder, measured);
    }
};

TEST_F(commandElements, ParameterBindingByScope)
{
    gdigitalNumberCommandElement byDriver;
    byDriver.owningTemplate = &crTemplate;
    // A refused line leaves the element unbound, so the good name two lines down is still accepted
    // as the first.
    EXPECT_EQ(setter::badValue, byDriver.setAttribute(kwDRIVER_PARAM, gstr("")));
    EXPECT_EQ(setter::badValue, byDriver.setAttribute(kwDRIVER_PARAM, gstr("A, B")));
    EXPECT_EQ(setter::accepted, byDriver.setAttribute(kwDRIVER_PARAM, gstr("ADDRESS")));
    // An element has one parameter whatever its scope, so a second keyword is refused as a
    // repetition even though it names another scope.
    EXPECT_EQ(setter::givenTwice, byDriver.setAttribute(kwPARAMETER, gstr("OTHER")));
    // Naming a parameter also declares it in the table of its scope, with the type that this kind
    // of element needs.
    gparameterDeclaration* d = driver.parameters.findElement(gstr("ADDRESS"));
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(d, byDriver.parameter);
    EXPECT_EQ(gparameterDeclaration::driverParameter, d->kind);
    EXPECT_EQ(valueKind::digital, d->type);

    // A parameter typed by one kind of element refuses an element of another kind.
    gbistateCommandElement clash;
    clash.owningTemplate = &crTemplate;
    EXPECT_EQ(setter::badValue, clash.setAttribute(kwDRIVER_PARAM, gstr("ADDRESS")));
    // The refusal must not leave the element half bound to a parameter of the wrong type.
    EXPECT_EQ(nullptr, clash.parameter);
    gdigitalNumberCommandElement same;
    same.owningTemplate = &crTemplate;
    EXPECT_EQ(setter::accepted, same.setAttribute(kwDRIVER_PARAM, gstr("ADDRESS")));

    // An element of a template belongs to no command: it cannot name a command parameter.
    gstringCommandElement inTemplate;
    inTemplate.owningTemplate = &crTemplate;
    EXPECT_EQ(setter::badValue, inTemplate.setAttribute(kwPARAMETER, gstr("TEXT")));

    // An element of a command's DATA block reaches the template through the command.
    gstringCommandElement inCommand;
    inCommand.owningCommand = &command;
    EXPECT_EQ(setter::accepted, inCommand.setAttribute(kwTEMPLATE_PARAM, gstr("LABEL")));
    EXPECT_NE(nullptr, crTemplate.parameters.findElement(gstr("LABEL")));
    gstringCommandElement own;
    own.owningCommand = &command;
    EXPECT_EQ(setter::accepted, own.setAttribute(kwPARAMETER, gstr("TEXT")));
    EXPECT_EQ(gparameterDeclaration::commandParameter, command.parameters.findElement(gstr("TEXT"))->kind);

    gdigitalNumberCommandElement unbound;
    // Its format is complete, so the missing parameter alone makes the answer incomplete.
    EXPECT_EQ(setter::incomplete, define(unbound, {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}}));
}

TEST_F(commandElements, AnalogScalesThenFormats)
{
    // Shared by two elements so that their outputs differ only through the scaling: one decimal
    // after a point, and a minus sign for negative numbers.
    const line decimalText[] = {{kwTYPE, "DECIMAL"}, {kwDECIMALS, "1, ."}, {kwSYMBOLS, "NONE, -, NONE"}};
    ganalogCommandElement scaled;
    EXPECT_EQ(setter::complete, define(scaled, {{kwTEMPLATE_PARAM, "SETPOINT"},
                                                {kwFACTOR, "2.5"},
                                                {kwOFFSET, "-1"},
                                                decimalText[0],
                                                decimalText[1],
                                                decimalText[2]}));
    // The value is multiplied before the offset is added: 4 * 2.5 - 1 = 9, written with one
    // decimal.
    value(templateValues, "SETPOINT", valueKind::analog).real = 4;
    EXPECT_EQ("9.0", encoded(scaled));
    // The field was not cleared, so a second write would show as 9.09.0.
    EXPECT_EQ("9.0", encoded(scaled, gcommandElement::measurePass)) << "only the value pass writes";

    ganalogCommandElement plain;
    EXPECT_EQ(setter::complete, define(plain, {{kwTEMPLATE_PARAM, "SETPOINT"}, decimalText[0], decimalText[1], decimalText[2]}));
    // Emptied because the first element's bytes are still in the field.
    fields[0].clear();
    EXPECT_EQ("4.0", encoded(plain));

    // Without a value the field sends the offset alone.
    ganalogCommandElement missing;
    // BIAS is declared but has no value, so it counts as 0; adding the offset gives -1, which as a
    // signed byte is 0xFF.
    EXPECT_EQ(setter::complete,
              define(missing, {{kwDRIVER_PARAM, "BIAS"}, {kwOFFSET, "-1"}, {kwTYPE, "SIGNED BYTE"}, {kwWIDTH, "1"}}));
    fields[0].clear();
    EXPECT_EQ("\xFF", encoded(missing));

    ganalogCommandElement lines;
    lines.owningTemplate = &crTemplate;
    EXPECT_EQ(setter::accepted, lines.setAttribute(kwFACTOR, gstr("2")));
    EXPECT_EQ(setter::givenTwice, lines.setAttribute(kwFACTOR, gstr("3")));
    // A number too large for a double, a word and a trailing second value are each refused as bad
    // and not as a repetition, because a refused OFFSET leaves nothing stored.
    EXPECT_EQ(setter::badValue, lines.setAttribute(kwOFFSET, gstr("1e999")));
    EXPECT_EQ(setter::badValue, lines.setAttribute(kwOFFSET, gstr("one")));
    EXPECT_EQ(setter::badValue, lines.setAttribute(kwOFFSET, gstr("1, 2")));
    EXPECT_EQ(setter::accepted, lines.setAttribute(kwTYPE, gstr("BYTE")));
    // END checks the whole definition, so a type accepted on its own line is still not enough.
    EXPECT_EQ(setter::incomplete, lines.parseAttribute(kwEND, gstr(""))) << "no parameter and no width";
}

TEST_F(commandElements, DigitalNumberWritesItsFormat)
{
    gdigitalNumberCommandElement e;
    // Defined as part of a command, since it names a command parameter; the value 0xBEEF fills the
    // four digits and needs no zero in front.
    EXPECT_EQ(setter::complete, define(e, {{kwPARAMETER, "N"}, {kwTYPE, "HEX, A"}, {kwWIDTH, "4, RIGHT, 0"}}, true));
    value(commandValues, "N", valueKind::digital).integer = 0xBEEF;
    EXPECT_EQ("BEEF", encoded(e));

    gdigitalNumberCommandElement signedRefused;
    signedRefused.owningTemplate = &crTemplate;
    // This element writes unsigned integers, so signed types are refused as soon as the line is
    // read and not when the command is sent.
    EXPECT_EQ(setter::badValue, signedRefused.setAttribute(kwTYPE, gstr("SIGNED BYTE")));
    EXPECT_EQ(setter::badValue, signedRefused.setAttribute(kwWIDTH, gstr("4, FULL RIGHT, 0")));

    gdigitalNumberCommandElement missing;
    EXPECT_EQ(setter::complete, define(missing, {{kwDRIVER_PARAM, "ADDRESS"}, {kwTYPE, "DECIMAL"}}));
    fields[0].clear();
    // A declared parameter without a value is sent as 0; the field is not left out.
    EXPECT_EQ("0", encoded(missing));
}

TEST_F(commandElements, StringFitsItsWidth)
{
    // A null width or replacement means that the line is not given at all, which differs from
    // giving 0 or NONE. In the row with a tab as padding, A and \x01 are first padded to four
    // bytes with two tabs, then the three unprintable bytes become underscores. Replacing before
    // padding would leave the tabs in the result.
    struct row {
        const char* name;
        const char* width;
        const char* replacement;
        std::string text;
        std::string bytes;
    } rows[] = {
        {"left pads after", "5, LEFT, *", nullptr, "AB", "AB***"},
        {"right pads before", "5, RIGHT, *", nullptr, "AB", "***AB"},
        {"left keeps the first bytes", "5, LEFT, *", nullptr, "ABCDEFG", "ABCDE"},
        {"right keeps the last bytes", "5, RIGHT, *", nullptr, "ABCDEFG", "CDEFG"},
        {"exact width", "2, RIGHT, *", nullptr, "AB", "AB"},
        {"width 0 keeps the text", "0", nullptr, "A\rB", "A\rB"},
        {"no width keeps the text", nullptr, nullptr, "ABCDEFG", "ABCDEFG"},
        {"replacement of a CR", nullptr, "?", "A\rB", "A?B"},
        {"replacement after the fit", "4, LEFT, \"\\t\"", "_", "A\x01", "A___"},
        {"replacement NONE", nullptr, "NONE", "A\rB", "A\rB"},
        {"empty text", "3, RIGHT, .", nullptr, "", "..."},
    };
    // Each row needs an element of its own, because a line once accepted cannot be given again.
    for (const row& r : rows) {
        gstringCommandElement e;
        e.owningCommand = &command;
        ASSERT_EQ(setter::accepted, e.setAttribute(kwPARAMETER, gstr("TEXT"))) << r.name;
        if (r.width) {
            ASSERT_EQ(setter::accepted, e.setAttribute(kwWIDTH, gstr(r.width))) << r.name;
        }
        if (r.replacement) {
            ASSERT_EQ(setter::accepted, e.setAttribute(kwREPLACEMENT, gstr(r.replacement))) << r.name;
        }
        ASSERT_EQ(setter::complete, e.parseAttribute(kwEND, gstr(""))) << r.name;
        // The text is handed over with its length, so the fit works on a counted string and not on
        // one that ends at a zero byte.
        EXPECT_EQ(r.bytes, bytesOf(e.fit(gstr(r.text.data(), static_cast<int32_t>(r.text.size()))))) << r.name;
    }

    gstringCommandElement e;
    e.owningCommand = &command;
    // A width other than 0 needs a side and a padding character, while the rows above show that 0
    // alone is accepted.
    EXPECT_EQ(setter::badValue, e.setAttribute(kwWIDTH, gstr("5")));
    EXPECT_EQ(setter::badValue, e.setAttribute(kwWIDTH, gstr("5, FULL RIGHT, *")));
    // The replacement is one printable character. Two characters are refused, and so is \x01,
    // which would put back the kind of byte it is meant to remove; a quoted space is allowed.
    EXPECT_EQ(setter::badValue, e.setAttribute(kwREPLACEMENT, gstr("ab")));
    EXPECT_EQ(setter::badValue, e.setAttribute(kwREPLACEMENT, gstr("\"\\x01\"")));
    EXPECT_EQ(setter::accepted, e.setAttribute(kwREPLACEMENT, gstr("\" \"")));
    EXPECT_EQ(setter::givenTwice, e.setAttribute(kwREPLACEMENT, gstr("?")));
    EXPECT_EQ(setter::accepted, e.setAttribute(kwPARAMETER, gstr("TEXT")));
    EXPECT_EQ(setter::accepted, e.setAttribute(kwWIDTH, gstr("3, LEFT, x")));
    EXPECT_EQ(setter::complete, e.parseAttribute(kwEND, gstr("")));
    // Width 3 on the left keeps A, the line feed and B; the line feed then becomes the space given
    // as replacement, hence A B.
    value(commandValues, "TEXT", valueKind::string).text = "A\nBCD";
    EXPECT_EQ("A B", encoded(e));
}

TEST_F(commandElements, BistateWritesOnOrOffText)
{
    gbistateCommandElement onOnly;
    EXPECT_EQ(setter::complete, define(onOnly, {{kwDRIVER_PARAM, "POWER"}, {kwON_STRING, "\"ON\\r\""}}));
    EXPECT_EQ("", encoded(onOnly)) << "no value counts as off";
    // Off without an OFF_STRING still adds a part, an empty one, so the list holds one entry
    // although no byte is sent.
    EXPECT_EQ(1, fields[0].count());
    // Any text for on is reached only through a value other than zero; the escape \r in the
    // definition comes out as a single byte.
    value(driverValues, "POWER", valueKind::bistate).integer = 1;
    fields[0].clear();
    EXPECT_EQ("ON\r", encoded(onOnly));

    gbistateCommandElement both;
    EXPECT_EQ(setter::complete, define(both, {{kwTEMPLATE_PARAM, "RELAY"}, {kwON_STRING, "CLOSE"}, {kwOFF_STRING, "OPEN"}}));
    fields[0].clear();
    EXPECT_EQ("OPEN", encoded(both));
    // An explicit 0 gives the same text as the missing value above.
    value(templateValues, "RELAY", valueKind::bistate).integer = 0;
    fields[0].clear();
    EXPECT_EQ("OPEN", encoded(both));

    gbistateCommandElement lines;
    lines.owningTemplate = &crTemplate;
    // An empty text is refused, so a definition cannot say that on sends nothing by quoting an
    // empty string.
    EXPECT_EQ(setter::badValue, lines.setAttribute(kwON_STRING, gstr("\"\"")));
    EXPECT_EQ(setter::accepted, lines.setAttribute(kwON_STRING, gstr("A")));
    EXPECT_EQ(setter::givenTwice, lines.setAttribute(kwON_STRING, gstr("B")));
    EXPECT_EQ(setter::badValue, lines.setAttribute(kwOFF_STRING, gstr("A, B")));

    gbistateCommandElement noText;
    // A bistate element with neither text would have nothing to send in either state.
    EXPECT_EQ(setter::incomplete, define(noText, {{kwDRIVER_PARAM, "POWER"}}));
}

TEST_F(commandElements, LengthCountsTheFollowingFields)
{
    // Lays out a length field followed by fields of 3, 4 and 4 bytes, 11 in all; the middle one
    // has two parts, to show that bytes are counted and not parts. The lists are refilled for each
    // element because the previous one left its result in field 0.
    auto build = [&](glengthCommandElement& length) {
        for (gframeList& f : fields)
            f.clear();
        fields[1].add(gstr("abc"));
        fields[2].add(gstr("de"));
        fields[2].add(gstr("fg"));
        fields[3].add(gstr("hijk"));
        context.fieldCount = 4;
        context.fieldIndex = 0;
        return bothPasses(length);
    };
    glengthCommandElement halves;
    EXPECT_EQ(setter::complete, define(halves, {{kwCHAR_SIZE, "2"}, {kwTYPE, "BYTE"}, {kwWIDTH, "1"}}));
    // The 11 bytes make 5.5 characters of 2 bytes, rounded up to 6. The value pass has already
    // left one zero byte, so the field has its final width before the length is known.
    EXPECT_EQ(std::make_pair(std::string(1, '\0'), std::string("\x06")), build(halves));
    // Still one part, which shows that the measure pass put the number in place of the placeholder
    // and did not add it behind.
    EXPECT_EQ(1, fields[0].count());

    glengthCommandElement below;
    EXPECT_EQ(setter::complete, define(below, {{kwOFFSET, "-20"}, {kwTYPE, "DECIMAL"}, {kwWIDTH, "2, RIGHT, 0"}}));
    // 11 - 20 is negative and taken as 0. The placeholder is made of zero bytes, not of the digit
    // 0, even for a decimal format.
    EXPECT_EQ(std::make_pair(std::string(2, '\0'), std::string("00")), build(below));

    glengthCommandElement skipping;
    // Skipping the first and the last of the following fields leaves the 4 bytes of field 2; the
    // offset makes 6, sent high byte first.
    EXPECT_EQ(setter::complete,
              define(skipping,
                     {{kwSKIP_FIRST, "1"}, {kwSKIP_LAST, "1"}, {kwOFFSET, "2"}, {kwTYPE, "MULTIBYTE_HI-LO"}, {kwWIDTH, "2"}}));
    // The length is passed along with the literal because its first byte is zero, which would
    // otherwise end the string at once.
    EXPECT_EQ(std::make_pair(std::string(2, '\0'), std::string("\x00\x06", 2)), build(skipping));

    // Nothing to count: the field leaves its parts alone in every pass.
    glengthCommandElement nothing;
    // All three following fields are skipped, so not even a placeholder is written. This differs
    // from a counted length of zero, which still sends its digits or bytes.
    EXPECT_EQ(setter::complete, define(nothing, {{kwSKIP_LAST, "3"}, {kwTYPE, "BYTE"}, {kwWIDTH, "1"}}));
    EXPECT_EQ(std::make_pair(std::string(), std::string()), build(nothing));
    glengthCommandElement huge;
    // The largest 32-bit skip must be handled without overflow when it is combined with the
    // field's index; it has to end as an empty range, not wrap round to a valid field.
    EXPECT_EQ(setter::complete, define(huge, {{kwSKIP_FIRST, "2147483647"}, {kwTYPE, "BYTE"}, {kwWIDTH, "1"}}));
    EXPECT_EQ(std::make_pair(std::string(), std::string()), build(huge));

    // A pass beyond the measure pass does nothing.
    build(halves);
    // Field 0 already holds the measured 6, so a third write would change the bytes or add to
    // them.
    halves.encode(context, 3, fields[0]);
    EXPECT_EQ("\x06", bytesOf(joinedFrames(fields[0])));
}

TEST_F(commandElements, LengthLines)
{
    // CHAR_SIZE accepts 4 and refuses both 0 and 5. OFFSET refuses exactly one value, 2147483647,
    // because the element uses it to mark an offset that was not given; the lowest 32-bit number
    // is an ordinary offset.
    const keywordAnswer rows[] = {
        {"char size 0", kwCHAR_SIZE, "0", setter::badValue},
        {"char size 5", kwCHAR_SIZE, "5", setter::badValue},
        {"char size 4", kwCHAR_SIZE, "4", setter::accepted},
        {"negative skip", kwSKIP_FIRST, "-1", setter::badValue},
        {"skip with more", kwSKIP_LAST, "1, 2", setter::badValue},
        {"offset the unset mark", kwOFFSET, "2147483647", setter::badValue},
        {"offset lowest", kwOFFSET, "-2147483648", setter::accepted},
        {"signed type", kwTYPE, "SIGNED BYTE", setter::badValue},
        {"unknown", kwFACTOR, "1", setter::unknown},
    };
    expectAnswers<glengthCommandElement>(rows);
    glengthCommandElement e;
    // The plain values 1 and 0 must still count as given, so the repetition is caught. This works
    // because the marks for not given are other values: 0 for the character size and the largest
    // integer for the offset.
    EXPECT_EQ(setter::accepted, e.setAttribute(kwCHAR_SIZE, gstr("1")));
    EXPECT_EQ(setter::givenTwice, e.setAttribute(kwCHAR_SIZE, gstr("1")));
    EXPECT_EQ(setter::accepted, e.setAttribute(kwOFFSET, gstr("0")));
    EXPECT_EQ(setter::givenTwice, e.setAttribute(kwOFFSET, gstr("0")));
    EXPECT_EQ(setter::incomplete, e.parseAttribute(kwEND, gstr(""))) << "no type";
}

TEST_F(commandElements, ChecksumCoversARangeOfFields)
{
    // Fields A (2 bytes) and B (3 bytes), then the checksum, wherever its range ends.
    auto build = [&](gchecksumCommandElement& checksum) {
        for (gframeList& f : fields)
            f.clear();
        fields[0].add(gstr("AB"));
        fields[1].add(gstr("C"));
        fields[1].add(gstr("DE"));
        context.fieldCount = 3;
        context.fieldIndex = 2;
        return bothPasses(checksum);
    };
    // The placeholder for a width of 2, also expected as the final bytes when no checksum can be
    // computed.
    const std::string zeros(2, '\0');
    // The bytes column holds the result of the value pass and then of the measure pass. For A and
    // B, 0x14F modulo 256 leaves 4F; B alone is C, D and E, 0x43 + 0x44 + 0x45 = 0xCC. Where the
    // range is empty the field stays empty in both passes, without a placeholder.
    struct row {
        const char* name;
        const char* skipFirst;
        const char* skipLast;
        std::pair<std::string, std::string> bytes;
    } rows[] = {
        // ABCDE sums to 0x14F.
        {"A and B", "0", "1", {zeros, "4F"}},
        {"its own field is in the range but adds nothing", "0", "0", {zeros, "4F"}},
        {"B alone", "1", "1", {zeros, "CC"}},
        {"nothing to cover", "3", "0", {"", ""}},
        {"a SKIP_LAST beyond any count", "0", "2147483647", {"", ""}},
    };
    for (const row& r : rows) {
        gchecksumCommandElement checksum;
        ASSERT_EQ(setter::complete, define(checksum, {{kwSKIP_FIRST, r.skipFirst},
                                                      {kwSKIP_LAST, r.skipLast},
                                                      {kwCHECKSUM, "MOD 256"},
                                                      {kwTYPE, "HEX, A"},
                                                      {kwWIDTH, "2, RIGHT, 0"}}))
            << r.name;
        EXPECT_EQ(r.bytes, build(checksum)) << r.name;
    }

    // A value that cannot be computed leaves zeros of the width.
    gchecksumCommandElement undefinedProgram;
    // PROCESSOR opens a definition with a nested PROGRAM block: the first PROGRAM line opens it,
    // the second names the program, and the inner END closes that block only. The lines after it
    // go to the checksum element again, which the helper's own END closes.
    ASSERT_EQ(setter::complete, define(undefinedProgram, {{kwCHECKSUM, "PROCESSOR"},
                                                          {kwPROGRAM, ""},
                                                          {kwPROGRAM, "LATER"},
                                                          {kwEND, ""},
                                                          {kwTYPE, "MULTIBYTE_HI-LO"},
                                                          {kwWIDTH, "2"}}));
    // Naming a program that has no definition yet enters it in the driver's table, so the element
    // can hold a pointer to it from the start.
    EXPECT_EQ(driver.programs.findElement(gstr("LATER")), undefinedProgram.checksum.program.program);
    EXPECT_EQ(std::make_pair(zeros, zeros), build(undefinedProgram));

    // Only the two passes write.
    gchecksumCommandElement sum;
    // SUM gives 0x14F, of which the single byte sends the low part, 0x4F.
    ASSERT_EQ(setter::complete, define(sum, {{kwCHECKSUM, "SUM"}, {kwTYPE, "BYTE"}, {kwWIDTH, "1"}}));
    build(sum);
    // The field keeps the one byte from the passes before; a write in pass 3 would show here.
    sum.encode(context, 3, fields[2]);
    EXPECT_EQ("\x4F", bytesOf(joinedFrames(fields[2])));
}

TEST_F(commandElements, ChecksumLines)
{
    // A CRC line must carry its parameters as well as its size; the accepted form further down
    // gives two numbers after the 16.
    const keywordAnswer rows[] = {
        {"a negative SKIP_FIRST", kwSKIP_FIRST, "-1", setter::badValue},
        {"SKIP_LAST with more", kwSKIP_LAST, "1, 2", setter::badValue},
        {"a signed type", kwTYPE, "SIGNED BYTE", setter::badValue},
        {"a CRC without its numbers", kwCHECKSUM, "CRC 16", setter::badValue},
        {"a keyword of no part", kwFACTOR, "1", setter::unknown},
    };
    expectAnswers<gchecksumCommandElement>(rows);
    gchecksumCommandElement e;
    EXPECT_EQ(setter::accepted, e.setAttribute(kwSKIP_FIRST, gstr("1")));
    EXPECT_EQ(setter::givenTwice, e.setAttribute(kwSKIP_FIRST, gstr("1")));
    EXPECT_EQ(setter::accepted, e.setAttribute(kwCHECKSUM, gstr("CRC 16, 0, 0")));
    // The algorithm is given once for the element, so a second line is refused even when it names
    // a different one.
    EXPECT_EQ(setter::givenTwice, e.setAttribute(kwCHECKSUM, gstr("SUM")));
    EXPECT_EQ(setter::incomplete, e.parseAttribute(kwEND, gstr(""))) << "no type";
    gchecksumCommandElement noAlgorithm;
    // The format is complete here; only the missing algorithm keeps the definition from being so.
    EXPECT_EQ(setter::incomplete, define(noAlgorithm, {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}}));
}

TEST_F(commandElements, DelayIsAnEmptyPartWithItsPause)
{
    // The time is given in seconds and kept in thousandths: 0.25 becomes 250.
    gdelayCommandElement quarter;
    ASSERT_EQ(setter::complete, define(quarter, {{kwDELAY, "0.25"}}));
    // A list of its own, since the test looks at the part's length and its pause and not only at
    // the joined bytes, which are empty.
    gframeList parts;
    EXPECT_TRUE(quarter.encode(context, gcommandElement::valuePass, parts));
    ASSERT_EQ(1, parts.count());
    // No byte is sent for a delay; the pause travels with an empty part, so its place among the
    // other parts is kept.
    EXPECT_EQ(0, parts.strings[0].length);
    EXPECT_EQ(250, parts.delays[0]);
    EXPECT_TRUE(quarter.encode(context, gcommandElement::measurePass, parts));
    EXPECT_EQ(1, parts.count()) << "the measure pass adds nothing";

    // A pause must be greater than zero, so 0 is refused in the same way as a negative time.
    const keywordAnswer rows[] = {
        {"no time", kwDELAY, "0", setter::badValue},
        {"a comma after the time", kwDELAY, "0.5, 1", setter::badValue},
        {"a negative time", kwDELAY, "-1", setter::badValue},
        {"not a number", kwDELAY, "bref", setter::badValue},
        {"a keyword of no part", kwFACTOR, "1", setter::unknown},
    };
    expectAnswers<gdelayCommandElement>(rows);
    gdelayCommandElement twice;
    EXPECT_EQ(setter::accepted, twice.setAttribute(kwDELAY, gstr("1")));
    EXPECT_EQ(setter::givenTwice, twice.setAttribute(kwDELAY, gstr("2")));
    gdelayCommandElement none;
    // There is no default pause: an element without a DELAY line cannot be closed as complete.
    EXPECT_EQ(setter::incomplete, define(none, {}));
}

TEST(createTransactionElement, MakesEachKindInItsNotGivenState)
{
    struct row {
        const char* word;
        bool made;
    } rows[] = {
        {"ANALOG", true},
        {"BISTATE", true},
        {"BIT FIELD", true},
        {"DIGITAL NUMBER", true},
        {"FIXED STRING", true},
        {"LENGTH", true},
        {"STRING", true},
        {"DIGITAL STRINGS", true},
        {"CHECKSUM", true},
        {"DELAY", true},
        {"DATA", true},
        // Kinds of the language this console cannot build yet, and words that are no kind.
        {"NUMERICAL VALUE", false},
        {"END", false},
    };
    for (const row& r : rows) {
        int32_t token = -1;
        // The word must be known to the language in both kinds of row, so a null element below
        // means that no element exists for the word, not that the word was misread.
        ASSERT_EQ(1, parseKeyword(r.word, token)) << r.word;
        // The caller owns the new element. The second argument is 1 here, which lets DATA be made;
        // with 0 it is refused, as checked after the rows.
        std::unique_ptr<gcommandElement> e(createTransactionElement(token, 1));
        EXPECT_EQ(r.made, e != nullptr) << r.word;
        if (e) {
            // A new element belongs to nothing: the caller must set its owner before giving it
            // lines that name parameters.
            EXPECT_EQ(nullptr, e->owningTemplate) << r.word;
            EXPECT_EQ(nullptr, e->owningCommand) << r.word;
            EXPECT_EQ(nullptr, e->dataEntry()) << r.word;
            EXPECT_EQ(nullptr, e->openChild) << r.word;
        }
    }

    EXPECT_EQ(nullptr, createTransactionElement(kwDATA, 0)) << "a command's DATA block holds no DATA element";
    std::unique_ptr<gcommandElement> analog(createTransactionElement(kwANALOG, 0));
    auto* a = dynamic_cast<ganalogCommandElement*>(analog.get());
    ASSERT_NE(nullptr, a);
    // Infinity marks a factor or offset that was not given. A line cannot produce it, since a
    // number too large for a double is refused.
    EXPECT_TRUE(std::isinf(a->factor));
    EXPECT_TRUE(std::isinf(a->offset));
    EXPECT_EQ(nullptr, a->parameter);
    std::unique_ptr<gcommandElement> length(createTransactionElement(kwLENGTH, 0));
    auto* l = dynamic_cast<glengthCommandElement*>(length.get());
    ASSERT_NE(nullptr, l);
    // Each mark lies outside what a line can give: CHAR_SIZE refuses 0, the skips refuse -1 and
    // OFFSET refuses the largest integer. That is how a repeated line is told from a first one.
    EXPECT_EQ(0, l->charSize);
    EXPECT_EQ(-1, l->skipFirst);
    EXPECT_EQ(-1, l->skipLast);
    EXPECT_EQ(INT32_MAX, l->offset);
    EXPECT_EQ(-1, l->format.field.width);
    std::unique_ptr<gcommandElement> checksum(createTransactionElement(kwCHECKSUM, 0));
    auto* c = dynamic_cast<gchecksumCommandElement*>(checksum.get());
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(gchecksumDefinition::none, c->checksum.algorithm);
    EXPECT_EQ(gchecksumDefinition::noComplement, c->checksum.complement);
    EXPECT_EQ(0, c->checksum.program.arguments.count);
    EXPECT_EQ(0, c->format.type);
    EXPECT_EQ(-1, c->skipFirst);
    EXPECT_EQ(-1, c->skipLast);
    // A checksum may cover a length field and then depends on that field's final bytes, so the two
    // kinds have to be told apart when measuring.
    EXPECT_TRUE(c->measuresLast());
    EXPECT_FALSE(l->measuresLast());

    // The line must be exactly one word that names a kind of element. A second word, an empty
    // line, an unknown word and a kind that cannot be made are all answered with badValue.
    struct lineRow {
        const char* value;
        int result;
    } lines[] = {
        {"LENGTH", setter::accepted},     {"LENGTH, STRING", setter::badValue},  {"", setter::badValue},
        {"NOT A WORD", setter::badValue}, {"NUMERICAL VALUE", setter::badValue}, {"0", setter::badValue},
    };
    for (const lineRow& r : lines) {
        gcommandElement* made = nullptr;
        EXPECT_EQ(r.result, parseCommandElementLine(gstr(r.value), 1, made)) << r.value;
        // The pointer is set only when the line is accepted, so a refused line leaves nothing to
        // release.
        EXPECT_EQ(r.result == setter::accepted, made != nullptr) << r.value;
        // The element passes to the caller, who must delete it; after a refusal the pointer is
        // null and the delete does nothing.
        delete made;
    }
}

TEST_F(commandElements, BitFieldFlipsTheBitsOfItsMask)
{
    gbitFieldCommandElement e;
    // The number before the comma is the bit, so POWER governs bit 0. A bit that is on is flipped
    // in the mask: 0xFF with bit 0 flipped is 0xFE, and off leaves 0xFF.
    EXPECT_EQ(setter::complete, define(e, {{kwMASK, "255"}, {kwTEMPLATE_PARAM, "0, POWER"}}));
    EXPECT_EQ(numberType::byte, e.format.type) << "one raw byte by default";
    EXPECT_EQ("\xFF", encoded(e)) << "no value counts as off";
    gtypedValue& power = value(templateValues, "POWER", valueKind::bistate);
    struct row {
        uint32_t power;
        const char* bytes;
    } rows[] = {{1, "\xFE"}, {0, "\xFF"}};
    for (const row& r : rows) {
        power.integer = r.power;
        fields[0].clear();
        EXPECT_EQ(r.bytes, encoded(e)) << r.power;
        // Cleared first, so the empty result proves that the measure pass adds nothing.
        fields[0].clear();
        EXPECT_EQ("", encoded(e, gcommandElement::measurePass)) << "only the value pass writes";
    }

    // Bits of every scope over a mask of 0, written as text.
    gbitFieldCommandElement text;
    EXPECT_EQ(setter::complete, define(text,
                                       {{kwDRIVER_PARAM, "1, A"},
                                        {kwPARAMETER, "7, B"},
                                        {kwTEMPLATE_PARAM, "3, C"},
                                        {kwTYPE, "HEX, A"},
                                        {kwWIDTH, "2, RIGHT, 0"}},
                                       true));
    // Bits 1 and 7 are on and bit 3 is off: 0x02 + 0x80 = 0x82 over a mask of 0. The three values
    // come from three different tables, one for each scope.
    value(driverValues, "A", valueKind::bistate).integer = 1;
    value(commandValues, "B", valueKind::bistate).integer = 1;
    value(templateValues, "C", valueKind::bistate).integer = 0;
    fields[0].clear();
    EXPECT_EQ("82", encoded(text));

    gbitFieldCommandElement onlyBit7;
    // Bit 7 is the highest one allowed, and one bit without a mask or format is already a complete
    // definition.
    EXPECT_EQ(setter::complete, define(onlyBit7, {{kwDRIVER_PARAM, "7, HIGH"}}));
    gbitFieldCommandElement noBit;
    // A mask alone would be a constant; at least one bit bound to a parameter is required.
    EXPECT_EQ(setter::incomplete, define(noBit, {{kwMASK, "1"}}));
}

TEST_F(commandElements, BitFieldLines)
{
    gdigitalNumberCommandElement digital;
    digital.owningTemplate = &crTemplate;
    // Declares COUNT as digital beforehand, so the row that binds a bit to it meets a parameter of
    // the wrong type.
    ASSERT_EQ(setter::accepted, digital.setAttribute(kwDRIVER_PARAM, gstr("COUNT")));
    const keywordAnswer rows[] = {
        {"mask 256", kwMASK, "256", setter::badValue},
        {"mask negative", kwMASK, "-1", setter::badValue},
        {"mask with more", kwMASK, "1, 2", setter::badValue},
        {"bit 8", kwDRIVER_PARAM, "8, X", setter::badValue},
        {"bit negative", kwDRIVER_PARAM, "-1, X", setter::badValue},
        {"no comma after the bit", kwDRIVER_PARAM, "1 X", setter::badValue},
        {"no name", kwDRIVER_PARAM, "1,", setter::badValue},
        {"two names", kwDRIVER_PARAM, "1, X, Y", setter::badValue},
        {"a digital parameter", kwDRIVER_PARAM, "1, COUNT", setter::badValue},
        {"a template's element has no command", kwPARAMETER, "1, X", setter::badValue},
        {"the format", kwTYPE, "BYTE", setter::accepted},
        {"signed format", kwTYPE, "SIGNED BYTE", setter::badValue},
    };
    // The elements need an owner before they get their lines, because a DRIVER_PARAM line looks up
    // the driver through the template.
    expectAnswers<gbitFieldCommandElement>(rows, [&](gbitFieldCommandElement& e) { e.owningTemplate = &crTemplate; });
    gbitFieldCommandElement e;
    e.owningTemplate = &crTemplate;
    // A mask of 0 counts as given although it equals the mask used when there is no line, so the
    // next one is a repetition.
    EXPECT_EQ(setter::accepted, e.setAttribute(kwMASK, gstr("0")));
    EXPECT_EQ(setter::givenTwice, e.setAttribute(kwMASK, gstr("1")));
    EXPECT_EQ(setter::accepted, e.setAttribute(kwDRIVER_PARAM, gstr("2, X")));
    // The bit number is what may not repeat: bit 2 is taken, whatever scope or name the second
    // line uses.
    EXPECT_EQ(setter::givenTwice, e.setAttribute(kwTEMPLATE_PARAM, gstr("2, Y")));
    EXPECT_EQ(valueKind::bistate, driver.parameters.findElement(gstr("X"))->type);
    EXPECT_EQ(valueKind::digital, driver.parameters.findElement(gstr("COUNT"))->type) << "a refused line changes no type";
}

TEST_F(commandElements, DigitalStringsWriteTheTextOfTheValue)
{
    gdigitalStringsCommandElement e;
    // The value 1 is listed before 0, so the results below show that a text is chosen by its value
    // and not by its position.
    EXPECT_EQ(
        setter::complete,
        define(e, {{kwTEMPLATE_PARAM, "STATE"}, {kwVALUE_STRING, "1, ON"}, {kwVALUE_STRING, "0, OFF"}, {kwDEFAULT_STRING, "?"}}));
    EXPECT_EQ(valueKind::digital, crTemplate.parameters.findElement(gstr("STATE"))->type);
    // A missing value is looked up as 0 and finds OFF; it does not fall to the default text, which
    // is for values that have no line.
    EXPECT_EQ("OFF", encoded(e)) << "no value counts as 0";
    gtypedValue& state = value(templateValues, "STATE", valueKind::digital);
    // 7 has no VALUE_STRING line and so takes the default.
    struct row {
        uint32_t value;
        const char* text;
    } rows[] = {{1, "ON"}, {0, "OFF"}, {7, "?"}};
    for (const row& r : rows) {
        state.integer = r.value;
        fields[0].clear();
        EXPECT_EQ(r.text, encoded(e)) << r.value;
    }
    fields[0].clear();
    EXPECT_EQ("", encoded(e, gcommandElement::measurePass));

    gdigitalStringsCommandElement noDefault;
    // MODE has no value and counts as 0, for which there is no line, so the default applies; as
    // none was given, nothing is sent.
    EXPECT_EQ(setter::complete, define(noDefault, {{kwDRIVER_PARAM, "MODE"}, {kwVALUE_STRING, "1, A"}}));
    fields[0].clear();
    EXPECT_EQ("", encoded(noDefault)) << "DEFAULT_STRING not given: the empty text";
    gdigitalStringsCommandElement noText;
    // Without a single VALUE_STRING line the definition cannot be closed as complete.
    EXPECT_EQ(setter::incomplete, define(noText, {{kwDRIVER_PARAM, "MODE"}}));
    gdigitalStringsCommandElement lines;
    lines.owningTemplate = &crTemplate;
    EXPECT_EQ(setter::accepted, lines.setAttribute(kwVALUE_STRING, gstr("1, A")));
    // Two texts for the same value would make the choice ambiguous, so the second is refused even
    // though its text differs.
    EXPECT_EQ(setter::givenTwice, lines.setAttribute(kwVALUE_STRING, gstr("1, B")));
    // Another element types LABEL as a string first; the digital element must then refuse it.
    gstringCommandElement label;
    label.owningTemplate = &crTemplate;
    ASSERT_EQ(setter::accepted, label.setAttribute(kwTEMPLATE_PARAM, gstr("LABEL")));
    EXPECT_EQ(setter::badValue, lines.setAttribute(kwTEMPLATE_PARAM, gstr("LABEL"))) << "a string parameter";
}

TEST_F(commandElements, FixedStringSendsItsText)
{
    gfixedStringCommandElement e;
    // The definition holds escapes inside quotes, which are decoded when the line is read: four
    // bytes are sent, starting with 0x02 and ending with a carriage return.
    EXPECT_EQ(setter::complete, define(e, {{kwSTRING, "\"\\x02RD\\r\""}}));
    EXPECT_EQ(std::string("\x02RD\r"), encoded(e));
    // The same bytes as before, since the field was not cleared: the measure pass has not added
    // the text a second time.
    EXPECT_EQ(std::string("\x02RD\r"), encoded(e, gcommandElement::measurePass));

    gfixedStringCommandElement lines;
    // These lines work without an owner, because a fixed text names no parameter.
    EXPECT_EQ(setter::badValue, lines.setAttribute(kwSTRING, gstr("\"\"")));
    EXPECT_EQ(setter::badValue, lines.setAttribute(kwSTRING, gstr("A, B")));
    EXPECT_EQ(setter::unknown, lines.setAttribute(kwWIDTH, gstr("1")));
    EXPECT_EQ(setter::accepted, lines.setAttribute(kwSTRING, gstr("A")));
    EXPECT_EQ(setter::givenTwice, lines.setAttribute(kwSTRING, gstr("B")));
    gfixedStringCommandElement none;
    // An empty text is refused on its line, so a missing STRING is the one case left for END to
    // catch.
    EXPECT_EQ(setter::incomplete, none.parseAttribute(kwEND, gstr("")));
}

TEST(glengthCommandElement, MeasureStaysWithin32Bits)
{
    // The total is divided by the character size, rounding up, before the offset is added, and
    // only the final number must fit in 32 bits. So 0x100000000 with offset -1 is accepted as
    // 0xFFFFFFFF, while 0xFFFFFFFF with offset 1 is refused. 0x3FFFFFFFC bytes in characters of 4
    // give 0xFFFFFFFF. With the largest 64-bit total, adding 3 before dividing would overflow, so
    // the rounding has to avoid that.
    struct row {
        const char* name;
        int64_t total;
        int32_t charSize;
        int32_t offset;
        bool ok;
        uint32_t length;
    } rows[] = {
        {"rounded up", 11, 2, 0, true, 6},
        {"negative taken as 0", 11, 1, -20, true, 0},
        {"largest count", INT64_C(0xFFFFFFFF), 1, 0, true, 0xFFFFFFFF},
        {"offset past 32 bits", INT64_C(0xFFFFFFFF), 1, 1, false, 0},
        {"offset brings it back", INT64_C(0x100000000), 1, -1, true, 0xFFFFFFFF},
        {"characters of 4 bytes", INT64_C(0x3FFFFFFFC), 4, 0, true, 0xFFFFFFFF},
        {"beyond any count", INT64_MAX, 4, INT32_MIN, false, 0},
    };
    for (const row& r : rows) {
        uint32_t length = 0;
        EXPECT_EQ(r.ok, glengthCommandElement::measure(r.total, r.charSize, r.offset, length)) << r.name;
        // The length is compared only after a success; a refused row lists 0 merely to fill the
        // column.
        if (r.ok) {
            EXPECT_EQ(r.length, length) << r.name;
        }
    }
}

}
