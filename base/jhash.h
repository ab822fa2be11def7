#pragma once
// Chained hash tables with a bucket count fixed at construction, over elements that carry
// their own key and link (base/gobject.h). The tables own only their bucket array; elements
// are deleted only on request (deleteAllEntries). No lock: owners guard shared tables.
#include <cstdint>
#include <type_traits>

#include "base/gexception.h"
#include "base/gobject.h"
#include "base/gstr.h"

class jhashBuckets {
public:
    explicit jhashBuckets(int32_t bucketCount);
    virtual ~jhashBuckets();
    jhashBuckets(const jhashBuckets&) = delete;
    jhashBuckets& operator=(const jhashBuckets&) = delete;

    int32_t bucketCount() const { return count; }

protected:
    int32_t count;
    jhashKeyedObject** heads;

    void swapBuckets(jhashBuckets& other);

    friend class jhashIterator;
};

// keyType is `const gstr&` for names and `int32_t` for numbers.
template <typename keyType>
class jhashImplementedTable : public jhashBuckets {
public:
    using storedKey = std::remove_cvref_t<keyType>;

    explicit jhashImplementedTable(int32_t bucketCount) : jhashBuckets(bucketCount) {}

    virtual uint32_t hash(keyType key) const = 0;
    virtual int isEqual(keyType a, keyType b) const = 0;

    // Null when absent; a table without buckets holds nothing.
    jhashKeyedObject* find(keyType key) const
    {
        if (count <= 0)
            return nullptr;
        for (jhashKeyedObject* e = heads[bucketOf(key)]; e; e = e->next)
            if (isEqual(keyOf(e), key))
                return e;
        return nullptr;
    }

    // 1 when entered at the end of its chain; 0 when an equal key is already present.
    int enter(jhashKeyedObject* e)
    {
        if (count <= 0)
            throw gtextException("no buckets in jhashImplementedTable::enter()");
        keyType k = keyOf(e);
        jhashKeyedObject** slot = &heads[bucketOf(k)];
        if (!*slot) {
            *slot = e;
            return 1;
        }
        for (jhashKeyedObject* q = *slot;; q = q->next) {
            if (isEqual(keyOf(q), k))
                return 0;
            if (!q->next) {
                q->next = e;
                return 1;
            }
        }
    }

    // Unlinks this very element (identity, not key equality) and clears its link.
    jhashKeyedObject* remove(jhashKeyedObject* e)
    {
        jhashKeyedObject** slot = count > 0 ? &heads[bucketOf(keyOf(e))] : nullptr;
        if (!slot || !*slot)
            throw gtextException("empty table in jhashImplementedTable::remove()");
        while (*slot != e) {
            if (!(*slot)->next)
                throw gtextException("not in the table in jhashImplementedTable::remove()");
            slot = &(*slot)->next;
        }
        *slot = e->next;
        e->next = nullptr;
        return e;
    }

    void deleteAllEntries()
    {
        for (int32_t b = 0; b < count; ++b) {
            jhashKeyedObject* e = heads[b];
            heads[b] = nullptr;
            while (e) {
                jhashKeyedObject* following = e->next;
                delete e;
                e = following;
            }
        }
    }

    int32_t countEntries() const
    {
        int32_t n = 0;
        for (int32_t b = 0; b < count; ++b)
            for (jhashKeyedObject* e = heads[b]; e; e = e->next)
                ++n;
        return n;
    }

    // Exchanges bucket counts and contents; each table keeps its own class.
    void swap(jhashImplementedTable& other) { swapBuckets(other); }

protected:
    static keyType keyOf(const jhashKeyedObject* e) { return *static_cast<const storedKey*>(e->getKey()); }
    uint32_t bucketOf(keyType key) const { return hash(key) % static_cast<uint32_t>(count); }
};

using jhashNameForm = jhashImplementedTable<const gstr&>;
using jhashNumberForm = jhashImplementedTable<int32_t>;

// Names compared exactly, byte for byte.
class jhashNameTable : public jhashNameForm {
public:
    explicit jhashNameTable(int32_t bucketCount) : jhashNameForm(bucketCount) {}
    uint32_t hash(const gstr& key) const override;
    int isEqual(const gstr& a, const gstr& b) const override;
};

// Names that ignore letter case: vocabularies and names that users type.
class jhashWordTable : public jhashNameForm {
public:
    explicit jhashWordTable(int32_t bucketCount) : jhashNameForm(bucketCount) {}
    uint32_t hash(const gstr& key) const override;
    int isEqual(const gstr& a, const gstr& b) const override;
};

class jhashNumberTable : public jhashNumberForm {
public:
    explicit jhashNumberTable(int32_t bucketCount) : jhashNumberForm(bucketCount) {}
    uint32_t hash(int32_t key) const override;
    int isEqual(int32_t a, int32_t b) const override;
};

uint32_t jhashNameHash(const char* bytes, int32_t length);
uint32_t jhashWordHash(const char* bytes, int32_t length);

// Walks any table bucket by bucket, each chain in entry order. Detaches itself at the end.
class jhashIterator {
public:
    jhashIterator() = default;
    explicit jhashIterator(const jhashBuckets* table) : table(table) {}
    explicit jhashIterator(const jhashBuckets& table) : table(&table) {}

    const jhashBuckets* attach(const jhashBuckets* t);
    const jhashBuckets* attach(const jhashBuckets& t) { return attach(&t); }

    // 1 and the next element, or 0 when the table is exhausted.
    int get(jhashKeyedObject*& out);
    // For tables whose elements are all of one class.
    template <typename elementType>
    int get(elementType*& out)
    {
        jhashKeyedObject* e = nullptr;
        int r = get(e);
        out = r ? static_cast<elementType*>(e) : nullptr;
        return r;
    }

private:
    const jhashBuckets* table = nullptr;
    int32_t bucket = -1;
    jhashKeyedObject* current = nullptr;
};
