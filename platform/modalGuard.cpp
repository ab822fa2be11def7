#include "platform/modalGuard.h"

#if defined(MORVIK_LOCK_RANKS)

#include <atomic>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {
std::atomic<gheldLockProbe> installedProbe{nullptr};

// what and done make the message: "a message box" " run", "a write to a socket" "".
void refuseUnderLock(const char* what, const char* done)
{
    const gheldLockProbe probe = installedProbe.load();
    if (!probe)
        return;
    char held[96] = "";
    probe(held, sizeof held);
    if (held[0] == '\0')
        return;
    std::fprintf(stderr, "lock order: %s%s while holding %s\n", what, done, held);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    // Where it was asked from: the abort alone says nothing of it.
    __sanitizer_print_stack_trace();
#endif
    std::abort();
}
}

void installHeldLockProbe(gheldLockProbe probe) { installedProbe = probe; }

void refuseModalUnderLock(const char* what) { refuseUnderLock(what, " run"); }

void refuseWriteUnderLock(const char* what) { refuseUnderLock(what, ""); }

#endif
