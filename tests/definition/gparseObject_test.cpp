/*
 * Drives gparseObject's line parsing through a test double that logs each keyword reaching it,
 * then checks the two helpers that read a two-way keyword into a flag. A line enters at
 * parseAttribute on the outermost object, follows the openChild pointers down and lands in
 * setAttribute of the innermost open block, whose refusals come back up to the caller. The blocks
 * of one test share a single log vector, so its order shows which block took which line and when
 * defaults ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"

namespace {

// A block with one keyword of its own (TITLE), one that opens a child (PROGRAM) and a
// completeness rule the test controls.
class testBlock : public gparseObject {
public:
    std::string label;
    // Borrowed: the vector has to outlive the block, so each test declares its log first. A child
    // gets the same pointer.
    std::vector<std::string>* log;
    testBlock* child = nullptr;
    // isComplete() hands this back as it is; 0 makes END answer incomplete.
    int complete = 1;
    int defaultsRun = 0;

    testBlock(const char* label, std::vector<std::string>* log) : label(label), log(log) {}
    ~testBlock() override { delete child; }

    // Logs before it judges the value, so refused lines and END show up in the log too. Tokens it
    // does not handle go on to the base setter, which answers complete for END.
    int setAttribute(int32_t token, const gstr& value) override
    {
        log->push_back(label + ":" + std::to_string(token) + ":" + value.c_str());
        if (token == kwTITLE)
            return value.length ? setter::accepted : setter::badValue;
        if (token == kwPROGRAM) {
            delete child;
            // The label grows with the depth, "o", "o/child", "o/child/child", which is how the
            // log tells the blocks apart.
            child = new testBlock((label + "/child").c_str(), log);
            // From here on parseAttribute sends the lines to the child. child is the pointer that
            // owns the object; openChild only refers to it.
            openChild = child;
            return setter::accepted;
        }
        return gparseObject::setAttribute(token, value);
    }
    void setDefaults() override
    {
        ++defaultsRun;
        log->push_back(label + ":defaults");
    }
    int isComplete() override { return complete; }
};

TEST(gparseObject, BaseSetterAnswersUnknownForEveryKeywordButEnd)
{
    gparseObject o;
    EXPECT_EQ(setter::unknown, o.setAttribute(kwTITLE, gstr("x")));
    EXPECT_EQ(setter::unknown, o.setAttribute(0, gstr("")));
    EXPECT_EQ(setter::complete, o.setAttribute(kwEND, gstr("")));
}

TEST(gparseObject, EndWithTextIsABadValueAndRunsNoDefaults)
{
    std::vector<std::string> log;
    testBlock b("b", &log);
    EXPECT_EQ(setter::badValue, b.parseAttribute(kwEND, gstr("x")));
    EXPECT_EQ(0, b.defaultsRun);
}

TEST(gparseObject, EndOfAnIncompleteObjectRunsDefaultsFirst)
{
    std::vector<std::string> log;
    testBlock b("b", &log);
    b.complete = 0;
    // The refused END has already run the defaults once. The object stays usable: with complete
    // raised to 1, the same END is accepted.
    EXPECT_EQ(setter::incomplete, b.parseAttribute(kwEND, gstr("")));
    EXPECT_EQ(1, b.defaultsRun);
    b.complete = 1;
    EXPECT_EQ(setter::complete, b.parseAttribute(kwEND, gstr("")));
}

TEST(gparseObject, KeywordsGoToTheInnermostOpenChildUntilItsEnd)
{
    std::vector<std::string> log;
    testBlock outer("o", &log);
    EXPECT_EQ(setter::accepted, outer.parseAttribute(kwPROGRAM, gstr("")));
    EXPECT_EQ(setter::accepted, outer.parseAttribute(kwPROGRAM, gstr(""))); // the child opens its own
    EXPECT_EQ(setter::accepted, outer.parseAttribute(kwTITLE, gstr("deep")));
    // The grandchild's END closes only it; the child still takes the next line.
    EXPECT_EQ(setter::accepted, outer.parseAttribute(kwEND, gstr("")));
    EXPECT_EQ(setter::accepted, outer.parseAttribute(kwTITLE, gstr("mid")));
    // A child's END answers accepted to the caller and clears openChild; only the END of the
    // outermost object answers complete.
    EXPECT_EQ(setter::accepted, outer.parseAttribute(kwEND, gstr("")));
    EXPECT_EQ(nullptr, outer.openChild);
    EXPECT_EQ(setter::accepted, outer.parseAttribute(kwTITLE, gstr("top")));
    EXPECT_EQ(setter::complete, outer.parseAttribute(kwEND, gstr("")));

    // Entries read label:token:value. In this log 311 is PROGRAM, 436 is TITLE and 128 is END, and
    // each END is logged ahead of the defaults it sets off, innermost block first.
    std::vector<std::string> expected = {
        "o:311:",          "o/child:311:", "o/child/child:436:deep", "o/child/child:128:", "o/child/child:defaults",
        "o/child:436:mid", "o/child:128:", "o/child:defaults",       "o:436:top",          "o:128:",
        "o:defaults",
    };
    EXPECT_EQ(expected, log);
}

TEST(gparseObject, AChildsFailureIsReturnedAndTheChildStaysOpen)
{
    std::vector<std::string> log;
    testBlock outer("o", &log);
    outer.parseAttribute(kwPROGRAM, gstr(""));
    testBlock* child = outer.child;
    // The child refuses the empty title itself, while YES falls through to its base setter; both
    // answers come back through outer unchanged.
    EXPECT_EQ(setter::badValue, outer.parseAttribute(kwTITLE, gstr("")));
    EXPECT_EQ(setter::unknown, outer.parseAttribute(kwYES, gstr("")));
    child->complete = 0;
    EXPECT_EQ(setter::incomplete, outer.parseAttribute(kwEND, gstr("")));
    EXPECT_EQ(child, outer.openChild);
    // The END went to the child alone, so outer has not begun to close.
    EXPECT_EQ(0, outer.defaultsRun);
}

TEST(parseBooleanKeyword, ReadsOneOfTwoKeywordsOnce)
{
    struct row {
        const char* value;
        int32_t before;
        int result;
        int32_t after;
    } rows[] = {
        {"YES", -1, setter::accepted, 1},         {"no", -1, setter::accepted, 0},
        {"  \"Yes\"  ", -1, setter::accepted, 1}, {"YES, NO", -1, setter::badValue, -1},
        {"MAYBE", -1, setter::badValue, -1},      {"ALL", -1, setter::badValue, -1}, // a keyword, but neither of the two
        {"", -1, setter::badValue, -1},           {"NO", 1, setter::givenTwice, 1},
        {"garbage", 0, setter::givenTwice, 0},
    };
    // A before of -1 means not given yet. The flag is looked at ahead of the value: "garbage" on a
    // flag of 0 answers givenTwice, not badValue. A refused line leaves the flag as it was.
    for (const row& r : rows) {
        int32_t flag = r.before;
        EXPECT_EQ(r.result, parseBooleanKeyword(gstr(r.value), flag, kwYES, kwNO)) << r.value;
        EXPECT_EQ(r.after, flag) << r.value;
    }
}

TEST(parseYesNo, ReadsYesOrNoOnceIntoATriState)
{
    struct row {
        const char* value;
        gyesNo before;
        int result;
        gyesNo after;
    } rows[] = {
        {"YES", gyesNo::notGiven, setter::accepted, gyesNo::yes},
        {" no ", gyesNo::notGiven, setter::accepted, gyesNo::no},
        {"ALL", gyesNo::notGiven, setter::badValue, gyesNo::notGiven},
        {"YES, NO", gyesNo::notGiven, setter::badValue, gyesNo::notGiven},
        {"YES", gyesNo::no, setter::givenTwice, gyesNo::no},
        {"garbage", gyesNo::yes, setter::givenTwice, gyesNo::yes},
    };
    // Follows the same rules as parseBooleanKeyword, with gyesNo::notGiven in the place of -1.
    for (const row& r : rows) {
        gyesNo flag = r.before;
        EXPECT_EQ(r.result, parseYesNo(gstr(r.value), flag)) << r.value;
        EXPECT_EQ(r.after, flag) << r.value;
    }
}

}
