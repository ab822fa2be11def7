#pragma once
// The look-up index of a chained table: each element under its key's full hash, in an open
// table (linear probing, power-of-two size, at most half full) that grows by doubling. It
// answers "which element has this key" without walking a bucket chain, whatever the chain
// lengths; the chains keep the elements' order. The index compares keys through the caller's
// predicate, so it serves names, words and numbers alike. It owns nothing but its slots.
#include <cstdint>
#include <vector>

#include "platform/memory.h"

class jhashKeyedObject;

class jhashIndex {
public:
    bool isEmpty() const { return used == 0; }
    int32_t size() const { return used; }

    // The element under that hash that the predicate accepts, or null.
    template <typename predicate>
    jhashKeyedObject* find(uint32_t hash, predicate matches) const
    {
        if (slots.empty())
            return nullptr;
        for (uint32_t i = home(hash);; i = (i + 1) & mask()) {
            const slot& s = slots[i];
            if (!s.element)
                return nullptr;
            if (s.hash == hash && matches(s.element))
                return s.element;
        }
    }

    // Look-ups of many keys known ahead: the slot where a look-up of that hash starts is
    // fetched toward the cache, and once it is there, the first element filed under the hash.
    // Only hints: nothing changes, and a wrong guess costs nothing but the fetch. (The fetch is
    // made whatever the index holds, of a null address when it holds nothing: a fetch under a
    // condition is dropped by the compiler.)
    void prefetchSlot(uint32_t hash) const { __builtin_prefetch(slots.empty() ? nullptr : &slots[home(hash)]); }
    void prefetchElement(uint32_t hash) const { __builtin_prefetch(firstUnder(hash)); }
    // The first element filed under the hash, whatever its key; null when none is. A guess
    // for a look-up still to come: its other parts may be fetched too.
    const jhashKeyedObject* firstUnder(uint32_t hash) const
    {
        if (slots.empty())
            return nullptr;
        for (uint32_t i = home(hash);; i = (i + 1) & mask()) {
            const slot& s = slots[i];
            if (!s.element || s.hash == hash)
                return s.element;
        }
    }

    // Adds the element; the caller has made sure that no equal key is present.
    void insert(uint32_t hash, jhashKeyedObject* element);
    // Makes room for that many elements at once, so that filling it never rehashes.
    void reserve(int32_t elements);
    // Takes out this very element, filed under that hash; false when it is not there.
    bool erase(uint32_t hash, const jhashKeyedObject* element);
    // Forgets every element and frees the slots.
    void clear();
    void swap(jhashIndex& other) noexcept;

private:
    struct slot {
        jhashKeyedObject* element = nullptr;
        uint32_t hash = 0;
    };

    // A large index is read at random: in huge pages (platform/memory.h).
    std::vector<slot, hugeTableAllocator<slot>> slots;
    int32_t used = 0;
    uint32_t shift = 32;

    uint32_t mask() const { return static_cast<uint32_t>(slots.size()) - 1; }
    // Fibonacci hashing: the top bits of the product depend on every bit of the hash, so keys
    // that differ only in their last byte still spread over the whole table.
    uint32_t home(uint32_t hash) const { return (hash * 0x9E3779B9u) >> shift; }
    void place(uint32_t hash, jhashKeyedObject* element);
    void grow();
    void resize(uint32_t bits);
};
