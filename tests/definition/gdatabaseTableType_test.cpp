/*
 * Checks how the words of a station definition become objects. findBlockType gives the type for a
 * block word, the type's createObject makes the named object in its table or takes up one only
 * referred to so far, and parseAttribute fills it until END marks it defined. Once defined, the
 * name is refused: createObject gives null. The tables, the set of types and
 * undefinedReferenceCount are shared by the whole program, so the fixture resets the count before
 * each test and empties the tables after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/jserialPort.h"
#include "registers/gregister.h"
#include "screens/gscreen.h"
#include "station/gstationDatabase.h"
#include "stationobjects/gprogramDefinition.h"

namespace {

// Resets the count on the way in, since one test leaves it at -1, and empties the tables on the
// way out, since several tests reuse names such as A, X or R that would otherwise be found already
// defined.
class blockTypes : public ::testing::Test {
protected:
    void SetUp() override { undefinedReferenceCount = 0; }
    void TearDown() override { emptyStationTables(); }
};

TEST_F(blockTypes, BlockWordsAreFoundWhateverTheirCase)
{
    EXPECT_EQ(&screenType, findBlockType(gstr("SCREEN")));
    EXPECT_EQ(&screenType, findBlockType(gstr("screen")));
    EXPECT_EQ(&screenType, findBlockType(gstr("ScReEn")));
    // One letter too many or too few is no match: a word is compared whole, not by its beginning.
    EXPECT_EQ(nullptr, findBlockType(gstr("SCREENS")));
    EXPECT_EQ(nullptr, findBlockType(gstr("SCREE")));
    EXPECT_EQ(nullptr, findBlockType(gstr("TITLE"))); // a keyword, not a block word
    EXPECT_EQ(nullptr, findBlockType(gstr()));
    EXPECT_EQ(&g2driverType, findBlockType(gstr("g2driver")));
    EXPECT_EQ(&stringRegisterType, findBlockType(gstr("String_Reg")));

    struct row {
        const char* lower;
        gdatabaseTableType* type;
    } rows[] = {
        {"image", &imageType},
        {"screen", &screenType},
        {"driver", &driverType},
        {"mask", &maskType},
        {"bistate_reg", &bistateRegisterType},
        {"digital_reg", &digitalRegisterType},
        {"analog_reg", &analogRegisterType},
        {"string_reg", &stringRegisterType},
        {"port", &portType},
        {"parameter", &parameterType},
        {"program", &programType},
        {"request", &requestType},
        {"g2driver", &g2driverType},
    };
    // Each word must lead to its type, and the type must bear that word as its name, so that a
    // type entered under another's word is noticed.
    for (const row& r : rows) {
        EXPECT_EQ(r.type, findBlockType(gstr(r.lower))) << r.lower;
        EXPECT_EQ(0, r.type->name.compareNoCase(gstr(r.lower))) << r.lower;
    }
    EXPECT_EQ(13, blockTypeTable().countEntries());
}

// The order comes from the hash table and is neither alphabetical nor that of the declarations. A
// block type added, renamed or put in another place can change it, and with it the order in which
// objects are deleted.
TEST_F(blockTypes, TheTypesAreWalkedInTheOrderTheModelIsEmptied)
{
    std::vector<std::string> order;
    jhashIterator it(blockTypeTable());
    gdatabaseTableType* type = nullptr;
    while (it.get(type))
        order.emplace_back(type->name.c_str());
    std::vector<std::string> expected = {"MASK",     "ANALOG_REG",  "PORT",       "IMAGE",   "DRIVER",
                                         "REQUEST",  "BISTATE_REG", "STRING_REG", "PROGRAM", "DIGITAL_REG",
                                         "G2DRIVER", "SCREEN",      "PARAMETER"};
    EXPECT_EQ(expected, order);
}

TEST_F(blockTypes, EachTypeMakesItsOwnClassInItsOwnTable)
{
    struct row {
        gdatabaseTableType* type;
        jhashDatabaseTable* table;
    } rows[] = {
        {&imageType, &imageTable},       {&screenType, &screenTable},
        {&driverType, &driverTable},     {&maskType, &maskTable},
        {&portType, &gportTable},        {&parameterType, &parameterTable},
        {&programType, &programTable},   {&requestType, &requestTable},
        {&g2driverType, &g2driverTable}, {&analogRegisterType, &gregisterTable},
    };
    // The same name X is used in ten tables without a clash, as a name has to be unique only
    // within its table. The new object has its class at once but stays undefined until its END.
    for (const row& r : rows) {
        gdefinitionObject* o = r.type->createObject(gstr("X"));
        ASSERT_NE(nullptr, o) << r.type->name.c_str();
        EXPECT_EQ(r.type, o->getClass()) << r.type->name.c_str();
        EXPECT_EQ(0, o->defined);
        EXPECT_EQ(o, r.table->findObject(gstr("X")));
    }
    // Objects made directly by their block were never referred to, so they leave the count alone.
    EXPECT_EQ(0, undefinedReferenceCount);
}

// Stands in for a real object to count how often its class is set, which the real classes do not
// show. It accepts each call, so a second one would be seen.
class spyObject : public gdefinitionObject {
public:
    int setClassCalls = 0;
    gdatabaseTableType* type = nullptr;
    void setClass(gdatabaseTableType* t) override
    {
        ++setClassCalls;
        type = t;
    }
    gdatabaseTableType* getClass() const override { return type; }
};

TEST_F(blockTypes, CreateObjectTiesTheClassOnceAndNeverTouchesADefinedObject)
{
    // The table comes before the type built on it, so that it is destroyed after it. Constructing
    // the type is enough to make its word known to findBlockType.
    jhashTypedTable<spyObject> table(5);
    gdatabaseTableType spyType("SPY_BLOCK", table);
    EXPECT_EQ(&spyType, findBlockType(gstr("spy_block")));

    auto* fresh = static_cast<spyObject*>(spyType.createObject(gstr("A")));
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(1, fresh->setClassCalls);
    EXPECT_EQ(0, undefinedReferenceCount);

    // END makes the object defined. The second createObject then gives null without calling
    // setClass, and takes the count from 0 to -1.
    fresh->parseAttribute(kwEND, gstr(""));
    EXPECT_EQ(nullptr, spyType.createObject(gstr("A")));
    EXPECT_EQ(1, fresh->setClassCalls);
    EXPECT_EQ(-1, undefinedReferenceCount); // the refused definition ends the read (result 9)
}

TEST_F(blockTypes, AReferredObjectIsDefinedByItsBlockAndCancelsTheReference)
{
    // The reference makes an object of no class yet under that name and raises the count to 1. The
    // block then takes up that same object, so pointers already held to it stay good, and the
    // count returns to 0.
    gregister* referred = gregisterTable.crossReferenceElement(gstr("LEVEL"), undefinedReferenceCount);
    EXPECT_EQ(1, undefinedReferenceCount);
    gdefinitionObject* o = bistateRegisterType.createObject(gstr("LEVEL"));
    EXPECT_EQ(static_cast<gdefinitionObject*>(referred), o);
    EXPECT_EQ(0, undefinedReferenceCount);
    EXPECT_EQ(&bistateRegisterType, o->getClass());
}

TEST_F(blockTypes, AnObjectWhoseBlockEndedIsNotGivenAgain)
{
    gdefinitionObject* o = screenType.createObject(gstr("MAIN"));
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(setter::accepted, o->parseAttribute(kwTITLE, gstr("\"Vue générale\"")));
    // TITLE and BOUNDS are given before END is accepted as complete. The later refusal must leave
    // the title as it was and add no second entry.
    EXPECT_EQ(setter::accepted, o->parseAttribute(kwBOUNDS, gstr("0,0,640,480")));
    EXPECT_EQ(setter::complete, o->parseAttribute(kwEND, gstr("")));
    EXPECT_EQ(1, o->defined);
    EXPECT_EQ(nullptr, screenType.createObject(gstr("MAIN")));
    EXPECT_EQ(0, static_cast<gscreen*>(o)->title.compare(gstr("Vue générale")));
    EXPECT_EQ(1, screenTable.countEntries());
}

TEST_F(blockTypes, TheFirstTieFixesARegistersClass)
{
    // Made digital by its first definition's type, the register keeps that class.
    gdefinitionObject* digital = digitalRegisterType.createObject(gstr("R"));
    ASSERT_NE(nullptr, digital);
    // The name is still open, so the object is given again, yet its class is not replaced. The
    // caller has to compare getClass() with the type it asked for.
    gdefinitionObject* again = analogRegisterType.createObject(gstr("R"));
    EXPECT_EQ(digital, again);
    EXPECT_EQ(&digitalRegisterType, again->getClass()); // the reader refuses this block (12)

    // Once defined, a block of another register word finds the name taken (9).
    digital->parseAttribute(kwEND, gstr(""));
    EXPECT_EQ(nullptr, analogRegisterType.createObject(gstr("R")));
    EXPECT_EQ(nullptr, digitalRegisterType.createObject(gstr("R")));
}

TEST_F(blockTypes, TitleIsTakenOnceAsOneItem)
{
    gdefinitionObject* o = portType.createObject(gstr("COM"));
    // A refused value does not use up the keyword: "a, b" is two items and leaves the title null,
    // so TITLE can still be given. The empty value that follows counts as given, which makes
    // "Port" the second.
    EXPECT_EQ(setter::badValue, o->parseAttribute(kwTITLE, gstr("a, b")));
    EXPECT_TRUE(static_cast<jserialPort*>(o)->title.isNull());
    EXPECT_EQ(setter::accepted, o->parseAttribute(kwTITLE, gstr("")));
    EXPECT_EQ(setter::givenTwice, o->parseAttribute(kwTITLE, gstr("Port")));
    EXPECT_EQ(setter::unknown, o->parseAttribute(kwYES, gstr("")));
    // END takes no value, and a refused END leaves the object undefined.
    EXPECT_EQ(setter::badValue, o->parseAttribute(kwEND, gstr("x")));
    EXPECT_EQ(0, o->defined);
}

TEST_F(blockTypes, EmptyingTheDatabaseDeletesEveryObject)
{
    for (gdatabaseTableType* t : {&imageType, &screenType, &maskType, &stringRegisterType, &g2driverType})
        t->createObject(gstr("A"));
    // This program is only referred to and never gets a block, so the emptying has to remove such
    // objects as well.
    programTable.crossReferenceElement(gstr("P"), undefinedReferenceCount);
    emptyStationTables();
    jhashIterator it(blockTypeTable());
    gdatabaseTableType* type = nullptr;
    while (it.get(type))
        EXPECT_EQ(0, type->table.countEntries()) << type->name.c_str();
}

}
