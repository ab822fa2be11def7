#pragma once
// A singly linked list of nodes kept in ascending key order, no key twice. The list owns
// its nodes. Keys are unsigned 32-bit numbers (maps from numbers to entries) or doubles
// (calibration points, thresholds and similar curves).
//
// A node type derives from gsortedListNode<itself, keyType> and may add any fields:
//     struct gvalueMapEntry : gsortedListNode<gvalueMapEntry, uint32_t> { uint32_t to; };
#include <concepts>
#include <cstdint>

template <class nodeType, class keyType>
struct gsortedListNode {
    nodeType* next = nullptr;
    keyType key{};
};

template <class objectType>
class gsortedList {
public:
    objectType* first = nullptr;

    gsortedList() = default;
    gsortedList(const gsortedList&) = delete;
    gsortedList& operator=(const gsortedList&) = delete;
    gsortedList(gsortedList&& other) noexcept : first(other.first) { other.first = nullptr; }
    gsortedList& operator=(gsortedList&& other) noexcept
    {
        if (this != &other) {
            clear();
            first = other.first;
            other.first = nullptr;
        }
        return *this;
    }
    ~gsortedList() { clear(); }

    // 1 when the node was linked in (the list now owns it); 0 when a node of an equal key is
    // already there: the list is unchanged and the node stays the caller's. A NaN key has no
    // place in the order and is refused the same way.
    int insert(objectType* node)
    {
        if constexpr (std::floating_point<decltype(objectType::key)>) {
            if (node->key != node->key)
                return 0;
        }
        objectType** link = &first;
        while (*link && (*link)->key < node->key)
            link = &(*link)->next;
        if (*link && (*link)->key == node->key)
            return 0;
        node->next = *link;
        *link = node;
        return 1;
    }

    // The node of exactly this key, or null.
    objectType* find(uint32_t key) const requires std::same_as<decltype(objectType::key), uint32_t>
    {
        objectType* node = first;
        while (node && node->key < key)
            node = node->next;
        return node && node->key == key ? node : nullptr;
    }

    // The last node whose key is smaller than value, or null.
    objectType* findBelow(double value) const requires std::same_as<decltype(objectType::key), double>
    {
        objectType* found = nullptr;
        for (objectType* node = first; node && node->key < value; node = node->next)
            found = node;
        return found;
    }

    // The last node whose key is smaller than or equal to value, or null.
    objectType* findAtOrBelow(double value) const requires std::same_as<decltype(objectType::key), double>
    {
        objectType* found = nullptr;
        for (objectType* node = first; node && node->key <= value; node = node->next)
            found = node;
        return found;
    }

    bool isEmpty() const { return first == nullptr; }

    // Deletes every node.
    void clear()
    {
        while (first) {
            objectType* node = first;
            first = node->next;
            delete node;
        }
    }
};
