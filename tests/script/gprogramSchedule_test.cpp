#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/gdateTime.h"
#include "base/gintervalTimer.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "platform/clock.h"
#include "script/sclThreadTask.h"
#include "stationobjects/gprogramDefinition.h"
#include "script/gprogramSchedule.h"
#include "stationobjects/gprogramTable.h"
#include "stationobjects/gscheduleEntry.h"
#include "support/heldAnswers.h"
#include "support/keywordLines.h"
#include "support/recordingReports.h"
#include "support/scriptedAnswers.h"
#include "support/testJournal.h"
#include "support/timezone.h"
#include "support/waitUntil.h"

namespace {

TEST(gprogramDefinition, ProgramKeywordsAndTheirRefusals)
{
    struct row {
        const char* what;
        std::vector<std::pair<int32_t, const char*>> lines;
        int result;
    } rows[] = {
        {"EXEC_AT_STARTUP YES", {{kwEXEC_AT_STARTUP, "YES"}}, setter::accepted},
        {"EXEC_AT_STARTUP of another word", {{kwEXEC_AT_STARTUP, "PEUT-ETRE"}}, setter::badValue},
        {"EXEC_AT_STARTUP twice", {{kwEXEC_AT_STARTUP, "NO"}, {kwEXEC_AT_STARTUP, "YES"}}, setter::givenTwice},
        {"INTERVAL 2.5", {{kwINTERVAL, "2.5"}}, setter::accepted},
        {"INTERVAL 0", {{kwINTERVAL, "0"}}, setter::badValue},
        {"INTERVAL -1", {{kwINTERVAL, "-1"}}, setter::badValue},
        {"INTERVAL twice", {{kwINTERVAL, "1"}, {kwINTERVAL, "2"}}, setter::givenTwice},
        {"SHOW_ALWAYS twice", {{kwSHOW_ALWAYS, "YES"}, {kwSHOW_ALWAYS, "NO"}}, setter::givenTwice},
        {"SCHEDULE with a value", {{kwSCHEDULE, "08:00"}}, setter::badValue},
        {"MINUTES 60", {{kwSCHEDULE, ""}, {kwMINUTES, "60"}}, setter::badValue},
        {"MINUTES 5, 5", {{kwSCHEDULE, ""}, {kwMINUTES, "5, 5"}}, setter::badValue},
        {"a second MINUTES", {{kwSCHEDULE, ""}, {kwMINUTES, "5"}, {kwMINUTES, "6"}}, setter::givenTwice},
        {"HOURS 24", {{kwSCHEDULE, ""}, {kwHOURS, "24"}}, setter::badValue},
        {"HOURS 7, x", {{kwSCHEDULE, ""}, {kwHOURS, "7, x"}}, setter::badValue},
        {"DAYS 0", {{kwSCHEDULE, ""}, {kwDAYS, "0"}}, setter::badValue},
        {"DAYS 31", {{kwSCHEDULE, ""}, {kwDAYS, "31"}}, setter::accepted},
        {"WEEK_DAYS 8", {{kwSCHEDULE, ""}, {kwWEEK_DAYS, "8"}}, setter::badValue},
        {"a schedule without minutes", {{kwSCHEDULE, ""}, {kwHOURS, "8"}, {kwEND, ""}}, setter::incomplete},
        {"a complete schedule", {{kwSCHEDULE, ""}, {kwMINUTES, "0, 30"}, {kwEND, ""}}, setter::accepted},
        {"CODE after a schedule", {{kwSCHEDULE, ""}, {kwMINUTES, "0"}, {kwEND, ""}, {kwCODE, "10 A = 1"}}, setter::accepted},
        {"a STRING DECODER and its keywords",
         {{kwDECODER, "3, STRING"}, {kwPATTERN, "#*"}, {kwEND, ""}, {kwLIMIT, "5"}},
         setter::accepted},
        {"a DECODER without its PATTERN", {{kwDECODER, "3, STRING"}, {kwEND, ""}}, setter::incomplete},
        {"a DECODER number used twice",
         {{kwDECODER, "3, STRING"}, {kwPATTERN, "#*"}, {kwEND, ""}, {kwDECODER, "3, STRING"}},
         setter::givenTwice},
        {"DECODER of no kind word", {{kwDECODER, "2, FLOAT"}}, setter::badValue},
        {"DECODER without a kind", {{kwDECODER, "3"}}, setter::badValue},
        {"DECODER without a number", {{kwDECODER, "STRING"}}, setter::badValue},
        {"a STRING ENCODER and its width", {{kwENCODER, "2, STRING"}, {kwWIDTH, "4, LEFT, *"}, {kwEND, ""}}, setter::accepted},
        {"an ENCODER number used twice", {{kwENCODER, "2, STRING"}, {kwEND, ""}, {kwENCODER, "2, BISTATE"}}, setter::givenTwice},
        {"ENCODER of a kind that is no encoder", {{kwENCODER, "2, PATTERN"}}, setter::badValue},
        {"ENCODER with its kind first", {{kwENCODER, "STRING, NAME"}}, setter::badValue},
        {"a BISTATE ENCODER without texts", {{kwENCODER, "1, BISTATE"}, {kwEND, ""}}, setter::incomplete},
    };
    for (const row& r : rows) {
        gprogramDefinition program;
        EXPECT_EQ(r.result, feed(program, r.lines)) << r.what;
    }

    gprogramDefinition program;
    ASSERT_EQ(
        setter::accepted,
        feed(program,
             {{kwINTERVAL, "2.5"}, {kwSCHEDULE, ""}, {kwMINUTES, "0, 30"}, {kwHOURS, "8"}, {kwWEEK_DAYS, "6, 7"}, {kwEND, ""}}));
    EXPECT_EQ(2500, program.intervalTimer.interval);
    ASSERT_NE(nullptr, program.schedules);
    EXPECT_EQ((std::vector<int32_t>{0, 30}), program.schedules->minutes);
    EXPECT_EQ(1u << 8, program.schedules->hours);
    EXPECT_EQ((1u << 6) | (1u << 7), program.schedules->weekDays);
    EXPECT_EQ(gscheduleEntry::allValues, program.schedules->days);
    EXPECT_EQ(setter::complete, program.parseAttribute(kwEND, gstr("")));
    EXPECT_EQ(gyesNo::no, program.execAtStartup);
    EXPECT_EQ(gyesNo::no, program.showAlways);
}

// UTC calendar time as the clock's count.
gfileTime utc(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    return (scheduleMinuteOf(year, month, day, hour, minute) * 60 + second) * 10000000LL;
}

class programStarts : public ::testing::Test {
protected:
    programStarts()
    {
        undefinedReferenceCount = 0;
        sclThreadTask::resetBookkeeping();
        previousClock = gclock::install(&clock);
    }
    ~programStarts() override
    {
        stopScheduler();
        stopTimerService();
        sclThreadTask::endTasks();
        sclThreadTask::queryQuit(1);
        gclock::install(previousClock);
        useGMT = false;
        emptyStationTables();
    }
    // A program that tells the user its name when it runs.
    gprogramDefinition& program(const char* name, const std::vector<std::pair<int32_t, const char*>>& lines)
    {
        gprogramDefinition* p = programTable.defineElement(gstr(name), undefinedReferenceCount);
        std::string line = std::string("10 PRINT \"") + name + "\"";
        p->parseAttribute(kwCODE, gstr(line.c_str()));
        for (const auto& [token, value] : lines)
            EXPECT_EQ(setter::accepted, p->parseAttribute(token, gstr(value))) << name;
        EXPECT_EQ(setter::complete, p->parseAttribute(kwEND, gstr("")));
        return *p;
    }
    // The programs that ran, in order, once count of them have.
    std::vector<std::string> ran(size_t count)
    {
        EXPECT_TRUE(waitUntil([&] { return user.questions().size() >= count; })) << count;
        EXPECT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)));
        std::vector<std::string> names;
        for (const auto& q : user.questions())
            names.push_back(q.text);
        return names;
    }
    void answerAll(int n)
    {
        for (int i = 0; i < n; ++i)
            user.answer(messageAnswer::ok);
    }
    // Moves the clock and returns once the scheduler has looked at it.
    void setTime(gfileTime t)
    {
        clock.wall = t;
        uint64_t passes = schedulerPasses();
        ASSERT_TRUE(waitUntil([&] { return schedulerPasses() >= passes + 2; }));
    }

    scriptedAnswers user;
    gmanualClock clock;
    gclock* previousClock;
};

TEST_F(programStarts, AtOpenOnTheirIntervalAndNeverWithoutASchedule)
{
    answerAll(2);
    program("DEPART", {{kwEXEC_AT_STARTUP, "YES"}});
    program("REPETE", {{kwINTERVAL, "1"}});
    program("RIEN", {});
    EXPECT_EQ(2, startPrograms());
    EXPECT_EQ((std::vector<std::string>{"DEPART"}), ran(1));

    EXPECT_EQ(0, startScheduler()) << "no schedule, no thread";
    stopScheduler();
    ASSERT_EQ(1, startTimerService());
    clock.advance(1000);
    EXPECT_EQ((std::vector<std::string>{"DEPART", "REPETE"}), ran(2));
}

// A tick that comes while the program still runs starts nothing: a program slower than its
// interval runs back to back on one thread, and each spell of overruns is journaled once.
TEST_F(programStarts, ATickWhileTheProgramRunsIsSkippedAndJournaledOncePerSpell)
{
    testJournal journal;
    heldAnswers held; // each run waits in its PRINT until the test lets it go
    gprogramDefinition& vite = program("VITE", {{kwINTERVAL, "0.001"}});
    auto overruns = [&] {
        std::vector<std::string> lines = journal.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Le programme SCL \u00ab\u00a0VITE\u00a0\u00bb dure plus longtemps que son intervalle") !=
                   std::string::npos;
        });
    };
    auto runUntilItsPrint = [&] {
        vite.intervalTimer.fire();
        ASSERT_TRUE(waitUntil([&] { return held.open() == 1; }));
    };
    auto endTheRun = [&] {
        held.release();
        ASSERT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)));
    };

    runUntilItsPrint();
    for (int i = 0; i < 5; ++i)
        vite.intervalTimer.fire();
    EXPECT_EQ(1, sclThreadTask::runningTaskCount());
    EXPECT_EQ(1, overruns());
    endTheRun();

    // The next run is late again: the same spell, nothing more journaled.
    runUntilItsPrint();
    vite.intervalTimer.fire();
    EXPECT_EQ(1, overruns());
    endTheRun();

    // A run that ends before the next tick ends the spell; the next overrun is news.
    runUntilItsPrint();
    endTheRun();
    runUntilItsPrint();
    vite.intervalTimer.fire();
    EXPECT_EQ(1, sclThreadTask::runningTaskCount());
    EXPECT_EQ(2, overruns());
    endTheRun();
    EXPECT_EQ(4u, held.shown().size());
}

// A tick that finds the last run still waiting for its thread (held here as at the console's
// start) starts no other and never says the program runs long: it never ran. It says once that
// the run waits; once the run had its thread, the next wait is news again.
TEST_F(programStarts, ATickWhileTheRunWaitsForItsThreadIsNoOverrun)
{
    testJournal journal;
    answerAll(2);
    gprogramDefinition& lent = program("LENT", {{kwINTERVAL, "1"}});
    const std::string waits = "R Le programme SCL \u00ab\u00a0LENT\u00a0\u00bb attend encore le fil d'ex\u00e9cution de son "
                              "dernier lancement\u00a0: son intervalle ne le relance pas tant qu'il n'a pas tourn\u00e9.";
    for (int spell = 1; spell <= 2; ++spell) {
        sclThreadTask::holdStarts();
        lent.intervalTimer.fire();
        for (int i = 0; i < 3; ++i)
            lent.intervalTimer.fire();
        EXPECT_EQ(1, sclThreadTask::runningTaskCount());
        EXPECT_EQ(std::vector<std::string>(static_cast<size_t>(spell), waits), journal.messages());
        sclThreadTask::releaseStarts();
        EXPECT_EQ(static_cast<size_t>(spell), ran(static_cast<size_t>(spell)).size());
    }
}

// A program that fails at every tick journals and reports its error once for the spell: a
// report back after every OK would take the keyboard at every interval. A tick that finds its
// report still open is no overrun: it says once, in red, that the program waits for it. A run
// that ends well ends the spell; the next error is news again.
TEST_F(programStarts, AProgramThatFailsAtEveryTickJournalsOncePerSpell)
{
    testJournal journal;
    recordingReports reports;
    gprogramDefinition* p = programTable.defineElement(gstr("CUVE"), undefinedReferenceCount);
    p->parseAttribute(kwCODE, gstr("10 ASK E%"));
    p->parseAttribute(kwCODE, gstr("20 IF E% THEN X = 1 / 0"));
    ASSERT_EQ(setter::accepted, p->parseAttribute(kwINTERVAL, gstr("1")));
    ASSERT_EQ(setter::complete, p->parseAttribute(kwEND, gstr("")));
    const std::string error = "R Le programme SCL \u00ab\u00a0CUVE\u00a0\u00bb s'est arr\u00eat\u00e9 sur une erreur \u00e0 la "
                              "ligne 2\u00a0: Division by zero";
    const std::string waiting = "R Le programme SCL \u00ab\u00a0CUVE\u00a0\u00bb n'est pas relanc\u00e9 \u00e0 son intervalle "
                                "tant que le rapport de son erreur reste ouvert.";
    auto tick = [&](messageAnswer asked) {
        user.answer(asked);
        p->intervalTimer.fire();
    };
    auto settled = [] { return sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)); };

    reports.hold();
    tick(messageAnswer::yes);
    ASSERT_TRUE(waitUntil([&] { return reports.shownCount() == 1; }));
    for (int i = 0; i < 3; ++i)
        p->intervalTimer.fire();
    EXPECT_EQ(1, sclThreadTask::runningTaskCount()) << "the run waits for its report";
    EXPECT_EQ((std::vector<std::string>{error, waiting}), journal.messages()) << "no overrun";
    reports.release();
    ASSERT_TRUE(settled());

    // The same spell: neither reported nor journaled.
    tick(messageAnswer::yes);
    ASSERT_TRUE(settled());
    EXPECT_EQ(1u, reports.shownCount());
    tick(messageAnswer::no);
    ASSERT_TRUE(settled());
    EXPECT_EQ((std::vector<std::string>{error, waiting}), journal.messages());

    // After a run that ended well, a new spell.
    reports.hold();
    tick(messageAnswer::yes);
    ASSERT_TRUE(waitUntil([&] { return reports.shownCount() == 2; }));
    p->intervalTimer.fire();
    EXPECT_EQ((std::vector<std::string>{error, waiting, error, waiting}), journal.messages());
    reports.release();
    ASSERT_TRUE(settled());
    EXPECT_EQ(4u, user.questions().size());
}

TEST_F(programStarts, ScheduledMinutesHoursAndDaysOfTheWeek)
{
    program("MATIN", {{kwSCHEDULE, ""}, {kwMINUTES, "0, 30"}, {kwHOURS, "8"}, {kwEND, ""}});
    program("WEEKEND", {{kwSCHEDULE, ""}, {kwMINUTES, "0"}, {kwWEEK_DAYS, "6, 7"}, {kwEND, ""}});
    startPrograms();
    struct row {
        int32_t day, hour, minute; // in June 2024; the 1st is a Saturday
        std::vector<std::string> started;
    } rows[] = {
        {3, 7, 59, {}},
        {3, 8, 0, {"MATIN"}},
        {3, 8, 15, {}},
        {3, 8, 30, {"MATIN"}},
        {3, 9, 0, {}},
        {1, 9, 0, {"WEEKEND"}},
        {2, 8, 0, {"WEEKEND", "MATIN"}},
        {7, 0, 0, {}},
    };
    size_t before = 0;
    for (const row& r : rows) {
        answerAll(static_cast<int>(r.started.size()));
        runScheduledMinute(scheduleMinuteOf(2024, 6, r.day, r.hour, r.minute));
        std::vector<std::string> all = ran(before + r.started.size());
        std::vector<std::string> now(all.begin() + static_cast<long>(before), all.end());
        std::sort(now.begin(), now.end());
        std::vector<std::string> expected = r.started;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, now) << r.day << " " << r.hour << ":" << r.minute;
        before = all.size();
    }
}

TEST_F(programStarts, TheSchedulerRunsEachMinuteOnceInLocalOrUniversalTime)
{
    timeZoneScope zone("CET-1");
    program("MATIN", {{kwSCHEDULE, ""}, {kwMINUTES, "0, 30"}, {kwHOURS, "8"}, {kwEND, ""}});
    startPrograms();
    clock.wall = utc(2024, 6, 3, 6, 59, 30); // 07:59:30 in local time
    ASSERT_EQ(1, startScheduler());
    answerAll(3);

    setTime(utc(2024, 6, 3, 7, 0, 0));
    EXPECT_EQ(1u, ran(1).size()) << "08:00 local";
    // Second 0 of 08:30 is missed: the minute runs late, once.
    setTime(utc(2024, 6, 3, 7, 30, 7));
    EXPECT_EQ(2u, ran(2).size());
    // The clock steps back ten minutes and comes forward again: 08:30 is not run twice.
    setTime(utc(2024, 6, 3, 7, 20, 0));
    setTime(utc(2024, 6, 3, 7, 30, 40));
    setTime(utc(2024, 6, 3, 7, 31, 0));
    EXPECT_EQ(2u, user.questions().size());
    stopScheduler();

    // With "UseGMT" the hours are universal time.
    useGMT = true;
    startPrograms();
    clock.wall = utc(2024, 6, 4, 7, 59, 58);
    ASSERT_EQ(1, startScheduler());
    setTime(utc(2024, 6, 4, 8, 0, 0));
    EXPECT_EQ(3u, ran(3).size());
}

}
