/*
 * Drives digital, analog and string registers that take their value from a device's reply, either
 * through a station program or through a list of string triggers. A register block names the
 * program or triggers, the key and the response; once it is defined, reply delivers bytes to that
 * response and the register ends up holding a value, an error or an automatic mask. The blocks
 * have to come before the replies, since it is their RESPONSE line that brings the port, device
 * and response into the tables. The remaining cases feed faulty blocks and compare the answer of
 * the line where reading stopped.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "registerFixture.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"
#include "drivers/gdriverResponse.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "drivers/gportTable.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"

namespace {
using processorSources = registerTest;

// Applies the bytes to a response of device PUMP on port NORTH as if the device had sent them. The
// three lookups are dereferenced directly, so a register block must have named the response first.
void reply(const char* name, const std::string& bytes)
{
    gdriverResponse& r =
        *gportTable.findElement(gstr("NORTH"))->devices.findElement(gstr("PUMP"))->responses.findElement(gstr(name));
    r.applyToCommands(gstr(bytes.data(), static_cast<int32_t>(bytes.size())));
}

// Feeds the whole program text as one CODE line, then closes the definition: the empty second
// string selects kwEND. The code passed in must not be empty, or it would count as END too.
void program(const char* name, const char* code)
{
    gprogramDefinition* p = programTable.defineElement(gstr(name), undefinedReferenceCount);
    for (const char* l : {code, ""})
        p->parseAttribute(l[0] ? kwCODE : kwEND, gstr(l));
}

// The first END closes the SOURCE block, the second the register itself.
std::string block(const char* programName, const char* response)
{
    return std::string("LEVEL NONE\nSOURCE PROCESSOR\nPROGRAM ") + programName + "\nKEY \"V=\"\nRESPONSE NORTH, PUMP, " +
           response + "\nEND\nEND\n";
}

// What a register shows: its value, "error", or "masked".
template <typename readType>
std::string shown(const gregister& r, readType read)
{
    // The mask is tested before the error, so a register that has both shows as "masked". The
    // value is read when neither is set.
    if (r.autoMasked)
        return "masked";
    return r.error ? "error" : read();
}
} // namespace

TEST_F(processorSources, EveryKindTakesItsOwnResultMasksOnRequestAndFailsOnNone)
{
    // The program's text decides: a mask, a result of each kind, or none at all.
    program("Lire", "10 IF BUFFER$ = \"MASK\" THEN MASKRESULT% = TRUE%\n"
                    "20 IF BUFFER$ = \"7\" THEN RESULT = 7\n"
                    "30 IF BUFFER$ = \"7\" THEN RESULT$ = \"sept\"\n"
                    "40 IF BUFFER$ = \"7\" THEN GLRESULT = 1");
    // One program serves the three kinds. For "V=7" the key is cut off and BUFFER$ is "7": digital
    // and analog take RESULT, string takes RESULT$, and analog also takes GLRESULT as its status.
    gregister* d = nullptr;
    gregister* a = nullptr;
    gregister* s = nullptr;
    ASSERT_EQ(setter::complete, define(digitalRegisterType, "D", block("Lire", "RD"), &d));
    ASSERT_EQ(setter::complete, define(analogRegisterType, "A", block("Lire", "RA"), &a));
    ASSERT_EQ(setter::complete, define(stringRegisterType, "S", block("Lire", "RS"), &s));

    auto digital = [&] { return std::to_string(d->getDigitalSupplement()->value.load()); };
    auto analog = [&] {
        std::vector<double> values;
        std::vector<int8_t> statuses;
        a->getAnalogSupplement()->copyValues(values, statuses);
        char text[40];
        // Value and status are joined so that one comparison covers both: RESULT 7 with GLRESULT 1
        // reads "7/1".
        std::snprintf(text, sizeof text, "%g/%d", values.at(0), statuses.at(0));
        return std::string(text);
    };
    auto string = [&] { return registerCalls::text(s->getStringSupplement()->getText()); };

    struct row {
        const char* what;
        const char* text;
        const char *digital, *analog, *string;
    } rows[] = {
        {"a result", "V=7", "7", "7/1", "sept"},
        {"no result", "V=??", "error", "error", "error"},
        {"a mask result", "V=MASK", "masked", "masked", "masked"},
    };
    for (const row& r : rows) {
        reply("RD", r.text);
        reply("RA", r.text);
        reply("RS", r.text);
        EXPECT_EQ(r.digital, shown(*d, digital)) << r.what;
        EXPECT_EQ(r.analog, shown(*a, analog)) << r.what;
        EXPECT_EQ(r.string, shown(*s, string)) << r.what;
    }
    // Clears the masks left by the last row and any error, so that the errors checked below can
    // come from nothing but the replies without "V=".
    for (gregister* r : {d, a, s}) {
        r->setAutoMasked(maskState::unmasked);
        r->setError(registerError::cleared, registerNews::quiet);
    }
    reply("RD", "XX");
    reply("RA", "XX");
    reply("RS", "XX");
    for (gregister* r : {d, a, s})
        EXPECT_EQ(1, r->error) << r->name.c_str() << ": a reply without the field";
}

// A missing PROGRAM or KEY shows up when END closes the SOURCE block, while a second PROGRAM is
// refused on its own line.
TEST_F(processorSources, AProcessorNeedsItsProgramAndItsKey)
{
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"no program", "LEVEL NONE\nSOURCE PROCESSOR\nKEY K\nRESPONSE NORTH, PUMP, R\nEND\n", setter::incomplete},
        {"no key", "LEVEL NONE\nSOURCE PROCESSOR\nPROGRAM P\nRESPONSE NORTH, PUMP, R\nEND\n", setter::incomplete},
        {"program twice", "LEVEL NONE\nSOURCE PROCESSOR\nPROGRAM P\nPROGRAM Q\n", setter::givenTwice},
    };
    int n = 0;
    // Three kinds times three rows make nine registers, R1 to R9; the running number keeps their
    // names apart.
    for (gdatabaseTableType* type : {&digitalRegisterType, &analogRegisterType, &stringRegisterType})
        for (const row& r : rows) {
            const std::string name = "R" + std::to_string(++n);
            EXPECT_EQ(r.answer, define(*type, name.c_str(), r.lines)) << r.what;
        }
}

TEST_F(processorSources, StringsGiveTheValueOfTheFirstPatternInValueOrder)
{
    // Value 1's pattern is a prefix of value 2's, and the lower value is tried first: a text
    // written for value 2 gives 1.
    gregister* d = nullptr;
    // The block lists the values as 2, 1, 7, so the 1 expected for MARCHE cannot come from the
    // order of the lines.
    ASSERT_EQ(setter::complete, define(digitalRegisterType, "D",
                                       "LEVEL NONE\nSOURCE STRINGS\nTRIGGER 2, \"MARCHE\"\nTRIGGER 1, \"MAR\"\n"
                                       "TRIGGER 7, \"ARRET\"\nKEY \"V=\"\nRESPONSE NORTH, PUMP, RD\nEND\nEND\n",
                                       &d));
    struct row {
        const char* text;
        const char* shown;
    } rows[] = {
        {"V=MARCHE", "1"},                                         // value 1's pattern matches first
        {"V=ARRET", "7"},  {"V=XARRET", "error"},                  // anchored at the start
        {"V=MAR", "1"},    {"V=", "error"},       {"XX", "error"}, // no field
    };
    // One register takes all the texts in turn, so a match must also clear an earlier error:
    // "V=XARRET" fails, and "V=MAR" after it has to give 1 again.
    for (const row& r : rows) {
        reply("RD", r.text);
        EXPECT_EQ(r.shown, d->error ? std::string("error") : std::to_string(d->getDigitalSupplement()->value.load())) << r.text;
    }
}

// A malformed or repeated TRIGGER answers on its own line; a missing TRIGGER or KEY is found at
// the END of the source.
TEST_F(processorSources, BadStringsBlocks)
{
    struct row {
        const char* what;
        const char* lines;
        int answer;
    } rows[] = {
        {"no TRIGGER", "SOURCE STRINGS\nKEY K\nRESPONSE NORTH, PUMP, R\nEND\n", setter::incomplete},
        {"a TRIGGER without its comma", "SOURCE STRINGS\nTRIGGER 1 \"A\"\n", setter::badValue},
        {"a value twice", "SOURCE STRINGS\nTRIGGER 1, \"A\"\nTRIGGER 1, \"B\"\n", setter::givenTwice},
        {"no KEY", "SOURCE STRINGS\nTRIGGER 1, \"A\"\nRESPONSE NORTH, PUMP, R\nEND\n", setter::incomplete},
    };
    int n = 0;
    for (const row& r : rows) {
        const std::string name = "S" + std::to_string(++n);
        EXPECT_EQ(r.answer, define(digitalRegisterType, name.c_str(), std::string("LEVEL NONE\n") + r.lines)) << r.what;
    }
}
