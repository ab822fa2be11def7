#pragma once
// What the variables of one run hold: the bytes of their texts and of their arrays' blocks.
// One text is bounded by itself (sclTask::maximumTextLength); the account bounds their sum, so
// that a program storing text after text, or filling an array without end, ends with script
// error 148 (out of memory) instead of taking the machine's memory.
//
// A variable charges its account where its text is stored or its array's block is made or
// grown, and gives the bytes back as it lets them go; the interpreter compares the sum with
// the bound after each statement, and an array makes room for its next block before asking
// for it. A text or a block is charged what it takes from the system: its whole buffer, with
// the allocator's rounding (platform/memory.h). Nothing walks the variables. The values a
// statement works on while it runs are not counted: each is one bounded text, and they go with
// the statement.
//
// What all runs hold together is bounded too (consoleBound, the setting "ScriptMemoryTotal"):
// a bound per program alone let N programs take N times it. Every account draws the bytes it
// holds from the console's count, a step of drawStep bytes at a time, and gives back what it
// holds spare beyond two steps, so that the count, which every task's thread shares, moves once
// a step and not at each text. A charge that the console cannot cover leaves its account
// overdrawn: that program ends with 148 at its statement, and the others go on with what they
// hold. An account gives back all it drew when it goes.
//
// A task and the programs it CALLs share one account (they run on one thread, one after the
// other); the task's thread alone uses it, or a computer link's thread while the task waits
// for it. The console's count is atomic.
#include <atomic>
#include <cstdint>

#include "base/gstr.h"

class sclMemoryAccount {
public:
    // The bound of each account made from now on, in bytes.
    static constexpr int64_t defaultBound = int64_t{256} << 20;
    static int64_t bound() { return boundInForce.load(); }
    static void setBound(int64_t bytes) { boundInForce.store(bytes); }

    // The bound of what all accounts hold together, in bytes, and what they have drawn.
    static int64_t consoleBound();
    static void setConsoleBound(int64_t bytes) { consoleBoundInForce.store(bytes); }
    static int64_t consoleBytes() { return consoleDrawn.load(); }
    // A quarter of the machine's memory, or half the process's address space when it is bounded
    // lower; at least the lowest bound of one program.
    static int64_t defaultConsoleBound();

    static constexpr int64_t drawStep = int64_t{64} << 10;

    sclMemoryAccount() = default;
    ~sclMemoryAccount() { giveBack(drawn); }
    sclMemoryAccount(const sclMemoryAccount&) = delete;
    sclMemoryAccount& operator=(const sclMemoryAccount&) = delete;

    // More bytes held (fewer for a negative count).
    void charge(int64_t bytes)
    {
        held += bytes;
        if (held > drawn)
            draw(held - drawn);
        else if (drawn - held > 2 * drawStep)
            giveBack(drawn - held - drawStep);
    }
    int64_t bytes() const { return held; }
    // Past the account's bound, or holding more than the console gave it.
    bool isOverdrawn() const { return held > limit || held > drawn; }
    // Makes sure that holding that many bytes more passes neither the account's bound nor the
    // console's, drawing what it takes from the console; false when it would (nothing drawn).
    bool makeRoomFor(int64_t more)
    {
        if (more > limit - held)
            return false;
        return held + more <= drawn || draw(held + more - drawn);
    }

    // What a text costs while a variable holds it: its buffer, as the allocator gives it.
    static int64_t costOf(const gstr& text);

    // The lowest bound of one program, and of all together, in bytes.
    static constexpr int64_t lowestBound = int64_t{16} << 20;

private:
    // Draws at least that many bytes from the console, a whole step when it can; false, and
    // nothing drawn, when the console's bound would pass.
    bool draw(int64_t needed);
    void giveBack(int64_t bytes);

    static inline std::atomic<int64_t> boundInForce{defaultBound};
    static inline std::atomic<int64_t> consoleBoundInForce{0}; // 0: the default
    static inline std::atomic<int64_t> consoleDrawn{0};

    int64_t held = 0;
    int64_t drawn = 0; // from the console
    const int64_t limit = bound();
};

// Reads the bound of all programs together from "ScriptMemoryTotal" (megabytes) under
// "Settings", at start-up; a value outside 16 .. 1048576 keeps the default and is journaled.
void loadScriptMemoryTotalSetting();

// Reads the bound from the setting "ScriptMemory" (megabytes) under "Settings", at start-up;
// a value outside 16 .. 1048576 keeps the default and is journaled.
void loadScriptMemorySetting();
