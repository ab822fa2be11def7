/*
 * Lets one program call another through the caller's library and checks what passes between them:
 * arguments go in, PVAR and SETPVAR reach the caller's variables, and errors come back and stop
 * the caller. The programs run on the test's own thread, so the caller's variables can be read as
 * soon as run() returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/sclKeywordTable.h"
#include "script/testTask.h"

using enum sclCategory;

namespace {

// Gives -1 for a variable that doesn't exist, so expected values in these tests should differ from
// -1.
double numberOf(sclTask& task, const char* name)
{
    double x = -1;
    if (sclVariable* v = task.findVariable(name, static_cast<int32_t>(std::char_traits<char>::length(name))))
        v->getNumber(x);
    return x;
}

TEST(CALL, RunsTheCalledProgramWithItsArgumentsAndTheCallersVariables)
{
    // SOMME is 1 + 2 from the arguments plus 100 from the caller's BASE, which makes 103. C is
    // assigned without SETPVAR, so it must not appear in the caller.
    testProgram called("10 SETPVAR \"SOMME\", A + B + PVAR(\"BASE\")\n20 C = 99", "ADDITION");
    testProgram caller("10 BASE = 100\n20 CALL \"ADDITION\", \"A\", 1, \"B\", 2\n30 FIN = 1", "APPELANT");
    caller.library.push_back(&called);
    testTask task(caller);
    ASSERT_EQ(1, task.run());
    EXPECT_EQ(103, numberOf(task, "SOMME"));
    EXPECT_EQ(1, numberOf(task, "FIN"));
    EXPECT_EQ(nullptr, task.findVariable("A", 1)) << "arguments are the called program's own";
    EXPECT_EQ(nullptr, task.findVariable("C", 1));
}

TEST(CALL, BadCallsAndFailingProgramsStopTheCaller)
{
    testProgram failing("10 X = 1 / 0", "ECHEC");
    testProgram fine("10 X = 1", "BON");
    // The offset is counted from 0 in the caller's text: in the second row the repeated "A" begins
    // at 20. A row with -1 leaves it unchecked. reportedIn is the name of the program that the
    // message must contain.
    struct row {
        const char* text;
        int32_t error;
        long offset;
        const char* reportedIn;
    } rows[] = {
        {"CALL \"INCONNU\"\nFIN = 1", sclError::unknownSclProgram, 5, "APPELANT"},
        {"CALL \"BON\", \"A\", 1, \"A\", 2\nFIN = 1", sclError::duplicateProgramArgument, 20, "APPELANT"},
        {"CALL \"BON\", \"1A\", 1\nFIN = 1", sclError::illegalValue, 12, "APPELANT"},
        {"CALL \"BON\", \"A$\", 1\nFIN = 1", sclError::stringExpected, 18, "APPELANT"},
        {"CALL \"ECHEC\"\nFIN = 1", sclError::divisionByZero, -1, "ECHEC"},
    };
    for (const row& r : rows) {
        testProgram caller(r.text, "APPELANT");
        caller.library = {&failing, &fine};
        testTask task(caller);
        EXPECT_EQ(0, task.run()) << r.text;
        // An error inside the called program also stops the caller, but must not be reported a
        // second time for it.
        ASSERT_EQ(1u, task.reports.size()) << r.text << ": reported once";
        EXPECT_EQ(r.error, task.error()) << r.text;
        if (r.offset >= 0) {
            EXPECT_EQ(r.offset, task.errorOffset()) << r.text;
        }
        EXPECT_NE(std::string::npos, task.reports[0].message.find(r.reportedIn)) << task.reports[0].message;
        EXPECT_EQ(nullptr, task.findVariable("FIN", 3)) << r.text;
    }
}

TEST(CALL, TheCalledProgramBorrowsTheCallersWays)
{
    // The caller refuses RTSSEND: so does the program it calls; PVAR stays allowed there.
    testProgram called("10 N = PVAR(\"X\")\n20 RTSSEND \"a\"", "SOUS");
    testProgram caller("10 X = 4\n20 CALL \"SOUS\"", "P");
    caller.library.push_back(&called);
    testTask task(caller);
    // Refused on the caller's task only; the called program is given no settings of its own.
    task.refused = remoteRequestCategory;
    EXPECT_EQ(0, task.run());
    EXPECT_EQ(sclError::inappropriateCommand, task.error());
    // RTSSEND starts at 20 in the text of SOUS. Getting that far also shows that the PVAR of its
    // first line was accepted.
    EXPECT_EQ(20, task.errorOffset()) << "the offset is in the called program's text";
}

}
