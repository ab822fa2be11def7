#pragma once
// Blinking. Indicators of registers in an unacknowledged alarm stand in one process-wide list;
// one thread steps them every blink interval: it toggles the blink phase that their drawing
// reads, queues their areas, hands each screen's areas to its window and, every second step,
// sounds the alarm while the alarm-sound flag is set. The thread runs from the program's
// start-up to its shutdown, with or without a station.
//
// Locks: the list's mutex guards the list and is held for a whole step, areas handed over
// included, so an indicator or a screen being destroyed waits for the step. Lock order: the
// list's mutex, then a screen's mutex; never the other way.
#include <atomic>
#include <cstdint>

#include "base/gqueue.h"

// The blinking indicators (their blink links), oldest first.
gqueue& blinkingList();
// 0 or 1, toggled by every step; drawing reads it without a lock.
extern std::atomic<int32_t> blinkPhase;

// 1 queues the link at the newest end unless it stands in the list; 0 takes it out when it does.
void setLinkBlinking(gqueueObject& link, int32_t flag);
// True while the list holds an indicator; any thread, without the list's lock.
bool hasBlinkingIndicators();

// One step: toggles the phase, sounds the alarm when the phase came back to 0 while something
// blinks and the alarm-sound flag is set, queues the area of every blinking indicator and hands
// each of their screens' areas to its window (first seen, first handed).
void blinkStep();

// Starts the thread unless it runs; false when the system refuses a thread. It steps every
// blink interval (registers/gsoundEvents.h) of the clock in force (platform/clock.h) on a fixed
// schedule from its start, starting the schedule again after falling a whole interval behind.
bool startBlinkThread();
// Stops the thread and returns once it ended; nothing when none runs.
void stopBlinkThread();
bool isBlinkThreadRunning();
