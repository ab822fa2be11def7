/*
 * Works out how much memory scripts may hold, from the settings and the machine, and moves bytes
 * between one account and the console's shared count. The loaders set the bounds at start-up;
 * charge and makeRoomFor then reach draw when an account needs more than it has drawn. Only the
 * console's count is contended, so draw changes it with a compare-and-exchange loop.
 */
#include "script/sclMemoryAccount.h"

#include "base/gsettings.h"
#include "platform/memory.h"

namespace {
constexpr const gsetting& scriptMemory = setting(gsettingPlace::settings, "ScriptMemory");
static_assert(int64_t{scriptMemory.defaultValue} << 20 == sclMemoryAccount::defaultBound);
}

void loadScriptMemorySetting() { sclMemoryAccount::setBound(int64_t{readSetting(scriptMemory)} << 20); }

namespace {
constexpr int64_t megabyte = int64_t{1} << 20;
constexpr const gsetting& scriptMemoryTotal = setting(gsettingPlace::settings, "ScriptMemoryTotal");
static_assert(scriptMemoryTotal.bounds.lowest * megabyte == sclMemoryAccount::lowestBound);
constexpr int32_t highestTotalMegabytes = scriptMemoryTotal.bounds.highest;
}

int64_t sclMemoryAccount::defaultConsoleBound()
{
    // Worked out once, on first use. With 8 GiB of memory the share is 2 GiB; an address space
    // bounded to 3 GiB lowers it to 1.5 GiB, that is 1536 megabytes.
    static const int64_t bytes = [] {
        // A machine that does not say how much it has gets four programs' worth.
        const uint64_t machine = physicalMemoryBytes();
        uint64_t share = machine ? machine / 4 : static_cast<uint64_t>(4 * defaultBound);
        if (const uint64_t addressSpace = addressSpaceLimitBytes(); addressSpace && addressSpace / 2 < share)
            share = addressSpace / 2;
        const uint64_t highest = static_cast<uint64_t>(highestTotalMegabytes) * megabyte;
        share = share < static_cast<uint64_t>(lowestBound) ? lowestBound : share > highest ? highest : share;
        // Whole megabytes, as the setting counts.
        return static_cast<int64_t>(share) / megabyte * megabyte;
    }();
    return bytes;
}

int64_t sclMemoryAccount::consoleBound()
{
    const int64_t set = consoleBoundInForce.load();
    return set > 0 ? set : defaultConsoleBound();
}

bool sclMemoryAccount::draw(int64_t needed)
{
    // Rounds up to whole steps of 65536 bytes: 70000 needed bytes ask for 131072.
    const int64_t step = (needed + drawStep - 1) / drawStep * drawStep;
    const int64_t most = consoleBound();
    int64_t total = consoleDrawn.load();
    for (;;) {
        const int64_t room = most - total;
        // Near the bound the whole step may not fit while the needed bytes still do. If the bound
        // was lowered below the count, room is negative and nothing is taken.
        const int64_t taken = step <= room ? step : needed <= room ? needed : 0;
        if (taken == 0)
            return false;
        // A failed exchange loads the current count into total, so the next round judges the room
        // anew.
        if (consoleDrawn.compare_exchange_weak(total, total + taken)) {
            drawn += taken;
            return true;
        }
    }
}

void sclMemoryAccount::giveBack(int64_t bytes)
{
    if (bytes <= 0)
        return;
    drawn -= bytes;
    consoleDrawn.fetch_sub(bytes);
}

int64_t sclMemoryAccount::costOf(const gstr& text) { return heapBlockCost(text.bufferBytes()); }

void loadScriptMemoryTotalSetting()
{
    const int32_t megabytes =
        readSetting(scriptMemoryTotal, static_cast<int32_t>(sclMemoryAccount::defaultConsoleBound() / megabyte));
    sclMemoryAccount::setConsoleBound(int64_t{megabytes} * megabyte);
}
