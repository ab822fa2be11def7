#pragma once
// The reaction delay of bistate registers: one process-wide list of delayed states and the
// thread that hands each one back to the request-queue thread when it falls due.
//
// The list's mutex guards the list and each pending supplement's due time and pending state;
// the supplement's delayed path, its destructor and the timer take it. The timer never calls
// into a register: for every entry that is due it queues a request, and the request runs the
// supplement's setState on the request-queue thread.
//
// The thread is started by the first delayed state and runs at below-normal priority, ticking
// every 50 ms while the list holds anything. The station close stops it; the next delayed
// state starts it again.
#include <cstdint>

#include "base/gqueue.h"

class gregisterBistateSupplement;

class gbistateDelayTimer {
public:
    // The list of pending supplements (their pending links), oldest first.
    static gqueue& pendingList();

    // Starts the thread unless it runs; false when the system refuses a thread. Called before
    // the list's mutex is taken.
    static bool start();

    // One tick: every entry whose due time has come (its due time minus the tick count below 1,
    // compared as a signed 32-bit difference), wherever it stands in the list, leaves it and
    // becomes a request; the others keep their place. Answers how many were released.
    static int32_t releaseDue();

    // Stops the thread and waits for it to end; entries stay in the list. Nothing when none runs.
    static void stop();
    static bool isRunning();
};
