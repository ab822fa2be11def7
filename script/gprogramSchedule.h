#pragma once
// When the station's programs run on their own: once at the station open (EXEC_AT_STARTUP),
// every INTERVAL through the timer service, and at the minutes of their SCHEDULE sub-blocks
// through the scheduler thread.
//
// The scheduler goes by the wall clock, in local time or, with "UseGMT", in universal time.
// It remembers the last minute it processed, so each minute runs once: a minute whose
// second 0 it missed runs late rather than never, and a clock that steps back does not run
// minutes again. A step of more than catchUpLimit minutes either way is a correction of the
// clock: the scheduler starts afresh from the new minute.
#include <cstdint>

class gscheduleEntry;

constexpr int64_t catchUpLimit = 180;

// At the station open: starts the EXEC_AT_STARTUP programs, adds the INTERVAL timers to the
// timer service and the SCHEDULE entries to the scheduler. Answers how many programs it
// started or enlisted.
int32_t startPrograms();

// Starts the scheduler thread when it has entries: 1 started, 0 no entry, -1 the system
// refused the thread (the entries are dropped).
int startScheduler();
// Stops the thread, waits for it and drops the entries (also those of a thread that never
// started); returns at once when none runs.
void stopScheduler();

// The minutes since 1601-01-01 00:00 of a calendar date, and back.
int64_t scheduleMinuteOf(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);
// Starts the program of every entry that matches the minute: the scheduler's look at one
// minute.
void runScheduledMinute(int64_t minute);
// The looks at the clock the scheduler thread has made since the program started; a test
// that moved the clock waits for two more to know that the thread has seen it.
uint64_t schedulerPasses();
