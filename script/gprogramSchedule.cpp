#include "script/gprogramSchedule.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/gdateTime.h"
#include "base/gintervalTimer.h"
#include "base/gthread.h"
#include "platform/clock.h"
#include "script/gprogramStart.h"
#include "stationobjects/gargumentList.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "stationobjects/gscheduleEntry.h"

namespace {

// The list is filled by startPrograms before the thread starts and emptied once it ended;
// the thread reads it without a lock.
struct scheduler {
    std::vector<gscheduleEntry*> entries; // newest first
    gevent stop{false, false};            // created signalled: nothing runs
    gevent ended{false, false};
    std::atomic<uint64_t> passes{0};
};

scheduler& theScheduler()
{
    static scheduler s;
    return s;
}

// Days from 1601-01-01 of a proleptic Gregorian date.
int64_t daysOf(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr int64_t daysFrom0000To1601 = 584694; // 0000-03-01 based count of 1601-01-01
    return era * 146097 + dayOfEra - daysFrom0000To1601;
}

void dateOfDays(int64_t days, int32_t& year, int32_t& month, int32_t& day)
{
    days += 584694;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int32_t>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int32_t>(yearOfEra + era * 400 + (month <= 2));
}

// The current minute of the scheduler's clock and the milliseconds left in it.
int64_t currentMinute(uint32_t& leftInMinute)
{
    gdateTime now;
    now.setToSystemTime();
    if (!useGMT.load())
        now.toLocalTime();
    leftInMinute = static_cast<uint32_t>(60000 - (now.second * 1000 + now.millisecond));
    return scheduleMinuteOf(now.year, now.month, now.day, now.hour, now.minute);
}

void runScheduler(void*)
{
    scheduler& s = theScheduler();
    uint32_t left = 0;
    int64_t minute = currentMinute(left);
    // A start at second 0 still runs that minute; later in a minute, its time has passed.
    int64_t last = left >= 60000 - 999 ? minute - 1 : minute;
    for (;;) {
        minute = currentMinute(left);
        if (minute > last && minute - last <= catchUpLimit) {
            while (last < minute)
                runScheduledMinute(++last);
        } else if (minute > last || last - minute > catchUpLimit) {
            runScheduledMinute(minute);
            last = minute;
        }
        ++s.passes;
        // Until just into the next minute; a clock moved by hand is looked at more often.
        uint32_t wait = std::min(left + 20, gclock::current().longestBlindWait());
        if (s.stop.wait(gtimeout(wait)))
            break;
    }
    s.entries.clear();
    s.ended.set();
}

// The empty program call of a program that starts on its own.
void startProgram(sclSource& program)
{
    gargumentList call;
    call.program = &program;
    startProgramTask(call, 0, threadHolder::timerProgram);
}

}

int64_t scheduleMinuteOf(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute)
{
    return daysOf(year, month, day) * 1440 + hour * 60 + minute;
}

void runScheduledMinute(int64_t minute)
{
    int64_t days = minute / 1440;
    int32_t year = 0, month = 0, day = 0;
    dateOfDays(days, year, month, day);
    // 1601-01-01 was a Monday.
    int32_t weekDay = static_cast<int32_t>(days % 7) + 1;
    int32_t hour = static_cast<int32_t>(minute % 1440 / 60);
    int32_t minuteOfHour = static_cast<int32_t>(minute % 60);
    for (gscheduleEntry* entry : theScheduler().entries)
        if (entry->matches(day, weekDay, hour, minuteOfHour))
            startProgram(entry->program);
}

int32_t startPrograms()
{
    int32_t count = 0;
    scheduler& s = theScheduler();
    jhashIterator it(programTable);
    jhashKeyedObject* e = nullptr;
    while (it.get(e)) {
        gprogramDefinition* program = programTable.elementOf(e);
        if (!program->defined)
            continue;
        if (isYes(program->execAtStartup)) {
            program->start(threadHolder::startUpProgram);
            ++count;
        }
        if (program->intervalTimer.add(0))
            ++count;
        for (gscheduleEntry* entry = program->schedules; entry; entry = entry->next) {
            s.entries.insert(s.entries.begin(), entry);
            ++count;
        }
    }
    return count;
}

int startScheduler()
{
    scheduler& s = theScheduler();
    if (s.entries.empty()) {
        s.ended.set();
        return 0;
    }
    s.stop.reset();
    s.ended.reset();
    gthread thread;
    if (thread.start(runScheduler, nullptr)) {
        threadStarted(threadUse::scheduler);
        return 1;
    }
    journalRefusedThread(threadUse::scheduler);
    s.entries.clear();
    s.stop.set();
    s.ended.set();
    return -1;
}

void stopScheduler()
{
    scheduler& s = theScheduler();
    s.stop.set();
    s.ended.wait();
    // Also what was enlisted for a thread that never started: the next station's list
    // begins empty.
    s.entries.clear();
}

uint64_t schedulerPasses() { return theScheduler().passes; }
