/*
 * Packs texts one after another into shared blocks and makes strings borrow them. A scope object
 * points the thread at an arena and later restores the previous one. The free functions use that
 * arena, or fall back when none is set.
 */
#include "base/gstrArena.h"

#include <cstring>

#include "base/gbyteStream.h"

namespace {
thread_local gstrArena* arenaInUse = nullptr;
}

char* gstrArena::room(int32_t length)
{
    const size_t needed = static_cast<size_t>(length) + 1;
    // A length of 65535 plus its NUL exactly fills a 65536-byte block; 65536 gives null.
    if (length < 0 || needed > blockBytes)
        return nullptr;
    // A full count, at the start and after clear, forces a new block before blocks.back() is read.
    if (blockBytes - used < needed) {
        blocks.push_back(std::make_unique_for_overwrite<char[]>(blockBytes));
        used = 0;
    }
    char* at = blocks.back().get() + used;
    used += needed;
    return at;
}

void gstrArena::keep(gstr& text)
{
    if (text.isNull())
        return;
    char* at = room(text.length);
    if (!at)
        return;
    std::memcpy(at, text.data, static_cast<size_t>(text.length));
    at[text.length] = 0;
    text.borrow(at, text.length);
}

void gstrArena::clear()
{
    blocks.clear();
    used = blockBytes;
}

gstrArenaInUse::gstrArenaInUse(gstrArena& arena) : before(arenaInUse) { arenaInUse = &arena; }

// Nested scopes must end in reverse order, on the thread that began them.
gstrArenaInUse::~gstrArenaInUse() { arenaInUse = before; }

void keepInArenaInUse(gstr& text)
{
    if (arenaInUse)
        arenaInUse->keep(text);
}

bool arenaIsInUse() { return arenaInUse != nullptr; }

bool readIntoArenaInUse(gstr& text, gbyteStream& stream, gbadData bad)
{
    if (!arenaInUse)
        return text.readFrom(stream, bad);
    int32_t n = 0;
    if (!gstr::readStreamLength(stream, bad, n) || n < 0) {
        text.clear();
        return n < 0;
    }
    static_assert(gstr::maxStreamLength < gstrArena::blockBytes, "every text of the link fits a block");
    char* at = arenaInUse->room(n);
    stream.readBytes(at, n);
    at[n] = 0;
    // Borrowed only after the read, so an exception from readBytes leaves the string unchanged.
    text.borrow(at, n);
    return true;
}
