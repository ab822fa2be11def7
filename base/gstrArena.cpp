#include "base/gstrArena.h"

#include <cstring>

namespace {
thread_local gstrArena* arenaInUse = nullptr;
}

void gstrArena::keep(gstr& text)
{
    if (text.isNull())
        return;
    const size_t needed = static_cast<size_t>(text.length) + 1;
    if (needed > blockBytes)
        return;
    if (blockBytes - used < needed) {
        blocks.push_back(std::make_unique_for_overwrite<char[]>(blockBytes));
        used = 0;
    }
    char* at = blocks.back().get() + used;
    std::memcpy(at, text.data, needed - 1);
    at[needed - 1] = 0;
    used += needed;
    text.borrow(at, text.length);
}

void gstrArena::clear()
{
    blocks.clear();
    used = blockBytes;
}

gstrArenaInUse::gstrArenaInUse(gstrArena& arena) : before(arenaInUse) { arenaInUse = &arena; }

gstrArenaInUse::~gstrArenaInUse() { arenaInUse = before; }

void keepInArenaInUse(gstr& text)
{
    if (arenaInUse)
        arenaInUse->keep(text);
}
