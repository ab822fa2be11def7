/*
 * Builds program calls from PROGRAM and ARGUMENT lines, then sends their arguments through a byte
 * stream and reads them back. The suffix of an argument's name decides how its text is parsed, and
 * names are unique without regard to case. A call may name a program that is not defined yet: the
 * reference is counted as open and settled when the program is created. Programs are looked up in
 * the global table unless the call was given a driver's own.
 */
#include <gtest/gtest.h>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "script/gargument.h"
#include "stationobjects/gargumentList.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/numberedArguments.h"

namespace {

// Programs named by one test would still be in the global table for the next, so the tables are
// emptied afterwards and the open reference count starts at zero.
class programCall : public ::testing::Test {
protected:
    void SetUp() override { undefinedReferenceCount = 0; }
    void TearDown() override { emptyStationTables(); }
};

TEST(sclNameType, NameSuffixGivesTheKind)
{
    // The codes are 1 for text ($), 2 for a number (no suffix), 4 for a boolean (%) and 0 for no
    // valid name. A suffix counts only once, at the end, and needs a name before it, so A$$ and a
    // lone $ both give 0.
    struct row {
        const char* name;
        int type;
    } rows[] = {
        {"COUNT", 2}, {"NAME$", 1}, {"FLAG%", 4}, {"_X1", 2}, {"1X", 0}, {"A$B", 0}, {"A$$", 0}, {"A-B", 0}, {"", 0}, {"$", 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.type, sclNameType(gstr(r.name))) << r.name;
    EXPECT_EQ(0, sclNameType(gstr()));
}

TEST_F(programCall, ArgumentLinesOfEachKind)
{
    gargumentList call;
    // Quotes let a text hold a comma. Without them the text is taken as it stands, minus trailing
    // blanks. TRUE and FALSE are read in either case.
    EXPECT_EQ(setter::accepted, call.setAttribute(kwARGUMENT, gstr("X$, \"a,b\"")));
    EXPECT_EQ(setter::accepted, call.setAttribute(kwARGUMENT, gstr("LABEL$, plain text  ")));
    EXPECT_EQ(setter::accepted, call.setAttribute(kwARGUMENT, gstr("N, 2.5")));
    EXPECT_EQ(setter::accepted, call.setAttribute(kwARGUMENT, gstr("F%, true")));
    EXPECT_EQ(setter::accepted, call.setAttribute(kwARGUMENT, gstr("G%, FALSE")));
    ASSERT_EQ(5, call.arguments.count);

    gstr text;
    EXPECT_EQ(1, call.arguments[0]->value.copyString(text));
    EXPECT_EQ(0, text.compare(gstr("a,b")));
    EXPECT_EQ(1, call.arguments[1]->value.copyString(text));
    EXPECT_EQ(0, text.compare(gstr("plain text")));
    double x = 0;
    EXPECT_EQ(1, call.arguments[2]->value.getNumber(x));
    EXPECT_EQ(2.5, x);
    // Starts at neither 0 nor 1, so a getter that left it untouched would be noticed.
    int32_t b = -1;
    EXPECT_EQ(1, call.arguments[3]->value.getBoolean(b));
    EXPECT_EQ(1, b);
    EXPECT_EQ(1, call.arguments[4]->value.getBoolean(b));
    EXPECT_EQ(0, b);
}

TEST_F(programCall, BadArgumentLines)
{
    gargumentList call;
    // Accepted first so that the last two rows collide with it; n collides as well, since case is
    // ignored.
    EXPECT_EQ(setter::accepted, call.setAttribute(kwARGUMENT, gstr("N, 1")));
    struct row {
        const char* value;
        int result;
    } rows[] = {
        {"F%, YES", setter::badValue}, {"F%, 1", setter::badValue},      {"1X, 5", setter::badValue},
        {"A-B, 5", setter::badValue},  {"M, abc", setter::badValue},     {"M, 1, 2", setter::badValue},
        {"M", setter::badValue},       {"S$, \"open", setter::badValue}, {"", setter::badValue},
        {"n, 2", setter::givenTwice},  {"N, 2", setter::givenTwice},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.result, call.setAttribute(kwARGUMENT, gstr(r.value))) << r.value;
    // Refused lines add nothing, not even an argument without a value.
    EXPECT_EQ(1, call.arguments.count);
}

TEST_F(programCall, ProgramIsNamedOnceAndMayBeDefinedLater)
{
    gargumentList call;
    // END fails while no program is named. The refused PROGRAM lines that follow do not count as
    // given, so START is still accepted.
    EXPECT_EQ(setter::incomplete, call.parseAttribute(kwEND, gstr("")));
    EXPECT_EQ(setter::badValue, call.setAttribute(kwPROGRAM, gstr("")));
    EXPECT_EQ(setter::badValue, call.setAttribute(kwPROGRAM, gstr("A, B")));
    EXPECT_EQ(setter::accepted, call.setAttribute(kwPROGRAM, gstr("START")));
    EXPECT_EQ(setter::givenTwice, call.setAttribute(kwPROGRAM, gstr("OTHER")));
    // Only START is counted: the refused OTHER left no open reference behind.
    EXPECT_EQ(1, undefinedReferenceCount);
    gprogramDefinition* referred = programTable.findElement(gstr("START"));
    ASSERT_NE(nullptr, referred);
    EXPECT_EQ(static_cast<sclSource*>(referred), call.program);
    EXPECT_EQ(0, referred->defined);

    // Creating the program must complete the entry the reference made, not replace it, because the
    // call already holds its address. That also settles the open reference.
    EXPECT_EQ(static_cast<gdefinitionObject*>(referred), programType.createObject(gstr("START")));
    EXPECT_EQ(0, undefinedReferenceCount);
    EXPECT_EQ(setter::complete, call.parseAttribute(kwEND, gstr("")));
}

TEST_F(programCall, NumberedCallsAreMadeEmptyOncePerNumber)
{
    gindexedPtrArray<gargumentList> calls;
    gargumentList* first = calls.addNew(2);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, first->program);
    EXPECT_EQ(0, first->arguments.count);
    EXPECT_EQ(setter::accepted, first->setAttribute(kwARGUMENT, gstr("N, 1")));
    // A number given twice gets nothing new; the first call keeps what it had.
    EXPECT_EQ(nullptr, calls.addNew(2));
    EXPECT_EQ(first, calls.find(2));
    EXPECT_EQ(1, first->arguments.count);
}

TEST_F(programCall, ADriversCallNamesTheDriversOwnProgram)
{
    gdriver driver;
    // With a table passed in, the name is entered there, and the global table stays untouched.
    gargumentList call(&driver.programs);
    EXPECT_EQ(setter::accepted, call.setAttribute(kwPROGRAM, gstr("LOCAL")));
    EXPECT_EQ(static_cast<sclSource*>(driver.programs.findElement(gstr("LOCAL"))), call.program);
    EXPECT_EQ(nullptr, programTable.findElement(gstr("LOCAL")));
}

TEST_F(programCall, ArgumentsRoundTripThroughTheByteStream)
{
    gargumentList call;
    // The doubled backslash leaves an escape for the argument parser, which turns it into a zero
    // byte. The text is then C3 A9 00 7A, so the comparison further down passes the length 4
    // instead of stopping at the zero.
    call.setAttribute(kwARGUMENT, gstr("T$, \"é\\x00z\""));
    call.setAttribute(kwARGUMENT, gstr("N, -12.75"));
    call.setAttribute(kwARGUMENT, gstr("F%, TRUE"));
    sclValue five;
    // A true value other than 1, to show that the stream normalizes it.
    five.setBoolean(5);
    EXPECT_EQ(1, call.addArgument(gstr("G%"), five));
    // Refused because t$ and T$ are the same name, which is why four arguments come back and not
    // five.
    EXPECT_EQ(0, call.addArgument(gstr("t$"), five));

    gmemoryStream stream;
    call.writeTo(stream);
    stream.flush();

    gargumentList back;
    back.readFrom(stream);
    ASSERT_EQ(4, back.arguments.count);
    gstr text;
    EXPECT_EQ(1, back.arguments[0]->value.copyString(text));
    EXPECT_EQ(0, text.compare(gstr("\xC3\xA9\0z", 4)));
    double x = 0;
    EXPECT_EQ(1, back.arguments[1]->value.getNumber(x));
    EXPECT_EQ(-12.75, x);
    int32_t b = 0;
    back.arguments[3]->value.getBoolean(b);
    EXPECT_EQ(1, b); // a true value travels as the byte 1
    // The reader must stop exactly at the end of the list, or whatever follows in a stream would
    // be misread.
    EXPECT_EQ(stream.size(), stream.readPosition());
}

// What reading the list from the stream threw; linkEnded stands for nothing thrown.
fsocketError thrownBy(gargumentList& list, gbyteStream& stream)
{
    try {
        list.readFrom(stream);
    } catch (fsocketError e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return fsocketError::linkEnded;
}

TEST_F(programCall, MalformedStreamsAreRefused)
{
    {
        // The same name twice.
        gmemoryStream stream;
        // Each argument is preceded by a byte 1 and the list closes with a byte 0.
        gargument a;
        a.name = "N";
        a.value.setNumber(1);
        stream.writeByte(1);
        a.writeTo(stream);
        stream.writeByte(1);
        a.name = "n";
        a.writeTo(stream);
        stream.writeByte(0);
        stream.flush();
        gargumentList list;
        try {
            list.readFrom(stream);
            FAIL() << "no error";
        } catch (fsocketError e) {
            EXPECT_EQ(fsocketError::badData, e);
        }
        // The argument read before the error stays in the list, so a caller that catches the error
        // can't assume the list is unchanged.
        EXPECT_EQ(1, list.arguments.count);
    }
    {
        // A name that is no script name.
        gmemoryStream stream;
        stream.writeByte(1);
        // No value follows the name, yet the error is badData and not endOfFile: the name is
        // checked before the value is read.
        gstr("9A").writeTo(stream);
        stream.flush();
        gargumentList list;
        EXPECT_EQ(fsocketError::badData, thrownBy(list, stream));
    }
    {
        // Cut short.
        gmemoryStream stream;
        stream.writeByte(1);
        // A valid name whose value is missing. The argument is not added until it has been read
        // whole, so the list stays empty.
        gstr("A$").writeTo(stream);
        stream.flush();
        gargumentList list;
        EXPECT_EQ(fsocketError::endOfFile, thrownBy(list, stream));
        EXPECT_EQ(0, list.arguments.count);
    }
}

// A peer may send tens of thousands of arguments: all are read and a name given again in
// another case is found among them. Reading them stays linear (the names were once compared
// with every earlier one, over a minute for 40,000): bench/programCall.cpp measures it.
TEST_F(programCall, ManyArgumentsAreReadAndARepeatedNameFound)
{
    const int32_t many = 100000;
    gmemoryStream stream;
    writeNumberedArguments(stream, many);
    gargument a;
    a.value.setNumber(2);
    // The helper leaves the list open, so one more argument can be appended. No end byte follows,
    // since reading has to fail at v5.
    stream.writeByte(1);
    a.name = "v5";
    a.writeTo(stream);
    stream.flush();

    gargumentList list;
    // Reading adds to what the list already holds, so OWN stays at index 0 and each V name sits
    // one place later than its number: index 100000 is V99999.
    ASSERT_EQ(1, list.addArgument(gstr("OWN"), a.value));
    EXPECT_THROW(list.readFrom(stream), fsocketError) << "v5 is V5 again";
    ASSERT_EQ(many + 1, list.arguments.count);
    EXPECT_EQ(0, list.arguments[many]->name.compare(gstr("V99999")));
}

}
