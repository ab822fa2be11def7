#pragma once
// No window loop, box or modal dialog runs while its thread holds a lock of the lock order
// (base/glockOrder.h). An operator answers at their own pace, and meanwhile every thread that
// needs the lock stands still: a follower's link thread that waits for its station's lock
// stops reading, its keep-alive stops, and the console it follows cuts it. The work that needs
// the lock takes what it needs first and releases it before the operator is asked.
//
// Nor does a write that may wait for what is outside: a serial device, a socket, a terminal.
// A printer out of paper, a bus master that stops reading or a terminal stopped with Ctrl+S
// would hold every thread that needs the lock for as long as the write's own bound, or for
// ever.
//
// The builds that check the lock order (MORVIK_LOCK_RANKS) know the ranked locks each thread
// holds. There every modal entry of the window layer (a dialog's modal run, a box, a file or
// print dialog), the bridge through which any thread asks for a box, and the platform's
// writes to a device, a socket or the terminal refuse first: the program aborts at once,
// naming what was to run and the lock held, as a lock taken out of order does, so that the
// first test that takes the path fails. The Release build compiles the check out.

#if defined(MORVIK_LOCK_RANKS)

#include <cstddef>

// Writes what the calling thread holds of the lock order ("station (72)"), or an empty text
// when it holds none. base/ installs it, since the ranks are kept there; until then no lock is
// known and nothing is refused.
using gheldLockProbe = void (*)(char* description, size_t size);
void installHeldLockProbe(gheldLockProbe probe);

// Aborts when the calling thread holds a ranked lock; what: the modal entry, for the message.
void refuseModalUnderLock(const char* what);
// The same before a write that may wait for a peer; what: the write ("a write to a socket").
void refuseWriteUnderLock(const char* what);

#else

inline void refuseModalUnderLock(const char*) {}
inline void refuseWriteUnderLock(const char*) {}

#endif
