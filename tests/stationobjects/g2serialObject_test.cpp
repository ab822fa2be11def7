/*
 * Feeds keyword lines to data objects through parseAttribute and checks the result code of each
 * line and what the object holds afterwards. Objects are made inside a driver and given their type
 * first, because the type decides which keywords they accept. Lines run in order on one object, so
 * a result often depends on the lines before it. The last tests write the value names to a byte
 * stream and read them back, including input that must be refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gbyteStream.h"
#include "stationobjects/g2serialObject.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/gdriver.h"

namespace {

// A keyword, the text after it and the result code parseAttribute should give.
struct line {
    int32_t token;
    const char* value;
    int expected;
};

class dataObject : public ::testing::Test {
protected:
    gdriver driver;

    // The count is global and other tests change it too, so it is cleared on both sides of each
    // test.
    void SetUp() override { undefinedReferenceCount = 0; }
    void TearDown() override { undefinedReferenceCount = 0; }

    // The object of that name in the driver, typed by its OBJECT line's type word.
    g2serialObject& object(const char* name, const char* type)
    {
        // The object stays in the driver's table and the test works on it by reference. The type
        // is parsed before the owner is set, and both are in place before a test feeds its first
        // line.
        g2serialObject* o = driver.dataObjects.defineElement(gstr(name), undefinedReferenceCount);
        EXPECT_NE(nullptr, o);
        EXPECT_EQ(1, o->parseType(type));
        o->setOwner(&driver);
        return *o;
    }
    static void feed(g2serialObject& o, const std::vector<line>& lines)
    {
        for (const line& l : lines)
            EXPECT_EQ(l.expected, o.parseAttribute(l.token, gstr(l.value))) << l.token << " " << l.value;
    }
};

// The result is 1 when the text is just a type word, 2 when more follows it and 0 when it is no
// type. A refused text leaves valueType at none, which a fresh object per row makes visible.
TEST_F(dataObject, TypeWords)
{
    struct row {
        const char* text;
        int result;
        valueKind type;
    } rows[] = {
        {"ANALOG", 1, valueKind::analog}, {"BISTATE", 1, valueKind::bistate},    {"DIGITAL", 1, valueKind::digital},
        {"STRING", 1, valueKind::string}, {"DIGITAL, X", 2, valueKind::digital}, {"BIT MASK", 0, valueKind::none},
        {"", 0, valueKind::none},         {"NUMBER", 0, valueKind::none},
    };
    for (const row& r : rows) {
        g2serialObject o;
        EXPECT_EQ(r.result, o.parseType(r.text)) << r.text;
        EXPECT_EQ(r.type, o.valueType) << r.text;
    }
}

TEST_F(dataObject, ParametersDeclareTheirTypeByTheirDefault)
{
    g2serialObject& o = object("O", "DIGITAL");
    // Order matters here: the second CH is refused because the first was accepted, and its default
    // 4 must not replace 3. The X lines fail one after another as badValue, never as givenTwice,
    // since a refused line declares nothing.
    feed(o, {
                {kwPARAMETER, "CH, DIGITAL 3", setter::accepted},
                {kwPARAMETER, "ON, BISTATE ON", setter::accepted},
                {kwPARAMETER, "G, ANALOG 0.5", setter::accepted},
                {kwPARAMETER, "T, STRING \"a b\"", setter::accepted},
                {kwPARAMETER, "CH, DIGITAL 4", setter::givenTwice},
                {kwPARAMETER, ", DIGITAL 4", setter::badValue},
                {kwPARAMETER, "X DIGITAL 4", setter::badValue},
                {kwPARAMETER, "X, DIGITAL", setter::badValue},
                {kwPARAMETER, "X, BISTATE MAYBE", setter::badValue},
                {kwPARAMETER, "X, NUMBER 4", setter::badValue},
            });
    // The list keeps declaration order. The number after each name is its valueKind, so CH:2 is a
    // digital parameter and T:4 a string.
    std::vector<std::string> order;
    for (const gparameterDeclaration* d = o.parameters.first; d; d = d->nextInList) {
        order.push_back(d->name.c_str() + std::string(":") + std::to_string(static_cast<int32_t>(d->type)));
        EXPECT_EQ(gparameterDeclaration::commandParameter, d->kind);
    }
    EXPECT_EQ((std::vector<std::string>{"CH:2", "ON:1", "G:3", "T:4"}), order);
    // Digital and bistate defaults both sit in integer, with ON stored as 1; analog uses real and
    // string uses text, without the quotes.
    EXPECT_EQ(3u, o.defaults.findValue(gstr("CH"))->integer);
    EXPECT_EQ(1u, o.defaults.findValue(gstr("ON"))->integer);
    EXPECT_EQ(0.5, o.defaults.findValue(gstr("G"))->real);
    EXPECT_STREQ("a b", o.defaults.findValue(gstr("T"))->text.c_str());
    EXPECT_EQ(nullptr, o.parameters.findElement(gstr("X")));
}

TEST_F(dataObject, AParameterTypedByAReferenceMustKeepItsType)
{
    g2serialObject& o = object("O", "DIGITAL");
    // Stands for a use of CH read before its declaration, which has already fixed the type as
    // analog.
    o.parameters.bindName(gstr("CH"), gparameterDeclaration::commandParameter, valueKind::analog);
    // The refused DIGITAL line does not use up the declaration, so the ANALOG line after it is
    // accepted rather than reported as given twice.
    feed(o, {{kwPARAMETER, "CH, DIGITAL 1", setter::badValue}, {kwPARAMETER, "CH, ANALOG 1", setter::accepted}});
    EXPECT_EQ(o.parameters.first, o.parameters.findElement(gstr("CH")));
}

TEST_F(dataObject, KeywordsOfOneTypeOnly)
{
    g2serialObject& analog = object("A", "ANALOG");
    // ELEMENTS belongs to analog objects and VALUE_NAME to digital ones; on the other type the
    // keyword is unknown, whatever its value. Refused counts are not remembered, so 3 is accepted
    // after three failures, and only then is a further ELEMENTS given twice.
    feed(analog, {
                     {kwVALUE_NAME, "1, ON", setter::unknown},
                     {kwELEMENTS, "0", setter::badValue},
                     {kwELEMENTS, "-2", setter::badValue},
                     {kwELEMENTS, "3, 4", setter::badValue},
                     {kwELEMENTS, "3", setter::accepted},
                     {kwELEMENTS, "4", setter::givenTwice},
                 });
    EXPECT_EQ(3, analog.elements);

    g2serialObject& digital = object("D", "DIGITAL");
    // Number 1 keeps its first name, number 2 never gets one because each of its lines is
    // malformed, and 0 is as good a number as any other.
    feed(digital, {
                      {kwELEMENTS, "3", setter::unknown},
                      {kwVALUE_NAME, "1, ON", setter::accepted},
                      {kwVALUE_NAME, "1, OFF", setter::givenTwice},
                      {kwVALUE_NAME, "2", setter::badValue},
                      {kwVALUE_NAME, "2,", setter::badValue},
                      {kwVALUE_NAME, "2, A, B", setter::badValue},
                      {kwVALUE_NAME, "X, A", setter::badValue},
                      {kwVALUE_NAME, "0, \"en marche\"", setter::accepted},
                  });
    EXPECT_STREQ("ON", digital.valueName(1).c_str());
    EXPECT_STREQ("en marche", digital.valueName(0).c_str());
    EXPECT_TRUE(digital.valueName(2).isNull());
}

TEST_F(dataObject, EndNeedsASourceAndSetsTheDefaults)
{
    g2serialObject& o = object("O", "ANALOG");
    // The result is incomplete because no source was given, yet END still applies the defaults and
    // marks the object as defined, as the next checks show.
    EXPECT_EQ(setter::incomplete, o.parseAttribute(kwEND, gstr("")));
    EXPECT_EQ(1, o.elements) << "an analog object without ELEMENTS keeps one value";
    EXPECT_EQ(g2serialObject::internalMark::no, o.internal);
    EXPECT_EQ(1, o.defined);
}

TEST_F(dataObject, ASourceThatCannotFeedTheObjectIsRefused)
{
    g2serialObject& o = object("O", "STRING");
    // All values go to the same object: a refused source must leave both source and openChild
    // null.
    for (const char* value : {"DIGITAL NUMBER", "STRING, X", "LIMIT, ANALOG", "NOT A KIND", ""})
        EXPECT_EQ(setter::badValue, o.parseAttribute(kwSOURCE, gstr(value))) << value;
    EXPECT_EQ(nullptr, o.source);
    EXPECT_EQ(nullptr, o.openChild);
}

TEST_F(dataObject, InternalAndReferencesFromOutside)
{
    // Declared internal first: outside references are refused.
    g2serialObject& hidden = object("H", "DIGITAL");
    // A second INTERNAL line is refused even when it says the opposite, so the mark stays at yes
    // and the reference below fails.
    feed(hidden, {{kwINTERNAL, "YES", setter::accepted}, {kwINTERNAL, "NO", setter::givenTwice}});
    EXPECT_EQ(setter::badValue, hidden.markReferenced());
    EXPECT_EQ(g2serialObject::internalMark::yes, hidden.internal);

    // Referred to first: it cannot become internal, but may say NO.
    g2serialObject& open = object("P", "DIGITAL");
    // The first outside reference moves the mark to refused. From there YES is a bad value, while
    // NO is accepted once and moves it to no.
    EXPECT_EQ(setter::accepted, open.markReferenced());
    EXPECT_EQ(g2serialObject::internalMark::refused, open.internal);
    feed(open, {{kwINTERNAL, "MAYBE", setter::badValue},
                {kwINTERNAL, "YES", setter::badValue},
                {kwINTERNAL, "NO", setter::accepted},
                {kwINTERNAL, "NO", setter::givenTwice}});
    // A later reference is still accepted and does not move the mark back to refused.
    EXPECT_EQ(setter::accepted, open.markReferenced());
    EXPECT_EQ(g2serialObject::internalMark::no, open.internal);

    // Refused and never declared: NO at END.
    g2serialObject& plain = object("Q", "DIGITAL");
    plain.markReferenced();
    plain.setDefaults();
    EXPECT_EQ(g2serialObject::internalMark::no, plain.internal);
}

TEST_F(dataObject, ALookUpThroughTheDriverRecordsItsOwner)
{
    gdriver other;
    // Looking up an unknown name makes an undefined object and counts it as one open reference.
    // The second look-up finds that same object and must not count it again.
    g2serialObject* o = other.findObject(gstr("LATER"));
    EXPECT_EQ(&other, o->owner);
    EXPECT_EQ(0, o->defined);
    EXPECT_EQ(1, undefinedReferenceCount) << "defined further down the file, or never";
    EXPECT_EQ(o, other.findObject(gstr("LATER")));
    EXPECT_EQ(1, undefinedReferenceCount);
}

TEST_F(dataObject, ValueNamesByNumberAndByText)
{
    g2serialObject& o = object("O", "DIGITAL");
    // Marche is given to 7 and then to 5, so neither the first nor the last entry by accident: the
    // search has to go by number to answer 5.
    feed(o, {{kwVALUE_NAME, "7, Marche", setter::accepted},
             {kwVALUE_NAME, "2, Arrêt", setter::accepted},
             {kwVALUE_NAME, "5, Marche", setter::accepted}});
    uint32_t n = 99;
    EXPECT_EQ(1, o.findValueByName(gstr("Marche"), n));
    EXPECT_EQ(5u, n) << "the lowest number of that name";
    // Case counts. On failure n is left as it was, still 5 from the search before.
    EXPECT_EQ(0, o.findValueByName(gstr("marche"), n));
    EXPECT_EQ(5u, n);
}

TEST_F(dataObject, ValueNamesRoundTripThroughTheStream)
{
    g2serialObject& o = object("O", "DIGITAL");
    // Declared with the higher number first, yet bas (1) comes out before haut (300): the names
    // are written in ascending order of number.
    feed(o, {{kwVALUE_NAME, "300, haut", setter::accepted}, {kwVALUE_NAME, "1, bas", setter::accepted}});
    gmemoryStream stream;
    o.writeValueNames(stream);
    stream.flush();
    const unsigned char expected[] = {1, 0, 0, 0,    1,    0x55, 0x56, 0, 3,   'b', 'a', 's', 1,
                                      0, 0, 1, 0x2C, 0x55, 0x51, 0,    4, 'h', 'a', 'u', 't', 0};
    ASSERT_EQ(sizeof expected, stream.size());
    EXPECT_EQ(0, std::memcmp(expected, stream.bytes(), sizeof expected));

    g2serialObject copy;
    copy.readValueNames(stream);
    EXPECT_STREQ("bas", copy.valueName(1).c_str());
    EXPECT_STREQ("haut", copy.valueName(300).c_str());

    // An object without names still writes one byte, the end of the list, so a reader knows where
    // to stop.
    g2serialObject empty;
    gmemoryStream none;
    empty.writeValueNames(none);
    none.flush();
    EXPECT_EQ(1u, none.size());
}

TEST_F(dataObject, AMalformedValueNameListChangesNothing)
{
    struct row {
        const char* name;
        std::vector<unsigned char> bytes;
        fsocketError error;
    } rows[] = {
        {"entry byte 2", {2}, fsocketError::badData},
        {"one number twice", {1, 0, 0, 0, 1, 0x55, 0x55, 0, 0, 1, 0, 0, 0, 1, 0x55, 0x55, 0, 0, 0}, fsocketError::badData},
        {"cut short", {1, 0, 0}, fsocketError::endOfFile},
        {"no end byte", {1, 0, 0, 0, 1, 0x55, 0x55, 0, 0}, fsocketError::endOfFile},
    };
    for (const row& r : rows) {
        g2serialObject o;
        // A name present beforehand. Reading has to be all or nothing: this one must survive each
        // failure, and nothing from the stream may be added.
        o.valueNames.addNew(9)->assign("kept", 4);
        gmemoryStream stream;
        stream.setBytes(r.bytes.data(), r.bytes.size());
        try {
            o.readValueNames(stream);
            // Reached only when the read returns normally. It records the failure and lets the
            // remaining rows run.
            ADD_FAILURE() << r.name;
        } catch (fsocketError e) {
            EXPECT_EQ(r.error, e) << r.name;
        }
        EXPECT_STREQ("kept", o.valueName(9).c_str()) << r.name;
        // Two of the rows hold a complete entry for number 1 before the fault, so this fails if
        // names are stored while the list is still being read.
        EXPECT_TRUE(o.valueName(1).isNull()) << r.name;
    }
}

}
