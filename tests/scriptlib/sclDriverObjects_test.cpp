// The data object, driver parameter and trigger parameter functions and statements on a G2DEVICE
// D1 of port P1 whose driver DRV declares: NIV, analog of 3 elements over two parameters CH and
// VOIE; ETAT, bistate over CH; MODE, digital with the value name "Marche" for 2; TEXTE, string;
// CACHE, internal. The request queue runs; programs run on the test's thread.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/grequest.h"
#include "stationobjects/g2serialObject.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparameterDeclaration.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "script/sclError.h"
#include "script/testTask.h"
#include "scriptErrorRows.h"
#include "definition/gtypedValue.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2driverParameterValueHashtable.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"

namespace {

using line = std::pair<int32_t, const char*>;

// A task started by a device message with a digital parameter N (value 2, named "Deux" by
// its declaration) and a string parameter T.
class triggeredTask : public testTask {
public:
    using testTask::testTask;
    // Answers for N alone; another name gives null, which the script sees as an unknown trigger
    // parameter.
    gparameterDeclaration* findTriggerParameter(const gstr& name) override { return name == gstr("N") ? &declaration : nullptr; }
    gtypedValue* findTriggerParameterValue(const gstr& name) override { return values.findValue(name); }

    gparameterDeclaration declaration;
    g2driverParameterValueHashtable values;
};

class driverObjects : public ::testing::Test {
protected:
    // Builds from the inside out: the driver with its objects and parameters first, then the port
    // and device that refer to it, then one device entry for each object. The request queue starts
    // last, when the tables it may work on are complete.
    void SetUp() override
    {
        driver = g2driverTable.defineElement(gstr("DRV"), undefinedReferenceCount);
        driver->defined = 1;
        object("NIV", "ANALOG", {{kwELEMENTS, "3"}, {kwPARAMETER, "CH, DIGITAL 0"}, {kwPARAMETER, "VOIE, DIGITAL 0"}});
        object("ETAT", "BISTATE", {{kwPARAMETER, "CH, DIGITAL 0"}});
        object("MODE", "DIGITAL", {{kwVALUE_NAME, "2, Marche"}});
        object("TEXTE", "STRING", {});
        object("CACHE", "BISTATE", {{kwINTERNAL, "YES"}});
        ASSERT_EQ(setter::accepted,
                  driver->parameters.parseNewEntry(gstr("SEUIL, DIGITAL"), gparameterDeclaration::driverParameter, 0));
        ASSERT_EQ(setter::accepted,
                  driver->parameters.parseNewEntry(gstr("NOM, STRING"), gparameterDeclaration::driverParameter, 0));
        port = gportTable.crossReferenceElement(gstr("P1"), undefinedReferenceCount);
        device = port->getG2Device(gstr("D1"));
        device->driver = driver;
        // The entries are looked up by name, so they have to be entered after device->driver is
        // set and under the names defined above.
        for (const char* name : {"NIV", "ETAT", "MODE", "TEXTE", "CACHE"})
            enterDataObject(*device, gstr(name)).start();
        ASSERT_TRUE(startRequestQueue());
    }
    void TearDown() override
    {
        // The queue is stopped and emptied before the tables go, so that no request is left that
        // refers to an entry in them. The reference counter is global and goes back to zero for
        // the next test.
        stopRequestQueue();
        flushRequestQueue();
        emptyStationTables();
        undefinedReferenceCount = 0;
    }
    // Defines one data object of the driver from its type and its definition lines. setDefaults
    // follows the lines, so that it finds what they have given.
    void object(const char* name, const char* type, std::initializer_list<line> lines)
    {
        g2serialObject* o = driver->dataObjects.defineElement(gstr(name), undefinedReferenceCount);
        o->parseType(type);
        o->setOwner(driver);
        for (const line& l : lines)
            EXPECT_EQ(setter::accepted, o->setAttribute(l.first, gstr(l.second))) << name << " " << l.second;
        o->setDefaults();
    }
    // The name has to be one of the five that SetUp enters, since the pointer found is
    // dereferenced directly.
    g2deviceDataObject& entry(const char* name) { return *device->dataObjects.findElement(gstr(name)); }
    // Makes the key under which findLeaf looks up an instance. A negative voie leaves VOIE out,
    // which suits an object over CH alone; NIV needs both values to name a single instance.
    static g2driverParameterValueHashtable channels(uint32_t ch, int32_t voie = -1)
    {
        g2driverParameterValueHashtable values;
        gtypedValue v(gtypedValue::digital);
        v.name = "CH";
        v.integer = ch;
        values.setValue(v);
        if (voie >= 0) {
            v.name = "VOIE";
            v.integer = static_cast<uint32_t>(voie);
            values.setValue(v);
        }
        return values;
    }

    struct outcome {
        int32_t error;
        long offset;
        std::string r;
    };
    // Runs the program; R, R$ or R% afterwards as text.
    outcome run(const std::string& text, bool driverProgram = false)
    {
        // Program and task are new for each call, so script variables do not pass from one run to
        // the next. What a statement sets on the device does last, and the tests rely on this when
        // they set in one run and read in another.
        testProgram program("");
        program.code.assign(text.data(), static_cast<int32_t>(text.size()));
        testTask task(program);
        if (driverProgram)
            task.setDriver(device);
        task.run();
        outcome o{task.error(), task.errorOffset(), "<none>"};
        for (const char* name : {"R", "R$", "R%"}) {
            // findVariable wants the length of the name, with its "$" or "%" counted.
            sclVariable* v = task.findVariable(name, static_cast<int32_t>(std::string(name).size()));
            if (!v)
                continue;
            sclValue value;
            v->getValueDirect(value);
            if (value.kindOf() == sclValue::stringKind)
                o.r = value.text.c_str();
            else if (value.kindOf() == sclValue::booleanKind)
                o.r = value.truth ? "TRUE" : "FALSE";
            else {
                char number[32];
                // %g writes no needless decimals, so 9 appears as "9" and the expected texts can
                // be plain whole numbers.
                std::snprintf(number, sizeof number, "%g", value.number);
                o.r = number;
            }
        }
        return o;
    }

    gdriver* driver = nullptr;
    jserialPort* port = nullptr;
    g2device* device = nullptr;
};

} // namespace

TEST_F(driverObjects, ValuesSetReachTheInstanceAndTheFunctionsReadThem)
{
    // Never given a value: nothing to read, and in error.
    outcome o = run("R% = DRVOBJERR%(\"P1\", \"D1\", \"NIV\", 1, 2)");
    EXPECT_EQ("TRUE", o.r);
    EXPECT_EQ("0", run("R = DRVOBJVAL(\"P1\", \"D1\", \"NIV\", 1, 2)").r);
    EXPECT_EQ("FALSE", run("R% = DRVOBJVAL%(\"P1\", \"D1\", \"ETAT\", 1)").r);
    EXPECT_EQ("", run("R$ = DRVOBJVAL$(\"P1\", \"D1\", \"TEXTE\")").r);

    // The whole array 1, 7, 3 goes in first. The single value 9 then moves the elements up and
    // drops the oldest, which leaves 7, 3, 9 with the newest at the end.
    ASSERT_EQ(-1, run("V[1] = 1\nV[2] = 7\nV[3] = 3\nSETDRVOBJVALS \"P1\", \"D1\", \"NIV\", 1, 2, V").error);
    ASSERT_EQ(-1, run("SETDRVOBJVAL \"P1\", \"D1\", \"NIV\", 1, 2, 9").error);
    g2serialObjectParameterValueTreeLeaf* leaf = entry("NIV").findLeaf(channels(1, 2));
    ASSERT_NE(nullptr, leaf);
    // Memory counts from 0, the script from 1: analogValues[0] is the 7 that DRVOBJVAL reads with
    // index 1.
    EXPECT_EQ(9, leaf->analogValues[2]) << "the newest";
    EXPECT_EQ(7, leaf->analogValues[0]);
    EXPECT_EQ("9", run("R = DRVOBJVAL(\"P1\", \"D1\", \"NIV\", 1, 2)").r) << "without index the newest";
    EXPECT_EQ("7", run("R = DRVOBJVAL(\"P1\", \"D1\", \"NIV\", 1, 2, 1)").r);
    // DRVOBJHIGH and DRVOBJLOW return positions, not values. In 7, 3, 9 the highest is at 2 and
    // the lowest at 1, and 2 * 10 + 1 = 21 checks both in one run.
    EXPECT_EQ("21", run("R = DRVOBJHIGH(\"P1\", \"D1\", \"NIV\", 1, 2) * 10 + DRVOBJLOW(\"P1\", \"D1\", \"NIV\", 1, 2)").r)
        << "7, 3, 9: counted from 0";
    ASSERT_EQ(-1, run("SETDRVOBJVALGL \"P1\", \"D1\", \"NIV\", 1, 2, 1, 4, -0.5").error);
    // The -0.5 given last in the statement comes back as the whole number -1.
    EXPECT_EQ("-1", run("R = DRVOBJGL(\"P1\", \"D1\", \"NIV\", 1, 2, 1)").r);
    EXPECT_EQ("FALSE", run("R% = DRVOBJERR%(\"P1\", \"D1\", \"NIV\", 1, 2)").r);

    ASSERT_EQ(-1, run("SETDRVOBJVAL \"P1\", \"D1\", \"ETAT\", 3, TRUE%").error);
    EXPECT_EQ("TRUE", run("R% = DRVOBJVAL%(\"P1\", \"D1\", \"ETAT\", 3)").r);
    // The value is given by its name and kept as the number 2, so it can be read in both forms.
    ASSERT_EQ(-1, run("SETDRVOBJVAL \"P1\", \"D1\", \"MODE\", \"Marche\"").error);
    EXPECT_EQ("Marche", run("R$ = DRVOBJVAL$(\"P1\", \"D1\", \"MODE\")").r);
    EXPECT_EQ("2", run("R = DRVOBJVAL(\"P1\", \"D1\", \"MODE\")").r);
    struct : g2dataObjectListener {
        int calls = 0;
        void valueChanged(g2serialObjectParameterValueTreeLeaf&, const g2driverParameterValueHashtable&) override { ++calls; }
    } subscriber;
    entry("TEXTE").listener = &subscriber;
    ASSERT_EQ(-1, run("SETDRVOBJVAL \"P1\", \"D1\", \"TEXTE\", \"abc\"").error);
    // The subscriber is a local object, while the entry remains until TearDown; without this line
    // the entry would keep a pointer to an object that has ended.
    entry("TEXTE").listener = nullptr;
    EXPECT_EQ(1, subscriber.calls) << "the object's subscriber heard of the value";
    EXPECT_EQ("abc", run("R$ = DRVOBJVAL$(\"P1\", \"D1\", \"TEXTE\")").r);
}

TEST_F(driverObjects, MaskWithFewerValuesMasksEveryInstanceTheySelect)
{
    // Three instances, two of which share CH = 1. The mask below gives CH alone, so it has to
    // reach (1, 1) and (1, 2) and leave (2, 1) untouched.
    for (const char* p : {"SETDRVOBJVAL \"P1\", \"D1\", \"NIV\", 1, 1, 5", "SETDRVOBJVAL \"P1\", \"D1\", \"NIV\", 1, 2, 5",
                          "SETDRVOBJVAL \"P1\", \"D1\", \"NIV\", 2, 1, 5"})
        ASSERT_EQ(-1, run(p).error) << p;
    ASSERT_EQ(-1, run("MASKDRVOBJ \"P1\", \"D1\", \"NIV\", 1").error);
    EXPECT_TRUE(entry("NIV").findLeaf(channels(1, 1))->isMasked());
    EXPECT_TRUE(entry("NIV").findLeaf(channels(1, 2))->isMasked());
    EXPECT_FALSE(entry("NIV").findLeaf(channels(2, 1))->isMasked());
    EXPECT_EQ("TRUE", run("R% = DRVOBJMASK%(\"P1\", \"D1\", \"NIV\", 1, 2)").r);
    EXPECT_EQ("0", run("R = DRVOBJVAL(\"P1\", \"D1\", \"NIV\", 1, 2)").r) << "a masked instance has no value";
    // UNMASKDRVOBJ without parameter values selects all instances, the widest case of the same
    // rule.
    ASSERT_EQ(-1, run("UNMASKDRVOBJ \"P1\", \"D1\", \"NIV\"").error);
    EXPECT_FALSE(entry("NIV").findLeaf(channels(1, 1))->isMasked()) << "no value selects them all";
}

TEST_F(driverObjects, ErrorsAtTheirArgument)
{
    // A missing parameter is reported where it should have come: 34 is the closing bracket after
    // the single 1. A surplus one is reported at the comma before it, 38. Functions and statements
    // name the same lack differently, tooFewParameters in DRVOBJVAL and tooFewArguments in
    // SETDRVOBJVAL. Index 0 and index 4 of 3 also give different errors.
    const scriptErrorRow rows[] = {
        {"one value for two parameters", "R = DRVOBJVAL(\"P1\", \"D1\", \"NIV\", 1)", sclError::tooFewParameters, 34},
        {"three values for two", "R = DRVOBJERR%(\"P1\", \"D1\", \"NIV\", 1, 2, 3)", sclError::tooManyParameters, 38},
        {"index E + 1", "R = DRVOBJVAL(\"P1\", \"D1\", \"NIV\", 1, 2, 4)", sclError::illegalValue, 39},
        {"index 0", "R = DRVOBJVAL(\"P1\", \"D1\", \"NIV\", 1, 2, 0)", sclError::positiveIntegerExpected, 39},
        {"DRVOBJVAL of a bistate", "R = DRVOBJVAL(\"P1\", \"D1\", \"ETAT\", 1)", sclError::deviceDriverObjectIsWrongType, 26},
        {"DRVOBJVAL$ of an analog", "R$ = DRVOBJVAL$(\"P1\", \"D1\", \"NIV\", 1, 2)", sclError::deviceDriverObjectIsWrongType,
         28},
        {"DRVOBJGL of a digital", "R = DRVOBJGL(\"P1\", \"D1\", \"MODE\")", sclError::deviceDriverObjectIsWrongType, 25},
        {"DRVOBJVAL% of a string", "R = DRVOBJVAL%(\"P1\", \"D1\", \"TEXTE\")", sclError::deviceDriverObjectIsWrongType, 27},
        {"an unknown port", "R = DRVOBJVAL(\"P9\", \"D1\", \"MODE\")", sclError::unknownSerialPort, 14},
        {"an unknown device", "R = DRVOBJVAL(\"P1\", \"D9\", \"MODE\")", sclError::unknownDeviceDriver, 20},
        {"an unknown object", "R = DRVOBJVAL(\"P1\", \"D1\", \"X\")", sclError::unknownDeviceDriverObject, 26},
        {"an internal object outside a driver program", "R% = DRVOBJERR%(\"P1\", \"D1\", \"CACHE\")",
         sclError::unknownDeviceDriverObject, 28},
        {"a text for a digital parameter", "R = DRVOBJERR%(\"P1\", \"D1\", \"ETAT\", \"x\")", sclError::illegalValue, 35},
        {"DRVPRM$ of a digital parameter", "R$ = DRVPRM$(\"P1\", \"D1\", \"SEUIL\")", sclError::deviceDriverParameterIsWrongType,
         25},
        {"DRVPRM of an unknown parameter", "R = DRVPRM(\"P1\", \"D1\", \"X\")", sclError::unknownDeviceDriverParameter, 23},
        {"SETDRVOBJVAL an unknown value name", "SETDRVOBJVAL \"P1\", \"D1\", \"MODE\", \"Arret\"", sclError::illegalValue, 33},
        {"SETDRVOBJVAL a comma after the value", "SETDRVOBJVAL \"P1\", \"D1\", \"MODE\", 1, 2", sclError::tooManyArguments, 34},
        {"SETDRVOBJVAL too few parameters", "SETDRVOBJVAL \"P1\", \"D1\", \"NIV\", 1", sclError::tooFewArguments, 33},
        {"SETDRVOBJVALGL on a digital", "SETDRVOBJVALGL \"P1\", \"D1\", \"MODE\", 1, 0", sclError::deviceDriverObjectIsWrongType,
         27},
        {"SETDRVOBJVALS two dimensions", "M[1, 1] = 1\nSETDRVOBJVALS \"P1\", \"D1\", \"NIV\", 1, 2, M",
         sclError::arrayHasWrongNumberOfDimensions, 51},
        {"MASKDRVOBJ one value too many", "MASKDRVOBJ \"P1\", \"D1\", \"ETAT\", 1, 2", sclError::tooManyArguments, 32},
    };
    expectErrorsAt(rows, [this](const char* program) { return run(program); });
    // MODE has no parameters, so its key is empty. One row gives it a valid 1 and fails at the
    // comma behind it; the statement must therefore be checked to its end before the value is
    // stored. No leaf at all is as good a result as one that is not usable.
    g2serialObjectParameterValueTreeLeaf* mode = entry("MODE").findLeaf(g2driverParameterValueHashtable());
    EXPECT_TRUE(!mode || !mode->isUsable()) << "no value was set by a failed statement";
}

TEST_F(driverObjects, DriverParametersAndTriggerParameters)
{
    // A missing value is no error as long as the driver declares the parameter; an undeclared name
    // is one, as the table of errors above shows.
    EXPECT_EQ("0", run("R = DRVPRM(\"P1\", \"D1\", \"SEUIL\")").r) << "a declared parameter without a value";
    gtypedValue seuil(gtypedValue::digital);
    seuil.name = "SEUIL";
    seuil.integer = 12;
    device->parameters.setValue(seuil);
    EXPECT_EQ("12", run("R = DRVPRM(\"P1\", \"D1\", \"SEUIL\")").r);

    gtypedValue n(gtypedValue::digital);
    n.name = "N";
    n.integer = 2;
    // The second character of the program tells which variable it fills, R$ or R. The r of a
    // failing row is not compared.
    struct row {
        const char* program;
        int32_t error;
        const char* r;
    } rows[] = {
        {"R$ = TRIGGERPRM$(\"N\")", -1, "Deux"},
        {"R = TRIGGERPRM(\"N\")", -1, "2"},
        {"R% = TRIGGERPRM%(\"N\")", sclError::triggerObjectParameterIsWrongType, "<none>"},
        {"R = TRIGGERPRM(\"X\")", sclError::unknownTriggerObjectParameter, "<none>"},
    };
    for (const row& r : rows) {
        testProgram program(r.program);
        triggeredTask task(program);
        // The declaration gives the type and the value names, the table gives the value.
        // TRIGGERPRM$ needs both to turn 2 into "Deux", while TRIGGERPRM returns the 2 itself.
        task.declaration.name = "N";
        task.declaration.type = valueKind::digital;
        *task.declaration.valueNames.addNew(2) = gstr("Deux");
        task.values.setValue(n);
        task.run();
        EXPECT_EQ(r.error, task.error()) << r.program;
        if (r.error < 0) {
            sclVariable* v = task.findVariable(r.program[1] == '$' ? "R$" : "R", r.program[1] == '$' ? 2 : 1);
            ASSERT_NE(nullptr, v) << r.program;
            sclValue value;
            v->getValueDirect(value);
            EXPECT_EQ(r.r, value.kindOf() == sclValue::stringKind ? std::string(value.text.c_str())
                                                                  : std::to_string(static_cast<int>(value.number)))
                << r.program;
        }
    }
    testProgram unknown("R = TRIGGERPRM(\"X\")");
    triggeredTask task(unknown);
    task.run();
    // Offset 15 is the opening quote of "X": the error points to the name, not to the function.
    EXPECT_EQ(15, task.errorOffset());
    // A task that no device message started has no trigger parameters.
    testTask plain(unknown);
    // The task refuses the whole category, so the function itself is the error and the unknown
    // name "X" is never reported.
    plain.refused = sclCategory::triggerParameterCategory;
    plain.run();
    EXPECT_EQ(sclError::inappropriateFunction, plain.error());
}

TEST_F(driverObjects, ADriverProgramNamesItsOwnDeviceByTheEmptyName)
{
    // SetUp enters the device under its port but does not set this pointer, so the test does so
    // before the device's own program runs.
    device->port = port;
    EXPECT_EQ(-1, run("R% = DRVOBJERR%(\"\", \"\", \"CACHE\")", true).error) << "internal objects too";
    // The empty name has to stand in both places. With "P1" and an empty device the port is
    // reported, with an empty port and "D1" the device, although both names exist.
    outcome o = run("R% = DRVOBJERR%(\"P1\", \"\", \"CACHE\")", true);
    EXPECT_EQ(sclError::unknownSerialPort, o.error);
    o = run("R% = DRVOBJERR%(\"\", \"D1\", \"CACHE\")", true);
    EXPECT_EQ(sclError::unknownDeviceDriver, o.error);
}
