#include "base/gobjectArena.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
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

// The blocks that arenas keep, shared by all: a link thread loading one station takes what
// another station's drop kept.
struct gobjectArena::keptBlocks {
    std::mutex lock;
    // In the order they were kept.
    std::vector<block> blocks;
    size_t bytes = 0;
    // What the arenas keep room for, added up.
    size_t room = 0;
};

gobjectArena::keptBlocks& gobjectArena::kept()
{
    // Never destroyed: a station may be dropped while static objects go.
    static keptBlocks& blocks = *new keptBlocks;
    return blocks;
}

size_t gobjectArena::keptBlockCount()
{
    keptBlocks& store = kept();
    std::lock_guard hold(store.lock);
    return store.blocks.size();
}

gobjectArena::~gobjectArena() { clear(); }

gobjectArena::block gobjectArena::newBlock(size_t bytes)
{
    {
        keptBlocks& store = kept();
        std::lock_guard hold(store.lock);
        auto found = std::find_if(store.blocks.begin(), store.blocks.end(), [&](const block& b) { return b.bytes == bytes; });
        if (found != store.blocks.end()) {
            const block b = *found;
            store.blocks.erase(found);
            store.bytes -= b.bytes;
            return b;
        }
    }
    void* memory = bytes == largeBlockBytes ? mapLargeBlock() : ::operator new(bytes, std::nothrow);
    if (!memory)
        throw std::bad_alloc();
    return {static_cast<char*>(memory), bytes};
}

void* gobjectArena::take(size_t bytes)
{
    bytes = roundedUp(bytes);
    if (bytes > largeBlockBytes)
        return nullptr;
    if (blocks.empty() || blocks.back().bytes - used < bytes) {
        // Each block twice the last, up to the large blocks of the system, and large enough
        // for the room asked.
        size_t size = blocks.empty() ? firstBlockBytes : std::min(blocks.back().bytes * 2, largeBlockBytes);
        while (size < bytes)
            size *= 2;
        blocks.push_back(newBlock(size));
        used = 0;
    }
    char* at = blocks.back().memory + used;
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
    used = 0;
    releaseKept();
}

void gobjectArena::recycle()
{
    size_t bytes = 0;
    for (const block& b : blocks)
        bytes += b.bytes;
    {
        keptBlocks& store = kept();
        std::lock_guard hold(store.lock);
        store.blocks.insert(store.blocks.end(), blocks.begin(), blocks.end());
        store.bytes += bytes;
        // Dropped twice without a load between, it keeps what it held the first time.
        const size_t keep = std::max(roomKept, bytes);
        store.room += keep - roomKept;
        roomKept = keep;
    }
    blocks.clear();
    used = 0;
}

void gobjectArena::releaseKept()
{
    std::vector<block> spent;
    {
        keptBlocks& store = kept();
        std::lock_guard hold(store.lock);
        store.room -= roomKept;
        roomKept = 0;
        // The largest go first, the last kept of them first: every load starts with the small
        // blocks, and the others' keep is then held as nearly as it can be.
        while (store.bytes > store.room) {
            auto largest = std::max_element(store.blocks.rbegin(), store.blocks.rend(),
                                            [](const block& a, const block& b) { return a.bytes < b.bytes; });
            spent.push_back(*largest);
            store.bytes -= largest->bytes;
            store.blocks.erase(std::next(largest).base());
        }
    }
    // Given back outside the lock: a link thread may be taking a block meanwhile.
    for (const block& b : spent)
        giveBack(b);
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
