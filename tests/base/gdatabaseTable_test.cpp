#include <gtest/gtest.h>

#include <string>

#include "base/gdatabaseTable.h"

namespace {

int liveElements = 0;

class countedElement : public gobject {
public:
    int32_t setting = 7; // a default of the class, to see that the factory made it
    countedElement() { ++liveElements; }
    ~countedElement() override { --liveElements; }
};

using countedTable = jhashTypedTable<countedElement>;

// Definition protocol of a block or keyword: the caller marks what it defined.
countedElement* define(countedTable& table, const char* name, int32_t& count)
{
    countedElement* e = table.defineElement(gstr(name), count);
    if (e)
        e->defined = 1;
    return e;
}

TEST(jhashDatabaseTable, ReferenceBeforeDefinitionCountsOnceAndDefinitionCancelsIt)
{
    countedTable table(5);
    int32_t count = 0;

    countedElement* referred = table.crossReferenceElement(gstr("PUMP"), count);
    ASSERT_NE(nullptr, referred);
    EXPECT_EQ(1, count);
    EXPECT_EQ(0, referred->defined);
    EXPECT_EQ(7, referred->setting);
    EXPECT_EQ(0, referred->name.compare(gstr("PUMP")));
    EXPECT_EQ(referred, table.crossReferenceElement(gstr("PUMP"), count));
    EXPECT_EQ(1, count);

    EXPECT_EQ(referred, define(table, "PUMP", count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(1, table.countEntries());
}

TEST(jhashDatabaseTable, DefinitionOfANewNameNetsZero)
{
    countedTable table(5);
    int32_t count = 0;
    countedElement* e = define(table, "VALVE", count);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(0, count);
    EXPECT_EQ(e, table.findElement(gstr("VALVE")));
    // A reference after the definition finds the object and changes nothing.
    EXPECT_EQ(e, table.crossReferenceElement(gstr("VALVE"), count));
    EXPECT_EQ(0, count);
}

TEST(jhashDatabaseTable, SecondDefinitionIsRefusedAndLeavesTheFirst)
{
    countedTable table(5);
    int32_t count = 0;
    countedElement* first = define(table, "VALVE", count);
    first->setting = 42;
    EXPECT_EQ(nullptr, table.defineElement(gstr("VALVE"), count));
    EXPECT_EQ(42, first->setting);
    EXPECT_EQ(1, table.countEntries());
    // The refused definition took its one off the count like any definition; the reader stops
    // at the refusal, so the count is not looked at again.
    EXPECT_EQ(-1, count);
}

TEST(jhashDatabaseTable, NeverDefinedReferencesStayCounted)
{
    countedTable table(5);
    int32_t count = 0;
    table.crossReferenceElement(gstr("A"), count);
    table.crossReferenceElement(gstr("B"), count);
    define(table, "C", count);
    define(table, "A", count);
    EXPECT_EQ(1, count); // B is named and never defined
}

TEST(jhashDatabaseTable, NamesDifferingInCaseAreTwoObjects)
{
    countedTable table(5);
    int32_t count = 0;
    countedElement* upper = table.crossReferenceElement(gstr("Tank"), count);
    countedElement* lower = table.crossReferenceElement(gstr("tank"), count);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(2, count);
}

TEST(jhashDatabaseTable, NullAndEmptyNamesAreKeptAsGiven)
{
    countedTable table(5);
    int32_t count = 0;
    countedElement* null = table.crossReferenceElement(gstr(), count);
    EXPECT_TRUE(null->name.isNull());
    // The null and the empty name compare equal: they are one key.
    EXPECT_EQ(null, table.crossReferenceElement(gstr(""), count));
    EXPECT_EQ(1, count);
}

TEST(jhashDatabaseTable, DestroyingTheTableDeletesDefinedAndUndefinedElements)
{
    liveElements = 0;
    {
        countedTable table(3);
        int32_t count = 0;
        for (const char* n : {"a", "b", "c", "d"})
            table.crossReferenceElement(gstr(n), count);
        define(table, "e", count);
        EXPECT_EQ(5, liveElements);
    }
    EXPECT_EQ(0, liveElements);
}

TEST(jhashDatabaseTable, FactoryElementIsNotEnteredAndBelongsToTheCaller)
{
    liveElements = 0;
    countedTable table(5);
    gobject* e = table.createElement();
    EXPECT_EQ(1, liveElements);
    EXPECT_EQ(nullptr, e->next);
    EXPECT_TRUE(e->name.isNull());
    EXPECT_EQ(0, e->defined);
    EXPECT_EQ(0, table.countEntries());
    delete e;
    EXPECT_EQ(0, liveElements);
}

}

// Short names live in the object and long ones in a block of their own; either way the object
// is found by its name, keeps it through a rename and copies it out whole.
TEST(jhashDatabaseTable, NamesKeptInTheObjectOrApartAreFoundRenamedAndCopied)
{
    const std::string longest(gobject::keptNameLength, 'k');
    const std::string tooLong(gobject::keptNameLength + 1, 'L');
    const struct {
        std::string name;
        bool inObject;
    } rows[] = {{"P", true}, {"Pompe 12345", true}, {longest, true}, {tooLong, false}, {std::string("a\0b", 3), true}};
    countedTable table(3);
    int32_t count = 0;
    for (const auto& row : rows) {
        const gstr name(row.name.data(), static_cast<int32_t>(row.name.size()));
        countedElement* e = table.crossReferenceElement(name, count);
        ASSERT_NE(nullptr, e) << row.name;
        EXPECT_EQ(0, e->name.compare(name)) << row.name;
        const auto* object = reinterpret_cast<const char*>(e);
        EXPECT_EQ(row.inObject, e->name.data >= object && e->name.data < object + sizeof(countedElement)) << row.name;
        EXPECT_EQ(e, table.findElement(name)) << row.name;
        // The object's own name given again changes nothing.
        e->setName(e->name);
        EXPECT_EQ(0, e->name.compare(name)) << row.name;
    }
    EXPECT_EQ(5, count);

    // A copy outlives the object; a change of the kept name leaves the copy alone.
    countedElement* e = table.findElement(gstr("Pompe 12345"));
    gstr copied = e->name;
    table.remove(e);
    e->name.append(" bis", 4);
    EXPECT_EQ(0, e->name.compare(gstr("Pompe 12345 bis")));
    delete e;
    EXPECT_EQ(0, copied.compare(gstr("Pompe 12345")));
    table.deleteAllEntries();
    EXPECT_EQ(0, liveElements);
}
