/*
 * Checks how a transaction composes the bytes of a command from its template's elements, and what
 * it then shows to the elements of a reply. Small test elements stand in the template's list and
 * are encoded in two passes: the value pass writes the plain bytes, and the measure pass lets
 * check bytes read what the others wrote. Each element fills its own part, and the parts are then
 * joined into strings that end where a pause is asked for. DATA blocks of the command go through
 * the same process inside the part of the element that names them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "stationobjects/g2command.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2serialTransaction.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gdataCommandElement.h"
#include "stationobjects/gfixedStringCommandElement.h"
#include "stationobjects/gmatchRecord.h"
#include "stationobjects/gstringCommandElement.h"

namespace {

// A part added with this value runs on into the next one; with a pause, the string ends there.
constexpr int32_t none = gframeList::noPause;

// Writes its bytes in the value pass, followed by its pause.
class bytesElement : public gcommandElement {
public:
    // Keeps the pointer and copies nothing, so the text must outlive the element; the tests pass
    // string literals.
    bytesElement(const char* bytes, int32_t pause) : bytes(bytes), pause(pause) {}
    bool encode(const gcommandEncodeContext&, int32_t mode, gframeList& parts) override
    {
        // encode is called in more than one pass, so adding without this test would repeat the
        // bytes.
        if (mode == valuePass)
            parts.add(gstr(bytes), pause);
        return true;
    }
    const char* bytes;
    int32_t pause;
};

// A check byte over every part before it, as the others wrote them: only the measure pass
// can see them all.
class sumElement : public gcommandElement {
public:
    // Relies on fieldIndex being this element's own position: the loop stops before it, so neither
    // its own part nor a later one is counted. A part may hold several strings when pauses split
    // it, hence the loop over strings.
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override
    {
        if (mode != measurePass)
            return true;
        unsigned sum = 0;
        for (int32_t i = 0; i < context.fieldIndex; ++i)
            for (const gstr& s : context.fieldParts[i].strings)
                for (int32_t k = 0; k < s.length; ++k)
                    sum += static_cast<unsigned char>(s.data[k]);
        char b = static_cast<char>(sum & 0xFF);
        // The length is given because the byte has no terminator after it and may itself be zero.
        parts.add(gstr(&b, 1));
        return true;
    }
};

// Composes the command's DATA block of its name in its place, and notes the index that it
// finds again afterwards.
class namedDataElement : public gcommandElement {
public:
    explicit namedDataElement(const char* name) : name(name) {}
    // Works in the value pass, so the block's bytes are there when a check byte of the outer list
    // reads them in the measure pass. The index is read only after the nested composition, to show
    // that composing the block leaves the outer context as it was.
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override
    {
        if (mode != valuePass)
            return true;
        bool ok = context.transaction->encodeNamedData(gstr(name), parts);
        indexAfter = context.fieldIndex;
        return ok;
    }
    const char* name;
    int32_t indexAfter = -1;
};

// Passes the value pass and fails the measure pass, so the failure comes when other elements have
// already written their bytes.
class failingElement : public gcommandElement {
public:
    bool encode(const gcommandEncodeContext&, int32_t mode, gframeList&) override { return mode != measurePass; }
};

using frames = std::vector<std::pair<std::string, int32_t>>;

// Pairs each string with the delay at the same index. The string is built from its length, so a
// zero byte inside it does not cut it short.
frames framesOf(const gframeList& list)
{
    frames out;
    for (int32_t i = 0; i < list.count(); ++i)
        out.emplace_back(std::string(list.strings[i].c_str(), static_cast<size_t>(list.strings[i].length)), list.delays[i]);
    return out;
}

class composition : public ::testing::Test {
protected:
    gdriver driver;
    g2commandResponseTemplate crTemplate;
    g2command command;

    void SetUp() override
    {
        undefinedReferenceCount = 0;
        crTemplate.owner = &driver;
        command.owner = &driver;
        command.commandTemplate = &crTemplate;
    }
    void TearDown() override { undefinedReferenceCount = 0; }

    // Returns the element under its own type, so that a test can keep it and read a field such as
    // indexAfter once the command is composed.
    template <typename elementType>
    elementType* add(gptrArray<gcommandElement>& list, elementType* e)
    {
        list.append(e);
        return e;
    }
    // Defines a DATA block in the command under this name and links it back to the command, as the
    // tests fill its elements by hand and not through the parser.
    g2commandData& block(const char* name)
    {
        g2commandData* b = command.dataBlocks.defineElement(gstr(name), undefinedReferenceCount);
        b->owner = &command;
        return *b;
    }
};

TEST_F(composition, PartsJoinUntilAPause)
{
    struct row {
        const char* name;
        std::vector<std::pair<const char*, int32_t>> elements;
        frames expected;
    } rows[] = {
        {"no elements", {}, {}},
        {"joined", {{"AB", none}, {"C", none}}, {{"ABC", none}}},
        {"a pause ends a string", {{"A", none}, {"B", 20}, {"C", none}}, {{"AB", 20}, {"C", none}}},
        {"a pause at the end", {{"A", none}, {"B", 20}}, {{"AB", 20}}},
        {"an empty part still pauses", {{"A", none}, {"", 5}, {"B", none}}, {{"A", 5}, {"B", none}}},
    };
    for (const row& r : rows) {
        // A fresh template for each row, so that elements do not pile up from one row to the next.
        // The transaction is built and read while this template still exists.
        g2commandResponseTemplate t;
        command.commandTemplate = &t;
        for (const auto& e : r.elements)
            add(t.commandElements, new bytesElement(e.first, e.second));
        g2serialTransaction run(command, nullptr, nullptr);
        EXPECT_TRUE(run.composed()) << r.name;
        // In the third row, A has no pause and runs into B, whose pause of 20 closes "AB"; C then
        // starts a new string. In the last row the empty part adds no byte, but its pause of 5
        // still closes "A".
        EXPECT_EQ(r.expected, framesOf(run.command())) << r.name;
        // Parts are counted per element, not per string: the third row has three parts and two
        // strings.
        EXPECT_EQ(r.elements.size(), run.parts().size()) << r.name;
    }
}

TEST_F(composition, TheMeasurePassSeesTheValuePassBytes)
{
    add(crTemplate.commandElements, new bytesElement("\x01\x02", none));
    add(crTemplate.commandElements, new bytesElement("\x03", none));
    add(crTemplate.commandElements, new sumElement());
    add(crTemplate.commandElements, new bytesElement("\r", none));
    g2serialTransaction run(command, nullptr, nullptr);
    ASSERT_TRUE(run.composed());
    // The check byte is 1 + 2 + 3 = 6. The carriage return after it is already written by then but
    // lies beyond the element's index, so it is left out.
    EXPECT_EQ((frames{{"\x01\x02\x03\x06\r", none}}), framesOf(run.command()));
    EXPECT_EQ("\x06", std::string(joinedFrames(run.parts()[2]).c_str()));
}

TEST_F(composition, ANamedDataBlockIsComposedWholeInItsPlace)
{
    g2commandData& values = block("VALUES");
    add(values.elements, new bytesElement("\x10", none));
    add(values.elements, new bytesElement("\x20", 30));
    add(values.elements, new sumElement());
    add(crTemplate.commandElements, new bytesElement("<", none));
    namedDataElement* known = add(crTemplate.commandElements, new namedDataElement("VALUES"));
    namedDataElement* unknown = add(crTemplate.commandElements, new namedDataElement("MISSING"));
    add(crTemplate.commandElements, new sumElement());
    g2serialTransaction run(command, nullptr, nullptr);
    ASSERT_TRUE(run.composed());
    // The block's own check byte covers the block alone; the outer one sees the whole block.
    EXPECT_EQ((frames{{"<\x10\x20", 30}, {"\x30\x9C", none}}), framesOf(run.command()));
    EXPECT_EQ(1, known->indexAfter);
    EXPECT_EQ(2, unknown->indexAfter);
    EXPECT_EQ(0, run.parts()[2].count()) << "no such block: nothing";
}

TEST_F(composition, DataElementsOfATemplateTakeTheCommandsBlocks)
{
    struct line {
        int32_t token;
        const char* value;
    };
    // Gives back the result of the last line alone, so each expected result below speaks of the
    // line that ends its list.
    auto feed = [](gparseObject& o, std::initializer_list<line> lines) {
        int last = setter::accepted;
        for (const line& l : lines)
            last = o.parseAttribute(l.token, gstr(l.value));
        return last;
    };
    ASSERT_EQ(setter::accepted, feed(crTemplate, {{kwCOMMAND_ELEMENT, "FIXED STRING"}, {kwSTRING, "\"<\""}, {kwEND, ""}}));
    ASSERT_EQ(setter::accepted, feed(crTemplate, {{kwCOMMAND_ELEMENT, "DATA"}, {kwNAME, "VALUES"}, {kwEND, ""}}));
    ASSERT_EQ(setter::accepted, feed(crTemplate, {{kwCOMMAND_ELEMENT, "DATA"}, {kwNAME, "NONE"}, {kwEND, ""}}));
    // The name leads to the very element in the list, not to a second one.
    EXPECT_EQ(crTemplate.commandElements[1], crTemplate.sendDataEntries.findElement(gstr("VALUES"))->element);
    {
        g2commandResponseTemplate other;
        other.owner = &driver;
        ASSERT_EQ(setter::accepted, feed(other, {{kwCOMMAND_ELEMENT, "DATA"}, {kwNAME, "VALUES"}, {kwEND, ""}}));
        EXPECT_EQ(setter::givenTwice, feed(other, {{kwCOMMAND_ELEMENT, "DATA"}, {kwNAME, "VALUES"}}))
            << "a template names a block once";
        // The refused line leaves its element open. Dropping it lets the next COMMAND_ELEMENT line
        // reach the template instead of that element.
        other.openChild = nullptr;
        EXPECT_EQ(setter::badValue, feed(other, {{kwCOMMAND_ELEMENT, "DATA"}, {kwNAME, "\"\""}}));
        other.openChild = nullptr;
        EXPECT_EQ(setter::incomplete, feed(other, {{kwCOMMAND_ELEMENT, "DATA"}, {kwEND, ""}})) << "no NAME";
    }

    ASSERT_EQ(setter::accepted, command.parseAttribute(kwDATA, gstr("VALUES")));
    // The refusal leaves the block open: the next lines still add their elements to it.
    EXPECT_EQ(setter::badValue, command.parseAttribute(kwCOMMAND_ELEMENT, gstr("DATA"))) << "no DATA inside a DATA block";
    ASSERT_EQ(setter::accepted, feed(command, {{kwCOMMAND_ELEMENT, "FIXED STRING"}, {kwSTRING, "\"AB\""}, {kwEND, ""}}));
    ASSERT_EQ(setter::accepted, feed(command, {{kwCOMMAND_ELEMENT, "FIXED STRING"}, {kwSTRING, "\"C\""}, {kwEND, ""}}));
    ASSERT_EQ(setter::accepted, command.parseAttribute(kwEND, gstr())) << "the block closes";

    g2serialTransaction run(command, nullptr, nullptr);
    ASSERT_TRUE(run.composed());
    EXPECT_EQ("ABC", std::string(joinedFrames(run.parts()[1]).c_str()));
    EXPECT_EQ(0, run.parts()[2].count()) << "a name without a DATA block adds no byte";
    EXPECT_EQ((frames{{"<ABC", none}}), framesOf(run.command()));
    gframeList alone;
    // Elements can also be composed by themselves after the command is done, into a list that the
    // caller supplies.
    ASSERT_TRUE(run.encodeElements(command.dataBlocks.findElement(gstr("VALUES"))->elements, alone));
    EXPECT_EQ("ABC", std::string(joinedFrames(alone).c_str())) << "what the block's elements make alone";
}

TEST_F(composition, ACommandThatCannotBeComposedSendsNothing)
{
    add(crTemplate.commandElements, new bytesElement("A", none));
    add(crTemplate.commandElements, new failingElement());
    g2serialTransaction run(command, nullptr, nullptr);
    EXPECT_FALSE(run.composed());
    // "A" was written before the second element failed, yet no part of it may remain to be sent.
    EXPECT_EQ(0, run.command().count());

    // A failure inside a DATA block fails the command that holds it.
    g2command other;
    other.owner = &driver;
    g2commandResponseTemplate otherTemplate;
    other.commandTemplate = &otherTemplate;
    g2commandData* b = other.dataBlocks.defineElement(gstr("B"), undefinedReferenceCount);
    add(b->elements, new failingElement());
    add(otherTemplate.commandElements, new namedDataElement("B"));
    g2serialTransaction nested(other, nullptr, nullptr);
    EXPECT_FALSE(nested.composed());

    // Unlike a template with an empty element list, which composes to an empty command, a missing
    // template counts as a failure.
    g2command noTemplate;
    g2serialTransaction empty(noTemplate, nullptr, nullptr);
    EXPECT_FALSE(empty.composed()) << "a command without a template has nothing to send";
}

TEST_F(composition, WhatTheReplyElementsSeeOfTheRun)
{
    auto* text = add(crTemplate.commandElements, new gstringCommandElement());
    // The element is added by hand, so its template is set here, before the attribute that names a
    // driver parameter.
    text->owningTemplate = &crTemplate;
    ASSERT_EQ(setter::accepted, text->setAttribute(kwDRIVER_PARAM, gstr("NAME")));
    add(crTemplate.commandElements, new bytesElement("\r", 10));
    g2driverParameterValueHashtable device;
    gtypedValue* name = device.defineElement(gstr("NAME"), undefinedReferenceCount);
    name->kind = valueKind::string;
    name->text = "PUMP";
    g2serialTransaction run(command, &device, nullptr);
    ASSERT_TRUE(run.composed());

    // Compared by address: the element's parameter resolves to the entry in the device's own
    // table.
    EXPECT_EQ(name, run.parameterValue(*text->parameter));
    EXPECT_EQ(2, run.sentElementCount());
    EXPECT_STREQ("PUMP", run.sentElementBytes(0).c_str());
    EXPECT_STREQ("\r", run.sentElementBytes(1).c_str()) << "the pause is not a byte";
    // One past the last element gives a null string, so a caller may ask for an index that does
    // not exist.
    EXPECT_TRUE(run.sentElementBytes(2).isNull());

    // A second value of one name fails the reply and keeps the first; no exception.
    EXPECT_TRUE(run.enterInteger(gstr("COUNT"), 4660));
    // The name alone decides, not the type: a number and a text are both refused once COUNT has a
    // value. Another name is still accepted afterwards.
    EXPECT_FALSE(run.enterInteger(gstr("COUNT"), 1));
    EXPECT_FALSE(run.enterText(gstr("COUNT"), gstr("x")));
    EXPECT_EQ(4660u, run.findValue(gstr("COUNT"))->integer);
    EXPECT_TRUE(run.enterText(gstr("ID"), gstr("A7")));
    EXPECT_STREQ("A7", run.findValue(gstr("ID"))->text.c_str());

    // Error codes of one name replace each other.
    run.setErrorCode(gstr("FAULT"), fieldForm::text, 0, gstr("first"));
    run.setErrorCode(gstr("FAULT"), fieldForm::text, 0, gstr("second"));
    EXPECT_STREQ("second", run.findErrorCode(gstr("FAULT"))->text.c_str());
    // Replacing a code also changes its form, from text to number, so a reader has to look at form
    // before it picks a field.
    run.setErrorCode(gstr("FAULT"), fieldForm::number, 7, gstr());
    EXPECT_EQ(fieldForm::number, run.findErrorCode(gstr("FAULT"))->form);
    EXPECT_EQ(7u, run.findErrorCode(gstr("FAULT"))->integer);
    EXPECT_EQ(nullptr, run.findValue(gstr("FAULT"))) << "codes are not values";

    // Element starts come from the record of the list being matched.
    char reply[8] = {};
    EXPECT_EQ(nullptr, run.elementStart(1)) << "no record in use";
    gmatchRecord record(reply, crTemplate.responseElements);
    // The position is filled in by hand, as no match runs here: element 0 starts at the second
    // byte of the reply. An index of -1 gives null even with a record in use.
    record.positions = {reply + 1};
    run.useMatchRecord(&record);
    EXPECT_EQ(reply + 1, run.elementStart(0));
    EXPECT_EQ(nullptr, run.elementStart(-1));
}
}
