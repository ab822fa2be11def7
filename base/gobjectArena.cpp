#include "base/gobjectArena.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "platform/memory.h"
#include "platform/sanitizers.h"

namespace {
thread_local gobjectArena* arenaInUse = nullptr;

constexpr size_t alignment = alignof(std::max_align_t);

// Before each object, where its room came from: its delete then knows whether to free it.
constexpr size_t headerBytes = alignment;
enum class origin : unsigned char { heap = 1, arena = 2 };

size_t roundedUp(size_t bytes) { return (bytes + alignment - 1) / alignment * alignment; }
}

gobjectArena::~gobjectArena() { clear(); }

void* gobjectArena::take(size_t bytes)
{
    bytes = roundedUp(bytes);
    if (bytes > largeBlockBytes)
        return nullptr;
    if (inUse == 0 || blocks[inUse - 1].bytes - used < bytes) {
        if (inUse == blocks.size() || blocks[inUse].bytes < bytes) {
            // Each block twice the last, up to the large blocks of the system, and large
            // enough for the room asked.
            size_t size = inUse == 0 ? firstBlockBytes : std::min(blocks[inUse - 1].bytes * 2, largeBlockBytes);
            while (size < bytes)
                size *= 2;
            void* memory = size == largeBlockBytes ? mapLargeBlock() : ::operator new(size, std::nothrow);
            if (!memory)
                throw std::bad_alloc();
            blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(inUse), {static_cast<char*>(memory), size});
        }
        ++inUse;
        used = 0;
    }
    char* at = blocks[inUse - 1].memory + used;
    used += bytes;
    return at;
}

void gobjectArena::giveBack(const block& b)
{
    if (b.bytes == largeBlockBytes)
        unmapLargeBlock(b.memory);
    else
        ::operator delete(b.memory);
}

void gobjectArena::clear()
{
    for (const block& b : blocks)
        giveBack(b);
    blocks.clear();
    inUse = 0;
    used = 0;
}

void gobjectArena::recycle()
{
    inUse = 0;
    used = 0;
}

void gobjectArena::releaseKept()
{
    for (size_t i = inUse; i < blocks.size(); ++i)
        giveBack(blocks[i]);
    blocks.resize(inUse);
}

gobjectArenaInUse::gobjectArenaInUse(gobjectArena& arena) : before(arenaInUse) { arenaInUse = &arena; }

gobjectArenaInUse::~gobjectArenaInUse() { arenaInUse = before; }

#ifdef MORVIK_SANITIZED
void* takeObjectMemory(size_t bytes) { return ::operator new(bytes); }

void giveObjectMemory(void* object) noexcept { ::operator delete(object); }
#else
void* takeObjectMemory(size_t bytes)
{
    char* room = nullptr;
    origin from = origin::arena;
    if (arenaInUse)
        room = static_cast<char*>(arenaInUse->take(bytes + headerBytes));
    if (!room) {
        room = static_cast<char*>(::operator new(bytes + headerBytes));
        from = origin::heap;
    }
    *reinterpret_cast<origin*>(room) = from;
    return room + headerBytes;
}

void giveObjectMemory(void* object) noexcept
{
    if (!object)
        return;
    char* room = static_cast<char*>(object) - headerBytes;
    if (*reinterpret_cast<const origin*>(room) == origin::heap)
        ::operator delete(room);
}
#endif
