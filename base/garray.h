#pragma once
// Growable arrays. They grow by exactly one element per append and never hold spare
// capacity: the lists are short, and their users read `data` and `count` directly.
// When storage cannot be grown, std::bad_alloc is thrown and the array is left as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "base/gexception.h"
#include "base/gsortedList.h"

// The plain array: elements in the order they were appended. It owns its storage, not
// what pointer elements point to.
template <class objectType>
class garray {
public:
    objectType* data = nullptr;
    int32_t count = 0;

    garray() = default;
    garray(const garray& other) { *this = other; }
    garray(garray&& other) noexcept : data(other.data), count(other.count)
    {
        other.data = nullptr;
        other.count = 0;
    }
    ~garray() { release(data, count); }

    garray& operator=(const garray& other)
    {
        if (this == &other)
            return *this;
        objectType* copy = nullptr;
        if (other.count > 0) {
            copy = allocate(other.count);
            int32_t made = 0;
            try {
                for (; made < other.count; ++made)
                    new (copy + made) objectType(other.data[made]);
            } catch (...) {
                discard(copy, made, other.count);
                throw;
            }
        }
        release(data, count);
        data = copy;
        count = other.count;
        return *this;
    }

    garray& operator=(garray&& other) noexcept
    {
        if (this != &other) {
            release(data, count);
            data = other.data;
            count = other.count;
            other.data = nullptr;
            other.count = 0;
        }
        return *this;
    }

    objectType& operator[](int32_t i) { return data[i]; }
    const objectType& operator[](int32_t i) const { return data[i]; }
    objectType* begin() { return data; }
    objectType* end() { return data + count; }
    const objectType* begin() const { return data; }
    const objectType* end() const { return data + count; }

    // Stores the element last and returns it (the stored element, not its index).
    objectType& append(const objectType& element) { return emplaceLast(element); }
    objectType& append(objectType&& element) { return emplaceLast(std::move(element)); }

    // Keeps the first n elements (new ones are value-initialised); 0 frees the storage.
    void setSize(int32_t n)
    {
        if (n < 0)
            n = 0;
        if (n == count)
            return;
        objectType* grown = nullptr;
        if (n > 0) {
            grown = allocate(n);
            int32_t kept = n < count ? n : count;
            int32_t made = 0;
            try {
                for (; made < kept; ++made)
                    new (grown + made) objectType(std::move_if_noexcept(data[made]));
                for (; made < n; ++made)
                    new (grown + made) objectType();
            } catch (...) {
                discard(grown, made, n);
                throw;
            }
        }
        release(data, count);
        data = grown;
        count = n;
    }

private:
    static objectType* allocate(int32_t n) { return std::allocator<objectType>().allocate(static_cast<size_t>(n)); }

    // Destroys the first `made` elements of a block of `allocated` and frees it.
    static void discard(objectType* block, int32_t made, int32_t allocated)
    {
        if (!block)
            return;
        std::destroy_n(block, made);
        std::allocator<objectType>().deallocate(block, static_cast<size_t>(allocated));
    }

    static void release(objectType* block, int32_t n) { discard(block, n, n); }

    template <class valueType>
    objectType& emplaceLast(valueType&& element)
    {
        objectType* grown = allocate(count + 1);
        // The new element first: it may be one of this array's own elements.
        try {
            new (grown + count) objectType(std::forward<valueType>(element));
        } catch (...) {
            std::allocator<objectType>().deallocate(grown, static_cast<size_t>(count) + 1);
            throw;
        }
        int32_t moved = 0;
        try {
            for (; moved < count; ++moved)
                new (grown + moved) objectType(std::move_if_noexcept(data[moved]));
        } catch (...) {
            std::destroy_at(grown + count);
            discard(grown, moved, count + 1);
            throw;
        }
        release(data, count);
        data = grown;
        ++count;
        return data[count - 1];
    }
};

// An array that owns its elements: destroying it deletes them, from the last to the first.
template <class objectType>
class gptrArray : public garray<objectType*> {
public:
    gptrArray() = default;
    gptrArray(const gptrArray&) = delete;
    gptrArray& operator=(const gptrArray&) = delete;
    ~gptrArray()
    {
        for (int32_t i = this->count - 1; i >= 0; --i)
            delete this->data[i];
    }
};

// The counted vector: count first, then the storage. Elements are plain data (numbers,
// pointers, small records) and are compared as bytes. append returns the index.
template <class objectType>
class gvector {
    static_assert(std::is_trivially_copyable_v<objectType>, "gvector holds plain data");

public:
    int32_t count = 0;
    objectType* data = nullptr;

    gvector() = default;
    gvector(const gvector& other) { *this = other; }
    gvector(gvector&& other) noexcept { take(other); }
    ~gvector() { std::free(data); }

    gvector& operator=(const gvector& other)
    {
        if (this == &other)
            return *this;
        objectType* copy = nullptr;
        if (other.count > 0) {
            copy = static_cast<objectType*>(std::malloc(bytes(other.count)));
            if (!copy)
                throw std::bad_alloc();
            std::memcpy(copy, other.data, bytes(other.count));
        }
        std::free(data);
        data = copy;
        count = other.count;
        return *this;
    }

    gvector& operator=(gvector&& other) noexcept
    {
        if (this != &other)
            take(other);
        return *this;
    }

    objectType& operator[](int32_t i) { return data[i]; }
    const objectType& operator[](int32_t i) const { return data[i]; }
    objectType* begin() { return data; }
    objectType* end() { return data + count; }
    const objectType* begin() const { return data; }
    const objectType* end() const { return data + count; }

    // Stores the value last and returns its index.
    int32_t append(const objectType& value)
    {
        objectType copy = value; // the value may live in this vector's storage
        void* grown = std::realloc(data, bytes(count + 1));
        if (!grown)
            throw std::bad_alloc();
        data = static_cast<objectType*>(grown);
        std::memcpy(static_cast<void*>(data + count), &copy, sizeof(objectType));
        return count++;
    }

    // The index of the first element equal to value, or -1.
    int32_t find(const objectType& value) const
    {
        for (int32_t i = 0; i < count; ++i) {
            if (std::memcmp(static_cast<const void*>(data + i), &value, sizeof(objectType)) == 0)
                return i;
        }
        return -1;
    }

    // Frees this vector's storage and takes over other's; other is left empty.
    void take(gvector& other) noexcept
    {
        if (this == &other)
            return;
        std::free(data);
        data = other.data;
        count = other.count;
        other.data = nullptr;
        other.count = 0;
    }

    // Keeps the first n elements (new ones are zero); 0 frees the storage.
    void setSize(int32_t n)
    {
        if (n < 0)
            n = 0;
        if (n == count)
            return;
        if (n == 0) {
            std::free(data);
            data = nullptr;
            count = 0;
            return;
        }
        void* resized = std::realloc(data, bytes(n));
        if (!resized)
            throw std::bad_alloc();
        data = static_cast<objectType*>(resized);
        if (n > count)
            std::memset(static_cast<void*>(data + count), 0, bytes(n - count));
        count = n;
    }

private:
    static size_t bytes(int32_t n) { return static_cast<size_t>(n) * sizeof(objectType); }
};

// The key of one element of an indexed array: its unsigned key and its index in the array.
struct gindexNode : gsortedListNode<gindexNode, uint32_t> {
    int32_t index = 0;
};

// Elements in the order they were added, found by an unsigned key; a key is present once.
template <class objectType>
class gindexedArray {
public:
    garray<objectType> elements;
    gsortedList<gindexNode> keys;

    gindexedArray() = default;
    gindexedArray(const gindexedArray&) = delete;
    gindexedArray& operator=(const gindexedArray&) = delete;

    int32_t count() const { return elements.count; }

    // 1 when added; 0 when the key is present already (nothing is added).
    int add(uint32_t key, const objectType& element)
    {
        gindexNode* node = new gindexNode;
        node->key = key;
        node->index = elements.count;
        if (!keys.insert(node)) {
            delete node;
            return 0;
        }
        try {
            elements.append(element);
        } catch (...) {
            removeKey(node);
            throw;
        }
        return 1;
    }

    // The element stored under the key, or null.
    objectType* find(uint32_t key)
    {
        gindexNode* node = keys.find(key);
        return node ? &elements.data[node->index] : nullptr;
    }
    const objectType* find(uint32_t key) const
    {
        gindexNode* node = keys.find(key);
        return node ? &elements.data[node->index] : nullptr;
    }

protected:
    void removeKey(gindexNode* node)
    {
        gindexNode** link = &keys.first;
        while (*link != node)
            link = &(*link)->next;
        *link = node->next;
        delete node;
    }
};

// The owning form: elements are pointers that the array deletes, first to last, when it
// is destroyed.
template <class objectType>
class gindexedPtrArray : public gindexedArray<objectType*> {
public:
    gindexedPtrArray() = default;
    ~gindexedPtrArray()
    {
        for (int32_t i = 0; i < this->elements.count; ++i)
            delete this->elements.data[i];
    }

    // The element stored under the key, or null.
    objectType* find(uint32_t key) const
    {
        objectType* const* slot = gindexedArray<objectType*>::find(key);
        return slot ? *slot : nullptr;
    }

    // A new element with its default contents entered under the key (the array owns it),
    // or null when the key is present already.
    objectType* addNew(uint32_t key)
    {
        objectType* element = new objectType();
        int added = 0;
        try {
            added = this->add(key, element);
        } catch (...) {
            delete element;
            throw;
        }
        if (!added) {
            delete element;
            return nullptr;
        }
        return element;
    }

    // The key of the first element, in key order, that the test accepts; false when none does.
    template <class testType>
    bool findKey(testType accepts, uint32_t& key) const
    {
        for (const gindexNode* node = this->keys.first; node; node = node->next) {
            if (accepts(*this->elements.data[node->index])) {
                key = node->key;
                return true;
            }
        }
        return false;
    }
};

// Walks an indexed array in ascending key order.
template <class objectType>
class garrayMapIterator {
public:
    explicit garrayMapIterator(const gindexedArray<objectType>* map = nullptr) : map(map) {}

    void setMap(const gindexedArray<objectType>* newMap)
    {
        map = newMap;
        node = nullptr;
        started = false;
    }

    // 1 with the next element and its key; 0 at the end.
    int get(objectType& element, uint32_t& key)
    {
        if (!map)
            throw gtextException("unitialized iterator in garrayMapIterator<objectType>::get()");
        node = started ? (node ? node->next : nullptr) : map->keys.first;
        started = true;
        if (!node)
            return 0;
        key = node->key;
        element = map->elements.data[node->index];
        return 1;
    }

private:
    const gindexedArray<objectType>* map;
    const gindexNode* node = nullptr;
    bool started = false;
};
