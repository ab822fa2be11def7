#pragma once
// What the variables of one run hold: the bytes of their texts and of their arrays' blocks.
// One text is bounded by itself (sclTask::maximumTextLength); the account bounds their sum, so
// that a program storing text after text, or filling an array without end, ends with script
// error 148 (out of memory) instead of taking the machine's memory.
//
// A variable charges its account where its text is stored or its array's block is made or
// grown, and gives the bytes back as it lets them go; the interpreter compares the sum with
// the bound after each statement, and an array compares its next block before asking for it.
// Nothing walks the variables. The values a statement works on while it runs are not counted:
// each is one bounded text, and they go with the statement.
//
// A task and the programs it CALLs share one account (they run on one thread, one after the
// other); the task's thread alone uses it, or a computer link's thread while the task waits
// for it.
#include <atomic>
#include <cstdint>

#include "base/gstr.h"

class sclMemoryAccount {
public:
    // The bound of each account made from now on, in bytes.
    static constexpr int64_t defaultBound = int64_t{256} << 20;
    static int64_t bound() { return boundInForce.load(); }
    static void setBound(int64_t bytes) { boundInForce.store(bytes); }

    sclMemoryAccount() = default;
    sclMemoryAccount(const sclMemoryAccount&) = delete;
    sclMemoryAccount& operator=(const sclMemoryAccount&) = delete;

    // More bytes held (fewer for a negative count).
    void charge(int64_t bytes) { held += bytes; }
    int64_t bytes() const { return held; }
    bool isOverdrawn() const { return held > limit; }
    // Whether holding that many bytes more would pass the bound.
    bool wouldOverdraw(int64_t more) const { return more > limit - held; }

    // What a text costs while a variable holds it: its bytes, and the block around them when it
    // has one.
    static int64_t costOf(const gstr& text) { return text.isNull() ? 0 : int64_t{text.length} + blockOverhead; }

private:
    // The allocator's rounding and header for a small block.
    static constexpr int64_t blockOverhead = 32;
    static inline std::atomic<int64_t> boundInForce{defaultBound};

    int64_t held = 0;
    const int64_t limit = bound();
};

// Reads the bound from the setting "ScriptMemory" (megabytes) under "Settings", at start-up;
// a value outside 16 .. 1048576 keeps the default, and says so on the standard error stream.
void loadScriptMemorySetting();
