/*
 * Tests the sources that give a bistate register its state: a masked bit field, a searched string,
 * a device's time-out and a program run on a reply's field. Most tests define a register from
 * station-file lines, feed a reply to the driver response it names, and then read the register's
 * state, error and autoMasked. A field that can't be read raises the error but leaves the state as
 * it was, so the order of replies within a test matters. Other tests read whole station files, or
 * check which answer a block's last line gets.
 */
#include <gtest/gtest.h>

#include <string>

#include "drivers/gportTable.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "registerFixture.h"
#include "registers/gbitMaskStateSource.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterProcessorSource.h"
#include "registers/gsearchStringSource.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "drivers/gdriverResponse.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/deviceReplies.h"

namespace {
using bistateSources = registerTest;

// Defines a program from a single code text. The empty second string stands for the closing line:
// it is sent as kwEND, which completes the definition, while the first is sent as kwCODE.
gprogramDefinition& program(const char* name, const char* code)
{
    // The name may already have been mentioned by a register. The definition then takes over that
    // placeholder, and the count of undefined references passed here goes down.
    gprogramDefinition* p = programTable.defineElement(gstr(name), undefinedReferenceCount);
    for (const char* l : {code, ""})
        p->parseAttribute(l[0] ? kwCODE : kwEND, gstr(l));
    return *p;
}
} // namespace

TEST_F(bistateSources, BitMaskComparesTheMaskedBitsWithThePattern)
{
    // MASK 4, 4 gives mask and pattern. 0x04 masked with 4 is 4, which equals the pattern and
    // gives state 0; 0x0B masked with 4 is 0, which differs and gives 1. INVERT YES swaps the two.
    struct maskCase {
        const char* name;
        const char* invert;
        char value;
        int32_t state;
    } cases[] = {
        {"bit 2 set", "NO", 0x04, 0},
        {"bit 2 clear", "NO", 0x0B, 1},
        {"bit 2 set, inverted", "YES", 0x04, 1},
        {"bit 2 clear, inverted", "YES", 0x00, 0},
    };
    int n = 0;
    for (const maskCase& c : cases) {
        // The same name serves the register and its response, so each case has a response of its
        // own and a reply reaches just the register under test.
        const std::string name = "B" + std::to_string(n++);
        gregister& reg = bistate(name.c_str(), std::string("LEVEL STATUS\nSOURCE BIT MASK\nTYPE BYTE\nMASK 4, 4\nINVERT ") +
                                                   c.invert + "\nRESPONSE NORTH, PUMP, " + name + "\nEND\nEND\n");
        reply(response("NORTH", "PUMP", name.c_str()), std::string(1, c.value));
        EXPECT_EQ(0, reg.error) << c.name;
        EXPECT_EQ(c.state, reg.state) << c.name;
    }
}

TEST_F(bistateSources, BitMaskFieldThatCannotBeReadPutsTheRegisterInError)
{
    gregister& reg =
        bistate("X", "SOURCE BIT MASK\nTYPE BCD\nLENGTH 1\nKEY \"ST=\"\nMASK 1\nRESPONSE NORTH, PUMP, STATUS\nEND\nEND\n");
    gdriverResponse& r = response("NORTH", "PUMP", "STATUS");
    // The key "ST=" is skipped and the one BCD byte after it holds 1. Its bit 0 is set under MASK
    // 1, so the state becomes 1, and the bad replies below must not change that.
    reply(r, "ST=\x01");
    EXPECT_EQ(0, reg.error);
    EXPECT_EQ(1, reg.state);
    // A nibble that is no decimal digit, a missing key, an empty field.
    for (const char* bad : {"ST=\x0A", "XX=\x01", "ST="}) {
        // The error is cleared before each bad reply; otherwise the one left by the previous reply
        // would satisfy the check.
        reg.setError(registerError::cleared, registerNews::quiet);
        reply(r, bad);
        EXPECT_EQ(1, reg.error) << bad;
        EXPECT_EQ(1, reg.state) << bad;
    }
    reg.setError(registerError::cleared, registerNews::quiet);
    // Finishing the commands without a reply must raise the error just as an unreadable field
    // does.
    r.finishCommands(); // no reply at all
    EXPECT_EQ(1, reg.error);
}

TEST_F(bistateSources, AutomaticallyUnmaskedRegisterStaysInErrorUntilTheNextReply)
{
    gregister& reg = bistate("X", "SOURCE BIT MASK\nTYPE BYTE\nMASK 1\nRESPONSE NORTH, PUMP, STATUS\nEND\nEND\n");
    gdriverResponse& r = response("NORTH", "PUMP", "STATUS");
    reply(r, "\x01");
    ASSERT_EQ(0, reg.error);
    auto* source = dynamic_cast<gbitMaskStateSource*>(reg.getBistateSupplement()->source.get());
    ASSERT_NE(nullptr, source);
    // Activity 1 masks the register automatically and 0 lifts the mask. Lifting it does not bring
    // the old value back: the register stays in error until a reply is read.
    source->setResponseActivity(1);
    EXPECT_EQ(1, reg.autoMasked);
    source->setResponseActivity(0);
    EXPECT_EQ(0, reg.autoMasked);
    EXPECT_EQ(1, reg.error) << "the value from before the mask is stale";
    // The length is given explicitly because a plain "\0" literal would convert to an empty
    // string, which has no byte to read.
    reply(r, std::string(1, '\0'));
    EXPECT_EQ(0, reg.error);
    EXPECT_EQ(0, reg.state);
}

TEST_F(bistateSources, SearchStringLooksAnywhereInTheField)
{
    gregister& plain =
        bistate("S", "SOURCE SEARCH STRING\nSEARCH_STRING \"FAULT\"\nOFFSET 2\nRESPONSE NORTH, PUMP, ST\nEND\nEND\n");
    gregister& inverted =
        bistate("I", "SOURCE SEARCH STRING\nINVERT YES\nSEARCH_STRING \"FAULT\"\nOFFSET 2\nRESPONSE NORTH, PUMP, ST\nEND\nEND\n");
    gdriverResponse& r = response("NORTH", "PUMP", "ST");
    struct searchCase {
        const char* reply;
        int32_t plainState;
    } cases[] = {{"OK pump FAULT 3", 1}, {"OK all well", 0}, {"FAULT", 0}};
    // OFFSET 2 drops the first two characters before the search. "OK pump FAULT 3" still contains
    // the pattern, but "FAULT" shrinks to "ULT" and no longer matches, so the state is 0. The
    // inverted register sees the same reply and must show the opposite.
    for (const searchCase& c : cases) {
        reply(r, c.reply);
        EXPECT_EQ(c.plainState, plain.state) << c.reply;
        EXPECT_EQ(1 - c.plainState, inverted.state) << c.reply;
        EXPECT_EQ(0, plain.error) << c.reply;
    }
    // The last case left the plain register at 0, and that is the state which must survive here.
    reply(r, "X"); // shorter than OFFSET: the field is missing, the state stays
    EXPECT_EQ(1, plain.error);
    EXPECT_EQ(0, plain.state);
}

TEST_F(bistateSources, TimeoutFollowsTheDevicesCommunicationState)
{
    gregister& reg = bistate("T", "LEVEL ALARM\nSOURCE TIMEOUT\nDEVICE NORTH, PUMP\nEND\nEND\n");
    gregister& viaDriver = bistate("D", "SOURCE TIMEOUT\nDRIVER PUMP\nPORT NORTH\nEND\nEND\n");
    jserialPort* port = gportTable.findElement(gstr("NORTH"));
    gtextDevice* pump = port->devices.findElement(gstr("PUMP"));
    // One register names the device directly, the other through DRIVER and PORT. Two listeners on
    // this one device show that both forms lead to it.
    ASSERT_EQ(2u, pump->timeoutListeners.size());
    // With no tolerance, a single failed report is enough to change the state.
    pump->tolerance = 0;
    pump->initOnTimeout = gyesNo::no;

    pump->reportResult(1);
    // The queued requests are run before the registers are looked at after each report. The effect
    // of setEnabled further down is checked without that step.
    runQueuedRequests();
    EXPECT_EQ(1, reg.state);
    EXPECT_EQ(1, viaDriver.state);
    // A time-out is this source's value, not a failure to get one, so the error stays clear.
    EXPECT_EQ(0, reg.error);
    pump->reportResult(0);
    runQueuedRequests();
    EXPECT_EQ(0, reg.state);

    pump->setEnabled(0, 0);
    EXPECT_EQ(1, reg.error) << "a disabled device's time-out state is not known";
    EXPECT_EQ(0, reg.autoMasked);
    // Enabling the device again says nothing about whether it answers, so only the next report
    // clears the error.
    pump->setEnabled(1, 0);
    EXPECT_EQ(1, reg.error) << "until the device is heard from again";
    pump->reportResult(0);
    runQueuedRequests();
    EXPECT_EQ(0, reg.error);
    EXPECT_EQ(0, reg.state);
}

TEST_F(bistateSources, ProcessorRunsItsProgramOnTheField)
{
    // PROGRAM without a name opens a nested block, where the inner PROGRAM names the program and
    // ARGUMENT sets one of its variables, here MARCHE$ to "ON". The END inside closes that block
    // only.
    gregister& reg = bistate("P1", "LEVEL STATUS\nSOURCE PROCESSOR\nPROGRAM\nPROGRAM Etat\nARGUMENT MARCHE$, \"ON\"\nEND\n"
                                   "KEY \"ST=\"\nRESPONSE NORTH, PUMP, ST\nEND\nEND\n");
    // BUFFER$ holds what follows the key, so "ST=ON" is compared as "ON". The program is defined
    // after the register that calls it, which is allowed.
    program("Etat", "10 IF BUFFER$ = \"MASK\" THEN MASKRESULT% = TRUE%\n"
                    "20 IF BUFFER$ = MARCHE$ THEN RESULT% = TRUE%\n"
                    "30 IF BUFFER$ = \"OFF\" THEN RESULT% = FALSE%\n"
                    "40 IF BUFFER$ = TRIGGER$ THEN RESULT% = TRUE%");
    gdriverResponse& r = response("NORTH", "PUMP", "ST");
    struct replyCase {
        const char* name;
        const char* reply;
        int32_t state, error, autoMasked;
    } cases[] = {
        {"the argument's text", "ST=ON", 1, 0, 0},
        {"a literal", "ST=OFF", 0, 0, 0},
        {"TRIGGER$ is the register's name", "ST=P1", 1, 0, 0},
        {"no result", "ST=??", 1, 1, 0},
        {"a mask result keeps the state", "ST=MASK", 1, 1, 1},
        {"the next result lifts the program's mask", "ST=OFF", 0, 0, 0},
        {"no field", "XX", 0, 1, 0},
    };
    for (const replyCase& c : cases) {
        reply(r, c.reply);
        EXPECT_EQ(c.state, reg.state) << c.name;
        EXPECT_EQ(c.error, reg.error) << c.name;
        EXPECT_EQ(c.autoMasked, reg.autoMasked) << c.name;
    }
    EXPECT_EQ(1, reg.getBistateSupplement()->sourceNeedsRefresh());
}

TEST_F(bistateSources, ProcessorLinksAProgramReadLaterAndRunsNoneNeverDefined)
{
    gregister& later = bistate("L", "SOURCE PROCESSOR\nPROGRAM Plus_loin\nKEY \"=\"\nRESPONSE NORTH, PUMP, ST\nEND\nEND\n");
    gregister& never = bistate("N", "SOURCE PROCESSOR\nPROGRAM Jamais\nKEY \"=\"\nRESPONSE NORTH, PUMP, ST\nEND\nEND\n");
    auto* source =
        dynamic_cast<gregisterProcessorSource<gregisterBistateSupplement>*>(later.getBistateSupplement()->source.get());
    ASSERT_NE(nullptr, source);
    // The call already points to an object although no such program has been read. Its address is
    // kept to show that the later definition fills this same object, so pointers held by registers
    // stay valid.
    sclSource* placeholder = source->call.program;
    ASSERT_NE(nullptr, placeholder);
    EXPECT_FALSE(source->call.namesDefinedProgram());
    // Taken once both registers have named their programs, so the drop by one comes from defining
    // Plus_loin alone, and Jamais remains undefined.
    const int32_t before = undefinedReferenceCount;
    gprogramDefinition& defined = program("Plus_loin", "RESULT% = TRUE%");
    EXPECT_EQ(static_cast<sclSource*>(&defined), placeholder) << "the placeholder is the program read later";
    EXPECT_TRUE(source->call.namesDefinedProgram());
    EXPECT_EQ(before - 1, undefinedReferenceCount) << "the program read later is no longer undefined";

    // Both registers listen to the same response, so this one reply also reaches the register
    // whose program was never defined. It must do nothing there, and its state stays 0.
    reply(response("NORTH", "PUMP", "ST"), "=1");
    EXPECT_EQ(1, later.state);
    EXPECT_EQ(0, never.state);
}

TEST_F(bistateSources, AStationFileNamesItsProcessorProgramBeforeItsBlock)
{
    // The text ends with the register's block, so the program it names is unknown at that point.
    // Only the end of the file can settle whether the name was ever defined.
    const std::string head = "PORT Ligne\nDEVICE_PATH /dev/null\nSETTINGS 9600,8,NONE,1\nLINE_TERM CR\nDEVICE Pompe\nEND\nEND\n"
                             "DRIVER Pompe\nRESPONSE ETAT, M\nEND\nMASK M\nPATTERN ST\nTIMEOUT 1\nBUFFER_SIZE 64\nEND\n"
                             "BISTATE_REG Marche\nSOURCE PROCESSOR\nPROGRAM Calcul\nKEY \"=\"\n"
                             "RESPONSE Ligne, Pompe, ETAT\nEND\nEND\n";
    struct stationCase {
        const char* name;
        std::string text;
        int result;
    } cases[] = {
        {"program further down", head + "PROGRAM Calcul\nCODE \"RESULT% = TRUE%\"\nEND\n", stationResult::opened},
        {"program never defined", head, stationResult::undefinedReferences},
    };
    for (const stationCase& c : cases) {
        const std::string path = env.dir().write("station.stn", c.text);
        EXPECT_EQ(c.result, readStationFile(gstr(path.c_str())))
            << c.name << ": line " << lastStationReadFault().line << ", " << lastStationReadFault().text.c_str();
        // The model is destroyed even when the reading failed, so the next case, which reuses the
        // same file name, does not find leftover ports or registers.
        EXPECT_TRUE(destroyStationModel()) << c.name;
    }
}

TEST_F(bistateSources, AStationFileGivesABcdFieldItsLength)
{
    const std::string head = "PORT Ligne\nDEVICE_PATH /dev/null\nSETTINGS 9600,8,NONE,1\nLINE_TERM CR\nDEVICE Pompe\nEND\nEND\n"
                             "DRIVER Pompe\nRESPONSE ETAT, M\nEND\nMASK M\nPATTERN ST\nTIMEOUT 1\nBUFFER_SIZE 64\nEND\n"
                             "BISTATE_REG Marche\nSOURCE BIT MASK\nTYPE BCD\nMASK 1\n";
    const std::string tail = "RESPONSE Ligne, Pompe, ETAT\nEND\nEND\n";
    struct stationCase {
        const char* name;
        std::string text;
        int result;
        int32_t line;
    } cases[] = {
        {"with a length", head + "LENGTH 1\n" + tail, stationResult::opened, 0},
        {"without a length", head + tail, stationResult::incomplete, 21},
        {"a length of 0", head + "LENGTH 0\n" + tail, stationResult::badValue, 20},
    };
    for (const stationCase& c : cases) {
        const std::string path = env.dir().write("station.stn", c.text);
        EXPECT_EQ(c.result, readStationFile(gstr(path.c_str())))
            << c.name << ": line " << lastStationReadFault().line << ", " << lastStationReadFault().text.c_str();
        EXPECT_EQ(c.line, lastStationReadFault().line) << c.name;
        EXPECT_TRUE(destroyStationModel()) << c.name;
    }
}

TEST_F(bistateSources, SourceKeywordsAndCompleteness)
{
    // Bad values and repeats are answered at the offending line, so those blocks simply stop
    // there. Missing parts can be known only when the source is closed, so the incomplete cases
    // end with END. The one complete processor source gets accepted rather than complete, because
    // its END closes the source while the register is still open.
    struct blockCase {
        const char* name;
        const char* lines;
        int expected; // the answer to the last line
    } cases[] = {
        {"a kind of another register", "SOURCE STRINGS\n", setter::badValue},
        {"not a kind", "SOURCE ALARM\n", setter::badValue},
        {"two sources", "SOURCE TIMEOUT\nPORT NORTH\nEND\nSOURCE TIMEOUT\n", setter::givenTwice},
        {"bit mask without mask", "SOURCE BIT MASK\nTYPE BYTE\nRESPONSE N, P, R\nEND\n", setter::incomplete},
        {"bit mask without response", "SOURCE BIT MASK\nTYPE BYTE\nMASK 1\nEND\n", setter::incomplete},
        {"bit mask of a byte of two", "SOURCE BIT MASK\nTYPE BYTE\nLENGTH 2\nMASK 1\nRESPONSE N, P, R\nEND\n",
         setter::incomplete},
        {"mask 0", "SOURCE BIT MASK\nMASK 0\n", setter::badValue},
        {"search string twice", "SOURCE SEARCH STRING\nSEARCH_STRING A\nSEARCH_STRING B\n", setter::givenTwice},
        {"two search patterns", "SOURCE SEARCH STRING\nSEARCH_STRING A, B\n", setter::badValue},
        {"empty search pattern", "SOURCE SEARCH STRING\nSEARCH_STRING \"\"\n", setter::badValue},
        {"bad search pattern", "SOURCE SEARCH STRING\nSEARCH_STRING \"(A\"\n", setter::badValue},
        {"search without pattern", "SOURCE SEARCH STRING\nRESPONSE N, P, R\nEND\n", setter::incomplete},
        {"timeout with a driver only", "SOURCE TIMEOUT\nDRIVER PUMP\nEND\n", setter::incomplete},
        {"timeout device after port", "SOURCE TIMEOUT\nPORT NORTH\nDEVICE NORTH, PUMP\n", setter::givenTwice},
        {"timeout device of one item", "SOURCE TIMEOUT\nDEVICE NORTH\n", setter::badValue},
        {"timeout driver twice", "SOURCE TIMEOUT\nDRIVER A\nDRIVER B\n", setter::givenTwice},
        {"processor", "SOURCE PROCESSOR\nPROGRAM P\nKEY K\nRESPONSE N, P, R\nEND\n", setter::accepted},
        {"processor without program", "SOURCE PROCESSOR\nKEY K\nRESPONSE N, P, R\nEND\n", setter::incomplete},
        {"processor without key", "SOURCE PROCESSOR\nPROGRAM P\nRESPONSE N, P, R\nEND\n", setter::incomplete},
        {"processor without response", "SOURCE PROCESSOR\nPROGRAM P\nKEY K\nEND\n", setter::incomplete},
        {"processor program after its call", "SOURCE PROCESSOR\nPROGRAM\nPROGRAM P\nEND\nPROGRAM\n", setter::givenTwice},
        {"processor call without program", "SOURCE PROCESSOR\nPROGRAM\nARGUMENT N, 1\nEND\n", setter::incomplete},
        {"processor bad offset", "SOURCE PROCESSOR\nOFFSET x\n", setter::badValue},
    };
    int n = 0;
    for (const blockCase& c : cases) {
        // A fresh name per case keeps a block that was refused or left open from affecting the
        // next definition.
        const std::string name = "R" + std::to_string(n++);
        EXPECT_EQ(c.expected, define(bistateRegisterType, name.c_str(), c.lines)) << c.name;
    }
}

TEST_F(bistateSources, AValueFieldThatOverridesNothingAnswersNothing)
{
    // The register is defined without a source, so the field built next on its supplement is the
    // plain base, and the answers checked are its defaults.
    gregister& reg = bistate("V", "END\n");
    gvalueField<gregisterBistateSupplement> field(*reg.getBistateSupplement());
    int32_t value = 7;
    EXPECT_EQ(0, field.getElementCount());
    EXPECT_EQ(0, field.needsRefresh());
    EXPECT_EQ(0, field.findValueByName(gstr("A"), value));
    EXPECT_TRUE(field.getValueName(1).isNull());
    recordingStream stream;
    field.writeValueNames(stream);
    stream.flush();
    ASSERT_EQ(1u, stream.flushes.size());
    // The braces make a vector of one element with the value 0, not an empty one: even without
    // names, a single zero byte is written.
    EXPECT_EQ(std::vector<uint8_t>{0}, stream.flushes[0]);
}
