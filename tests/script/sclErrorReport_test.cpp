// The report of a script error seen from the model: what it carries, who waits for it, and
// where it goes before, while and after the main window exists.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/programerror.h"
#include "script/sclErrorReport.h"
#include "script/sclInteractiveTask.h"
#include "script/sclMemoryAccount.h"
#include "script/sclThreadTask.h"
#include "support/recordingReports.h"
#include "support/scriptedAnswers.h"
#include "support/waitUntil.h"
#include "testTask.h"

namespace {

const char listing[] = "10 N = 0\n20\tN = N / 0\n30 END";

sclError errorAt(const testProgram& p, const char* word)
{
    return sclError(std::strstr(p.code.c_str(), word), sclError::divisionByZero);
}

}

TEST(programErrorReport, CarriesTheMessageTheTextAndTheErrorsOffset)
{
    testProgram program(listing, "CUVE");
    struct row {
        const char* name;
        sclError error;
        int32_t offset;
    };
    const int32_t length = static_cast<int32_t>(std::strlen(listing));
    const row rows[] = {
        {"inside the text", errorAt(program, "/ 0"), static_cast<int32_t>(std::strstr(listing, "/ 0") - listing)},
        {"at the start", sclError(program.code.c_str(), sclError::divisionByZero), 0},
        {"at the end", sclError(program.code.c_str() + length, sclError::divisionByZero), length},
        {"no place: past the end", sclError(nullptr, sclError::divisionByZero), length},
        {"another text's place: past the end", sclError(listing, sclError::divisionByZero), length},
    };
    for (const row& r : rows) {
        gprogramErrorReport report = sclProgramErrorReport(program, r.error);
        ASSERT_TRUE(report.message.has_value()) << r.name;
        EXPECT_EQ("Il y a eu l'erreur suivante dans le programme SCL \xab\xa0"
                  "CUVE\xa0\xbb\xa0:\n\n\tDivision by zero",
                  *report.message)
            << r.name;
        EXPECT_EQ(listing, report.programText) << r.name;
        EXPECT_EQ(r.offset, report.errorPosition) << r.name;
        EXPECT_FALSE(report.stay) << r.name << ": a report closes only when its shower says so";
    }
}

// An interactive task shows the report on its own thread and ends only once it is closed; the
// report it waits for closes once the tasks are told to end.
TEST(programErrorReport, AnInteractiveTaskWaitsForItsReportUntilTheTasksEnd)
{
    recordingReports reports;
    reports.hold();
    sclThreadTask::resetBookkeeping();
    testProgram program(listing, "CUVE");
    sclThreadTask::start(new sclInteractiveTask(program, nullptr, 0));
    ASSERT_TRUE(waitUntil([&] { return reports.shownCount() == 1; }));
    EXPECT_EQ(1, sclThreadTask::runningTaskCount()) << "the task waits for the user";
    const auto seen = reports.all();
    ASSERT_EQ(1u, seen.size());
    EXPECT_FALSE(seen[0].posted);
    EXPECT_NE(std::this_thread::get_id(), seen[0].thread);
    EXPECT_EQ(std::strstr(listing, "/ 0") - listing, seen[0].report.errorPosition);
    ASSERT_TRUE(seen[0].report.stay);
    EXPECT_TRUE(seen[0].report.stay());

    std::thread closer([] { sclThreadTask::endTasks(); });
    EXPECT_TRUE(waitUntil([&] { return !seen[0].report.stay(); })) << "the report may go once the tasks end";
    reports.release();
    closer.join();
    EXPECT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)));
    // The bookkeeping stays closed, as after a station close: the tests that follow start
    // from the state of a console with no station open.
    EXPECT_EQ(0, sclThreadTask::mayStart());
}

// While its report waits for the user, a program that ended holds nothing of the bound of all
// programs together: eight programs that each ended past a share of it would otherwise keep
// the others from their room for as long as no one closes the reports.
TEST(programErrorReport, AWaitingReportLeavesNothingCharged)
{
    constexpr int64_t megabyte = int64_t{1} << 20;
    const char* const keeping = "B$ = \"x\"\nFOR I = 1 TO 20 : B$ = B$ + B$ : NEXT\n" // 1 MiB
                                "FOR I = 1 TO 30\nA$[I] = B$ + STR$(I)\nNEXT\n";
    struct row {
        const char* name;
        std::string text;
        int64_t bound;
    } rows[] = {
        {"another error", std::string(keeping) + "N = 1 / 0", sclMemoryAccount::bound()},
        {"the program's bound passed", keeping, 16 * megabyte},
    };
    const int64_t bound = sclMemoryAccount::bound();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        recordingReports reports;
        reports.hold();
        sclThreadTask::resetBookkeeping();
        sclMemoryAccount::setBound(r.bound);
        const int64_t before = sclMemoryAccount::consoleBytes();
        testProgram program(r.text.c_str(), "CUVE");
        sclThreadTask::start(new sclInteractiveTask(program, nullptr, 0));
        // A generous bound: building 30 MB of texts takes a while under ThreadSanitizer on a
        // busy machine. Whatever comes, the task ends before its program goes.
        const bool shown = waitUntil([&] { return reports.shownCount() == 1; }, 120000);
        sclMemoryAccount::setBound(bound);
        EXPECT_TRUE(shown);
        if (shown) {
            EXPECT_LT(sclMemoryAccount::consoleBytes() - before, megabyte) << "while the report shows";
        }
        std::thread closer([] { sclThreadTask::endTasks(); });
        reports.release();
        closer.join();
        EXPECT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(120000)));
        EXPECT_EQ(before, sclMemoryAccount::consoleBytes());
    }
}

// Posted reports go to the main window while it is there and are dropped once it went; before
// it exists, the reporter thread shows them one after the other while their tasks go on.
TEST(programErrorReport, PostedReportsWaitForTheReporterOnlyBeforeTheMainWindow)
{
    recordingReports reports;
    testProgram program(listing, "CUVE");
    const sclError error = errorAt(program, "/ 0");

    for (reportHandOver taken : {reportHandOver::posted, reportHandOver::dropped}) {
        reports.handOver = taken;
        const size_t before = reports.all().size();
        postProgramErrorReport(program, error);
        const auto seen = reports.all();
        ASSERT_EQ(before + 1, seen.size());
        EXPECT_TRUE(seen.back().posted);
        EXPECT_EQ(std::this_thread::get_id(), seen.back().thread);
    }
    EXPECT_EQ(0u, reports.shownCount()) << "nothing else shows them";

    reports.handOver = reportHandOver::noWindowYet;
    reports.hold();
    testProgram second("10 X = 1 / 0", "SECOND");
    postProgramErrorReport(program, error);
    postProgramErrorReport(second, errorAt(second, "/ 0"));
    ASSERT_TRUE(waitUntil([&] { return reports.shownCount() == 1; })) << "the caller went on; the reporter shows";
    EXPECT_FALSE(waitUntil([&] { return reports.shownCount() == 2; }, 100)) << "one after the other";
    reports.release();
    ASSERT_TRUE(waitUntil([&] { return reports.shownCount() == 2; }));
    std::vector<std::string> texts;
    for (const auto& s : reports.all())
        if (!s.posted) {
            texts.push_back(s.report.programText);
            EXPECT_NE(std::this_thread::get_id(), s.thread);
        }
    EXPECT_EQ((std::vector<std::string>{listing, "10 X = 1 / 0"}), texts) << "in their order";
}

// Without a report window the message alone shows in a stop box.
TEST(programErrorReport, WithoutAReportWindowTheMessageShowsInAStopBox)
{
    ASSERT_EQ(nullptr, programErrorPresenter::current());
    scriptedAnswers user;
    user.answer(messageAnswer::ok);
    testProgram program(listing, "CUVE");
    showProgramErrorReport(program, errorAt(program, "/ 0"));
    const auto questions = user.questions();
    ASSERT_EQ(1u, questions.size());
    EXPECT_EQ("Il y a eu l'erreur suivante dans le programme SCL \xab\xa0"
              "CUVE\xa0\xbb\xa0:\n\n\tDivision by zero",
              questions[0].text);
    EXPECT_EQ(messageStyle::ok | messageStyle::iconStop, questions[0].style);
}
