/*
 * Checks that a field whose programs come from a driver's table finds, completes and runs its
 * program there. Keyword lines enter through parseAttribute and reach setAttribute. Afterwards
 * locate searches a message, fieldFound hands the bytes to the program, and applyProcessorResult
 * keeps the text it computed. The second test feeds short keyword sequences and compares the last
 * answer and the completeness.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "script/gprogramField.h"
#include "script/sclProcessorTask.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"

namespace {

// A field of a driver's own object: its programs come from the driver's table. It notes what
// the program computed.
class noteField : public gparseObject, public gprogramField {
public:
    explicit noteField(jhashTypedTable<gdriverProgram>* programs) : gprogramField(programs) {}
    int setAttribute(int32_t token, const gstr& value) override
    {
        // The program field answers first. Only unknown goes on to the base object, so a badValue
        // or givenTwice is returned as it is.
        int result = gprogramField::setAttribute(token, value);
        return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
    }
    void fieldFound(const char* bytes, int32_t length) override { runProgram(bytes, length); }
    void fieldMissing() override {}
    void setResponseActivity(int32_t) override {}

    std::vector<std::string> results;

protected:
    const gstr& getTriggerName() override { return triggerName; }
    void applyProcessorResult(sclProcessorTask& task) override
    {
        gstr text;
        // A run without a result text still leaves an entry, so it can't be mistaken for no run at
        // all.
        results.push_back(task.getResultString(text) ? text.c_str() : "none");
    }
    void setOpenChild(gparseObject& child) override { openChild = &child; }

    gstr triggerName{"Objet"};
};

class programFields : public ::testing::Test {
protected:
    // Both are global state: without this, programs named in one test would still be there in the
    // next.
    void TearDown() override
    {
        emptyStationTables();
        undefinedReferenceCount = 0;
    }
    jhashTypedTable<gdriverProgram> driverPrograms{5};
};

} // namespace

TEST_F(programFields, ADriversFieldRunsTheDriversOwnProgram)
{
    noteField field(&driverPrograms);
    // An empty PROGRAM opens a block for the call: the name and arguments follow, and END closes
    // it so that KEY reaches the field itself.
    ASSERT_EQ(setter::accepted, field.parseAttribute(kwPROGRAM, gstr("")));
    ASSERT_EQ(setter::accepted, field.parseAttribute(kwPROGRAM, gstr("Lire")));
    ASSERT_EQ(setter::accepted, field.parseAttribute(kwARGUMENT, gstr("SEP$, \"/\"")));
    ASSERT_EQ(setter::accepted, field.parseAttribute(kwEND, gstr("")));
    ASSERT_EQ(setter::accepted, field.parseAttribute(kwKEY, gstr("\"=\"")));
    EXPECT_EQ(1, field.gprogramField::isComplete());
    EXPECT_EQ(nullptr, programTable.findElement(gstr("Lire"))) << "not the station's table";

    // The field named Lire before it was defined. Defining it now must fill the same object, or
    // the field's pointer would lead elsewhere.
    gdriverProgram* program = driverPrograms.defineElement(gstr("Lire"), undefinedReferenceCount);
    ASSERT_EQ(static_cast<sclSource*>(program), field.call.program);
    ASSERT_EQ(setter::accepted, program->parseAttribute(kwCODE, gstr("RESULT$ = TRIGGER$ + SEP$ + BUFFER$")));
    ASSERT_EQ(setter::complete, program->parseAttribute(kwEND, gstr("")));
    // The key "=" is found, so BUFFER$ is "42" and the result is "Objet" + "/" + "42". The next
    // text has no "=" and adds no result.
    field.locate("x=42", 4);
    field.locate("nothing", 7);
    EXPECT_EQ(std::vector<std::string>{"Objet/42"}, field.results);
}

TEST_F(programFields, KeywordsAndCompleteness)
{
    struct keywordCase {
        const char* name;
        std::vector<std::pair<int32_t, const char*>> lines;
        int expected; // the answer to the last line
        int complete;
    } cases[] = {
        {"program and key", {{kwPROGRAM, "P"}, {kwKEY, "K"}}, setter::accepted, 1},
        {"without a key", {{kwPROGRAM, "P"}}, setter::accepted, 0},
        {"without a program", {{kwKEY, "K"}}, setter::accepted, 0},
        {"program twice", {{kwPROGRAM, "P"}, {kwKEY, "K"}, {kwPROGRAM, "Q"}}, setter::givenTwice, 1},
        {"a call after a program", {{kwPROGRAM, "P"}, {kwPROGRAM, ""}}, setter::givenTwice, 0},
        {"two names", {{kwPROGRAM, "A, B"}}, setter::badValue, 0},
        {"a message field keyword", {{kwLENGTH, "0"}}, setter::badValue, 0},
        {"another keyword", {{kwTITLE, "T"}}, setter::unknown, 0},
    };
    for (const keywordCase& c : cases) {
        noteField field(nullptr);
        int result = -1;
        for (const auto& l : c.lines)
            result = field.parseAttribute(l.first, gstr(l.second));
        EXPECT_EQ(c.expected, result) << c.name;
        // A refused line leaves what was accepted before: after P, K and a refused Q the field is
        // still complete.
        EXPECT_EQ(c.complete, field.gprogramField::isComplete()) << c.name;
    }
}
