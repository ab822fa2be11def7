#include "base/jhashIndex.h"

#include <cstddef>
#include <utility>

namespace {
constexpr uint32_t firstBits = 4;
}

void jhashIndex::insert(uint32_t hash, jhashKeyedObject* element)
{
    if (static_cast<std::size_t>(used + 1) * 2 > slots.size())
        grow();
    place(hash, element);
    ++used;
}

void jhashIndex::place(uint32_t hash, jhashKeyedObject* element)
{
    uint32_t i = home(hash);
    while (slots[i].element)
        i = (i + 1) & mask();
    slots[i] = slot{element, hash};
}

void jhashIndex::grow() { resize(slots.empty() ? firstBits : 33 - shift); }

void jhashIndex::reserve(int32_t elements)
{
    uint32_t bits = firstBits;
    while (bits < 31 && (std::size_t{1} << bits) < static_cast<std::size_t>(elements) * 2)
        ++bits;
    if ((std::size_t{1} << bits) > slots.size())
        resize(bits);
}

void jhashIndex::resize(uint32_t bits)
{
    std::vector<slot, hugeTableAllocator<slot>> old;
    old.swap(slots);
    slots.assign(std::size_t{1} << bits, slot{});
    shift = 32 - bits;
    for (const slot& s : old)
        if (s.element)
            place(s.hash, s.element);
}

// Backward-shift deletion: the slots after the hole that could live in it move up, so a probe
// never stops early at the hole and no tombstones pile up under enter/remove churn.
bool jhashIndex::erase(uint32_t hash, const jhashKeyedObject* element)
{
    if (slots.empty())
        return false;
    uint32_t hole = home(hash);
    for (;; hole = (hole + 1) & mask()) {
        if (!slots[hole].element)
            return false;
        if (slots[hole].element == element)
            break;
    }
    for (uint32_t i = (hole + 1) & mask(); slots[i].element; i = (i + 1) & mask()) {
        const uint32_t wanted = home(slots[i].hash);
        // The slot may move into the hole when its home does not lie in (hole, i].
        if (((i - wanted) & mask()) >= ((i - hole) & mask())) {
            slots[hole] = slots[i];
            hole = i;
        }
    }
    slots[hole] = slot{};
    --used;
    return true;
}

void jhashIndex::clear()
{
    std::vector<slot, hugeTableAllocator<slot>>().swap(slots);
    used = 0;
    shift = 32;
}

void jhashIndex::swap(jhashIndex& other) noexcept
{
    slots.swap(other.slots);
    std::swap(used, other.used);
    std::swap(shift, other.shift);
}
