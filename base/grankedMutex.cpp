#include "base/grankedMutex.h"

#if defined(MORVIK_LOCK_RANKS)

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#define MORVIK_LOCK_RANKS_STACK
#endif

#include "base/glockOrder.h"
#include "platform/modalGuard.h"

namespace {
struct heldLock {
    glockRank rank;
    const void* mutex;
};

// Plain arrays: the check runs until the thread's very end, after its destructible locals went.
// A thread that holds this many takings at once has lost count of them.
constexpr int32_t mostHeld = 64;
thread_local heldLock held[mostHeld];
thread_local int32_t heldTakings = 0;

[[noreturn]] void fail()
{
    std::fflush(stderr);
#if defined(MORVIK_LOCK_RANKS_STACK) && defined(__SANITIZE_ADDRESS__)
    // Not under ThreadSanitizer, whose reports this would join.
    // Where the lock was taken: the abort alone says nothing of it.
    __sanitizer_print_stack_trace();
#endif
    std::abort();
}

[[noreturn]] void refuse(const char* what, glockRank rank, const heldLock* holding)
{
    if (holding)
        std::fprintf(stderr, "lock order: %s %s (%d) while holding %s (%d)\n", what, glockRankName(rank), static_cast<int>(rank),
                     glockRankName(holding->rank), static_cast<int>(holding->rank));
    else
        std::fprintf(stderr, "lock order: %s %s (%d)\n", what, glockRankName(rank), static_cast<int>(rank));
    fail();
}

const heldLock* highestHeld()
{
    const heldLock* highest = nullptr;
    for (int32_t i = 0; i < heldTakings; ++i)
        if (!highest || held[i].rank > highest->rank)
            highest = &held[i];
    return highest;
}

// What the modal entries of the window layer ask before they run (platform/modalGuard.h).
void describeHeldLock(char* description, size_t size)
{
    const heldLock* highest = highestHeld();
    if (!highest) {
        description[0] = '\0';
        return;
    }
    std::snprintf(description, size, "%s (%d)", glockRankName(highest->rank), static_cast<int>(highest->rank));
}

// Installed as the program starts, with the checks it serves.
[[maybe_unused]] const bool probeInstalled = (installHeldLockProbe(describeHeldLock), true);

bool holds(const void* mutex)
{
    for (int32_t i = 0; i < heldTakings; ++i)
        if (held[i].mutex == mutex)
            return true;
    return false;
}
}

void glockRanks::checkTaking(glockRank rank, const void* mutex, bool recursive)
{
    if (holds(mutex)) {
        if (recursive)
            return;
        refuse("taking again", rank, nullptr);
    }
    const heldLock* highest = highestHeld();
    if (highest && highest->rank >= rank)
        refuse("taking", rank, highest);
}

void glockRanks::noteTaken(glockRank rank, const void* mutex)
{
    if (heldTakings == mostHeld)
        refuse("too many locks held taking", rank, nullptr);
    held[heldTakings++] = {rank, mutex};
}

void glockRanks::noteReleased(const void* mutex)
{
    // Usually the last taken, but a lock may end before one taken after it.
    for (int32_t i = heldTakings - 1; i >= 0; --i) {
        if (held[i].mutex != mutex)
            continue;
        for (int32_t j = i + 1; j < heldTakings; ++j)
            held[j - 1] = held[j];
        --heldTakings;
        return;
    }
    std::fprintf(stderr, "lock order: releasing a ranked mutex this thread does not hold\n");
    fail();
}

void glockRanks::checkWaiting(glockRank rank)
{
    const heldLock* highest = highestHeld();
    if (highest && highest->rank > rank)
        refuse("waiting on", rank, highest);
}

int32_t glockRanks::heldCount() { return heldTakings; }

#endif
