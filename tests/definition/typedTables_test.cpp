/*
 * Checks that the typed hash tables of the station model make elements with the right defaults,
 * and that nested tables belong to their owners. A helper asks a table's factory for a loose
 * element, while other tests enter names through crossReferenceElement, which counts the names it
 * had to create. Later tests cover the tables of a remote station, register look-ups through a
 * station read and a rename, and the parsing of parameter declarations. Several tables and the
 * undefined reference count are global, so tests that fill those tables empty them again before
 * they end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gparseObject.h"
#include "definition/gqlbusRequest.h"
#include "drivers/jserialPort.h"
#include "network/gremoteStation.h"
#include "registers/gregister.h"
#include "registers/gstationParameter.h"
#include "screens/gimageDefinition.h"
#include "screens/gscreen.h"
#include "definition/gtypedValue.h"
#include "station/gstationDatabase.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gprogramDefinition.h"
#include "support/stationTablesDoor.h"
#include "support/tempdir.h"

namespace {

// The element a table's factory makes: not entered, not named, not defined.
template <typename elementType>
std::unique_ptr<elementType> made(jhashTypedTable<elementType>& table)
{
    gobject* o = table.createElement();
    EXPECT_EQ(nullptr, o->next);
    EXPECT_TRUE(o->name.isNull());
    EXPECT_EQ(0, o->defined);
    // This holds only if the table was empty beforehand, so a test that leaves entries in a global
    // table would make a later use of this helper fail.
    EXPECT_EQ(0, table.countEntries());
    // The table has not entered the element, so the caller must own it; the unique_ptr deletes it
    // at the end of the test. elementOf turns the base pointer back into the table's element type.
    return std::unique_ptr<elementType>(jhashTypedTable<elementType>::elementOf(o));
}

TEST(typedTables, StationTablesMakeTheirDocumentedDefaults)
{
    auto driver = made(driverTable);
    EXPECT_TRUE(driver->delay.isForever());
    EXPECT_FALSE(driver->prefix.isGiven());
    EXPECT_FALSE(driver->errorPattern.isGiven());
    auto mask = made(maskTable);
    EXPECT_TRUE(mask->timeout.isForever());
    EXPECT_FALSE(mask->pattern.isGiven());
    EXPECT_EQ(0, mask->pattern.allowEmpty);
    EXPECT_EQ(0, mask->bufferSize);
    auto parameter = made(parameterTable);
    // Starts with text so that getValue has to overwrite it with null; a call that did nothing
    // would be noticed.
    gstr current("x");
    parameter->getValue(current);
    EXPECT_TRUE(current.isNull());
    EXPECT_TRUE(parameter->defaultText.isNull());
    EXPECT_EQ(nullptr, parameter->firstListener());
    auto program = made(programTable);
    EXPECT_EQ(gyesNo::notGiven, program->execAtStartup);
    EXPECT_EQ(gintervalTimer::noInterval, program->intervalTimer.interval);
    EXPECT_TRUE(program->code.isNull());
    EXPECT_EQ(0, program->limit);
    EXPECT_EQ(gyesNo::notGiven, program->showAlways);
    EXPECT_EQ(1, program->enabled);
    EXPECT_EQ(10, program->lineIndex.bucketCount());
    auto request = made(requestTable);
    EXPECT_EQ(0, request->opcode);
    EXPECT_EQ(0, request->prefixTexts.count);
    auto image = made(imageTable);
    EXPECT_EQ(0, image->entered);
    auto reg = made(gregisterTable);
    EXPECT_EQ(nullptr, reg->getClass());
    // The result is dropped at once: for these two tables the checks inside the helper are the
    // whole test.
    made(screenTable);
    made(gportTable);
}

TEST(typedTables, ADriverBuildsItsTablesAndDeletesThemWithIt)
{
    // The driver is never entered in g2driverTable, so the names added below live only in its own
    // tables and go when the unique_ptr deletes it.
    auto driver = made(g2driverTable);
    EXPECT_EQ(&g2driverType, driver->getClass());
    EXPECT_EQ(5, driver->errorCodes.bucketCount());
    EXPECT_EQ(10, driver->templates.bucketCount());
    EXPECT_EQ(20, driver->commands.bucketCount());
    EXPECT_EQ(50, driver->dataObjects.bucketCount());
    EXPECT_EQ(10, driver->programs.bucketCount());
    EXPECT_TRUE(driver->delay.isForever());

    int32_t count = 0;
    g2commandResponseTemplate* t = driver->templates.crossReferenceElement(gstr("T"), count);
    EXPECT_TRUE(t->delay.isForever());
    EXPECT_EQ(0, t->bufferSize);
    EXPECT_EQ(0, t->responseElements.errorList);
    // Both element lists have the same type; the errorList flag tells the error list from the
    // response list, and its owner must point back to the template that contains it.
    EXPECT_EQ(1, t->errorElements.errorList);
    EXPECT_EQ(t, t->errorElements.owner);
    EXPECT_EQ(5, t->responseElements.namedValues.bucketCount());

    g2command* c = driver->commands.crossReferenceElement(gstr("C"), count);
    EXPECT_TRUE(c->timeout.isForever());
    EXPECT_EQ(nullptr, c->commandTemplate);
    EXPECT_EQ(5, c->dataBlocks.bucketCount());
    c->dataBlocks.crossReferenceElement(gstr("D"), count);

    g2serialObject* o = driver->dataObjects.crossReferenceElement(gstr("O"), count);
    EXPECT_EQ(valueKind::none, o->valueType);
    EXPECT_EQ(g2serialObject::internalMark::notGiven, o->internal);
    // Goes in through enterName, which takes no counter, so P is not part of the total checked at
    // the end.
    o->parameters.enterName(gstr("P"), gparameterDeclaration::commandParameter);

    gdriverProgram* p = driver->programs.crossReferenceElement(gstr("PRG"), count);
    // The owner is set by hand before the look-up, which then finds the program itself among the
    // driver's programs.
    p->owner = driver.get();
    EXPECT_EQ(gyesNo::notGiven, p->internal);
    // The cast gives both sides the same base pointer type, so the comparison is between addresses
    // of the same part of the object.
    EXPECT_EQ(static_cast<sclSource*>(p), p->findLocalProgram(gstr("PRG")));
    EXPECT_EQ(nullptr, p->findLocalProgram(gstr("OTHER")));
    EXPECT_EQ(fieldForm::none, driver->errorCodes.crossReferenceElement(gstr("E"), count)->form);
    // One for each new name: T, C, D, O, PRG and E.
    EXPECT_EQ(6, count);
    // Destroying the driver deletes all of it (the sanitizer build checks that nothing leaks).
}

TEST(typedTables, APortHoldsItsDevicesAndTheirRunTimeTables)
{
    auto port = made(gportTable);
    EXPECT_EQ(&portType, port->getClass());
    EXPECT_EQ(10, port->devices.bucketCount());
    EXPECT_EQ(10, port->structuredDevices.bucketCount());

    int32_t count = 0;
    gtextDevice* text = port->devices.crossReferenceElement(gstr("D"), count);
    EXPECT_EQ(1, text->enabled);
    EXPECT_EQ(-1, text->tolerance);
    EXPECT_EQ(gyesNo::notGiven, text->initOnTimeout);
    EXPECT_EQ(20, text->responses.bucketCount());
    EXPECT_EQ(30, text->commands.bucketCount());
    gdriverCommand* command = text->commands.crossReferenceElement(gstr("C"), count);
    EXPECT_EQ(nullptr, command->response);
    EXPECT_EQ(0u, command->context);
    EXPECT_EQ(1, command->enabled);
    text->responses.crossReferenceElement(gstr("R"), count);

    // Structured devices have a table apart from the text devices, and each device has its own
    // commands, so the name C can be entered again below without meeting the first one.
    g2device* structured = port->structuredDevices.crossReferenceElement(gstr("G"), count);
    EXPECT_EQ(20, structured->commands.bucketCount());
    EXPECT_EQ(50, structured->dataObjects.bucketCount());
    EXPECT_EQ(g2device::defaultInitMode::notGiven, structured->defaultInit);
    EXPECT_EQ(0, structured->commands.crossReferenceElement(gstr("C"), count)->subscribers);
    structured->dataObjects.crossReferenceElement(gstr("O"), count);
    // D, its C and R, then G, its C and O: the two C entries are in different tables and both
    // count.
    EXPECT_EQ(6, count);

    // A device takes TITLE and is marked defined at its END.
    EXPECT_EQ(setter::accepted, structured->parseAttribute(kwTITLE, gstr("Automate")));
    // No driver of this name has been defined here, and the statement is still accepted, so a
    // device may name its driver before the driver is read.
    EXPECT_EQ(setter::accepted, structured->parseAttribute(kwDRIVER, gstr("AUTOMATE")));
    // END returns complete instead of accepted, which tells the caller that the block is finished.
    EXPECT_EQ(setter::complete, structured->parseAttribute(kwEND, gstr("")));
    EXPECT_EQ(1, structured->defined);
    // Clears what the DRIVER reference left in global state. The helper expects g2driverTable to
    // be empty, and the count would otherwise carry over into other tests.
    g2driverTable.deleteAllEntries();
    undefinedReferenceCount = 0;
}

TEST(typedTables, SmallEntriesStartEmpty)
{
    // Serves only as the holder of the three tables under test; its own defaults are checked with
    // the driver's.
    g2commandResponseTemplate t;
    auto data = made(t.dataEntries);
    EXPECT_EQ(nullptr, data->element);
    auto sent = made(t.sendDataEntries);
    EXPECT_EQ(nullptr, sent->element);
    auto value = made(t.responseElements.namedValues);
    EXPECT_EQ(nullptr, value->element);
    EXPECT_EQ(fieldForm::none, value->form);

    gparameterDeclarationList list;
    auto declaration = made<gparameterDeclaration>(list);
    EXPECT_EQ(valueKind::none, declaration->type);
    EXPECT_EQ(0, declaration->flag);
    EXPECT_EQ(0, declaration->valueNames.count());
    EXPECT_EQ(nullptr, declaration->nextInList);

    gtypedValueTable values;
    auto typed = made<gtypedValue>(values);
    EXPECT_EQ(valueKind::none, typed->kind);
    EXPECT_EQ(0u, typed->integer);
}

TEST(typedTables, ARemoteStationKeepsItsOwnScreensAndRegisters)
{
    gremoteStation station;
    EXPECT_EQ(20, stationTables(station).screens.bucketCount());
    EXPECT_EQ(100, stationTables(station).registers.bucketCount());
    int32_t count = 0;
    // R is entered in the station's own table, so the global table must not know it; otherwise
    // registers of the same name in two stations would collide.
    gregister* r = stationTables(station).registers.crossReferenceElement(gstr("R"), count);
    EXPECT_EQ(nullptr, r->getClass());
    EXPECT_EQ(nullptr, gregisterTable.findElement(gstr("R")));
    stationTables(station).screens.crossReferenceElement(gstr("S"), count);
    EXPECT_EQ(nullptr, screenTable.findElement(gstr("S")));
    EXPECT_EQ(2, count);
}

TEST(typedTables, AStationProgramFindsTheProgramsOfTheStation)
{
    int32_t count = 0;
    gprogramDefinition* a = programTable.crossReferenceElement(gstr("A"), count);
    gprogramDefinition* b = programTable.crossReferenceElement(gstr("B"), count);
    // A station program has no driver to search, so it looks among the global programs, and A
    // finds B there.
    EXPECT_EQ(static_cast<sclSource*>(b), a->findLocalProgram(gstr("B")));
    EXPECT_EQ(nullptr, a->findLocalProgram(gstr("C")));
    EXPECT_EQ(0, a->getName().compare(gstr("A")));
    EXPECT_EQ(0, a->isInternal());
    // The entries sit in a global table and would outlive the test.
    programTable.deleteAllEntries();
}

// The register table outgrows its 100 buckets in any large station, so its look-ups go through
// its index: the index must follow a read refused half way (the model is emptied), the next read
// of the same names, and an operator's rename (which leaves the key, the block's name, alone).
TEST(typedTables, RegisterLookUpsFollowARefusedReadAndARename)
{
    // Collects the registers in the iterator's order, so that two calls compare both the content
    // and the order of the table.
    auto registers = [] {
        std::vector<gregister*> seen;
        jhashIterator it(gregisterTable);
        gregister* r = nullptr;
        while (it.get(r))
            seen.push_back(r);
        return seen;
    };
    // Ten times the 100 buckets, enough for the table to build its index.
    constexpr int n = 1000;
    std::string good;
    for (int i = 0; i < n; ++i)
        good += "BISTATE_REG \"Pompe " + std::to_string(i) + "\"\nEND\n";
    tempDir dir;
    // The thousand good blocks come first and then one that defines "Pompe 500" again as another
    // type, so the refusal comes when the table is already full.
    const std::string refused = dir.write("refused.stn", good + "ANALOG_REG \"Pompe 500\"\nEND\n");
    EXPECT_EQ(stationResult::alreadyDefined, readStationFile(gstr(refused.c_str())));
    // A refused read does not undo itself: the registers read so far stay until the model is
    // destroyed.
    EXPECT_EQ(n, gregisterTable.countEntries());
    EXPECT_TRUE(gregisterTable.isIndexed());
    ASSERT_TRUE(destroyStationModel());
    EXPECT_EQ(0, gregisterTable.countEntries());
    // A look-up through an index that still held the deleted registers would find an old entry
    // here.
    EXPECT_EQ(nullptr, gregisterTable.findElement(gstr("Pompe 7")));

    ASSERT_EQ(stationResult::opened, readStationFile(gstr(dir.write("good.stn", good).c_str())));
    const std::vector<gregister*> before = registers();
    // Stops the test if the count is wrong, as the comparisons below rely on a full list.
    ASSERT_EQ(size_t(n), before.size());
    for (gregister* r : before)
        ASSERT_EQ(r, gregisterTable.findElement(r->name)) << r->name.c_str();

    gregister* pump = gregisterTable.findElement(gstr("Pompe 42"));
    ASSERT_NE(nullptr, pump);
    // Only the displayed name changes. The old name still finds the register and the new one finds
    // nothing, so references by block name keep working after an operator renames it.
    pump->rename(gstr("Pompe de relevage"));
    EXPECT_EQ(0, pump->getDisplayName().compare(gstr("Pompe de relevage")));
    EXPECT_EQ(pump, gregisterTable.findElement(gstr("Pompe 42")));
    EXPECT_EQ(nullptr, gregisterTable.findElement(gstr("Pompe de relevage")));
    // The rename must not move the register within the table either.
    EXPECT_EQ(before, registers());
    ASSERT_TRUE(destroyStationModel());
}

TEST(gparameterDeclaration, DigitalTypeKeepsItsValueNames)
{
    gparameterDeclarationList list;
    // The count is global and may hold a remainder from earlier work, so it is zeroed before
    // checking that this declaration adds nothing to it.
    undefinedReferenceCount = 0;
    // The names are given once in quotes and once bare, and both forms must be read. The 2 ends up
    // in the declaration's kind.
    EXPECT_EQ(setter::accepted, list.parseNewEntry(gstr("MODE, DIGITAL, 0, \"arrêt\", 1, marche"), 2, 0));
    EXPECT_EQ(0, undefinedReferenceCount);
    gparameterDeclaration* d = list.findElement(gstr("MODE"));
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(valueKind::digital, d->type);
    EXPECT_EQ(2, d->kind);
    EXPECT_EQ(1, d->defined);
    // Starts at a value the declaration does not contain, so that the 1 must come from the
    // look-up.
    uint32_t n = 99;
    EXPECT_EQ(1, d->findValue(gstr("marche"), n));
    EXPECT_EQ(1u, n);
    // Value names are compared with case, unlike the type words, where "analog" is accepted.
    EXPECT_EQ(0, d->findValue(gstr("MARCHE"), n));
    EXPECT_EQ(0, d->getValueName(0).compare(gstr("arrêt")));
    // A value without a name gives a null string, not an error.
    EXPECT_TRUE(d->getValueName(2).isNull());
}

TEST(gparameterDeclaration, TypeWordsAndBadDeclarations)
{
    // The rows share one list and depend on their order: the last one is given twice only because
    // the first has already entered A. Among the refused rows, F has a value without its name, G a
    // value that is not a number, H text after a type that takes none, and J no type at all.
    struct row {
        const char* value;
        int result;
    } rows[] = {
        {"A, BISTATE", setter::accepted},
        {"B, analog", setter::accepted},
        {"C, STRING", setter::accepted},
        {"D, DIGITAL", setter::accepted},
        {"E, DIGITAL, 1, one, 1, again", setter::badValue}, // value 1 named twice
        {"F, DIGITAL, 1", setter::badValue},
        {"G, DIGITAL, x, one", setter::badValue},
        {"H, STRING, more", setter::badValue},
        {"I, REGISTER", setter::badValue},
        {"J", setter::badValue},
        {", ANALOG", setter::badValue}, // empty name
        {"A, STRING", setter::givenTwice},
    };
    gparameterDeclarationList list;
    for (const row& r : rows)
        EXPECT_EQ(r.result, list.parseNewEntry(gstr(r.value), 0, 0)) << r.value;
    EXPECT_EQ(valueKind::analog, list.findElement(gstr("B"))->type);
}

TEST(gparameterDeclaration, InternalDeclarationsAreSkippedInDefinitionOrder)
{
    gparameterDeclarationList list;
    list.parseNewEntry(gstr("A, BISTATE"), 2, 0);
    // The last argument marks B as internal. It still goes into the list between A and C, and it
    // is nextDeclaration that passes over it.
    list.parseNewEntry(gstr("B, BISTATE"), 2, 1);
    list.parseNewEntry(gstr("C, BISTATE"), 2, 0);
    gparameterDeclaration* a = list.first;
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0, a->name.compare(gstr("A")));
    // Goes from A straight to C, in the order of definition and not in the order of the hash
    // buckets.
    gparameterDeclaration* c = a->nextDeclaration();
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(0, c->name.compare(gstr("C")));
    EXPECT_EQ(nullptr, c->nextDeclaration());
    EXPECT_EQ(c, list.last);
}

}
