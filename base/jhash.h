#pragma once
// Chained hash tables with a bucket count fixed at construction, over elements that carry
// their own key and link (base/gobject.h). The tables own only their bucket array and index;
// elements are deleted only on request (deleteAllEntries). No lock: owners guard shared tables.
//
// The bucket count fixes the walking order (bucket by bucket, each chain in entry order), which
// callers show and send, so it never changes. A table whose chains grow long (more than
// indexAbove elements per bucket on average) also files its elements in a jhashIndex under
// their full hash: find and enter then cost the same at 100,000 elements as at 100. Each
// bucket keeps its chain's last element, so an entry appends without walking.
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "base/gexception.h"
#include "base/gobject.h"
#include "base/gstr.h"
#include "base/jhashIndex.h"

class jhashBuckets {
public:
    explicit jhashBuckets(int32_t bucketCount);
    virtual ~jhashBuckets();
    jhashBuckets(const jhashBuckets&) = delete;
    jhashBuckets& operator=(const jhashBuckets&) = delete;

    int32_t bucketCount() const { return count; }
    int32_t countEntries() const { return entries; }
    // Whether look-ups go through the index rather than the chains.
    bool isIndexed() const { return indexed; }

    // Elements per bucket, on average, beyond which a table is indexed.
    static constexpr int32_t indexAbove = 2;

protected:
    int32_t count;
    jhashKeyedObject** heads;
    jhashKeyedObject** tails;
    int32_t entries = 0;
    bool indexed = false;
    jhashIndex index;

    void swapBuckets(jhashBuckets& other);
    bool wantsIndex() const { return !indexed && entries > indexAbove * count; }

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
    jhashKeyedObject* find(keyType key) const { return count > 0 ? findHashed(key, hash(key)) : nullptr; }

    // For look-ups of many keys known ahead (hash(key) of each): what the look-up of a hash
    // reads first is fetched toward the cache, the index's slot, then the element it holds,
    // so that the look-ups that follow a few later find them there (jhashIndex).
    void prefetchSlot(uint32_t h) const { index.prefetchSlot(h); }
    void prefetchElement(uint32_t h) const { index.prefetchElement(h); }
    // The element that a look-up of the hash will most likely find (null: none, or the table
    // is not indexed), for fetching more of it ahead.
    const jhashKeyedObject* likelyElement(uint32_t h) const { return index.firstUnder(h); }

    // 1 when entered at the end of its chain; 0 when an equal key is already present.
    int enter(jhashKeyedObject* e) { return enterHashed(e, count > 0 ? hash(keyOf(e)) : 0); }
    // The same, the key's hash (hash(key of e)) given.
    int enterHashed(jhashKeyedObject* e, uint32_t h)
    {
        if (count <= 0)
            throw gtextException("no buckets in jhashImplementedTable::enter()");
        if (findHashed(keyOf(e), h))
            return 0;
        enterAbsent(e, h);
        return 1;
    }

    // Unlinks this very element (identity, not key equality) and clears its link.
    jhashKeyedObject* remove(jhashKeyedObject* e)
    {
        const uint32_t h = count > 0 ? hash(keyOf(e)) : 0;
        const uint32_t b = count > 0 ? h % static_cast<uint32_t>(count) : 0;
        if (count <= 0 || !heads[b])
            throw gtextException("empty table in jhashImplementedTable::remove()");
        jhashKeyedObject* before = nullptr;
        for (jhashKeyedObject* q = heads[b]; q != e; q = q->next) {
            if (!q->next)
                throw gtextException("not in the table in jhashImplementedTable::remove()");
            before = q;
        }
        (before ? before->next : heads[b]) = e->next;
        if (tails[b] == e)
            tails[b] = before;
        e->next = nullptr;
        --entries;
        // A key changed while in the table files the element elsewhere: the index is then made
        // anew rather than left pointing at an element that may be deleted.
        if (indexed && !index.erase(h, e))
            rebuildIndex();
        return e;
    }

    // Each chain is taken out of the table before its elements are deleted, so a destructor
    // that looks in the table sees only elements that still live.
    void deleteAllEntries()
    {
        index.clear();
        indexed = false;
        for (int32_t b = 0; b < count; ++b) {
            jhashKeyedObject* e = heads[b];
            heads[b] = tails[b] = nullptr;
            for (jhashKeyedObject* q = e; q; q = q->next)
                --entries;
            while (e) {
                jhashKeyedObject* following = e->next;
                delete e;
                e = following;
            }
        }
    }

    // A table about to take that many elements: when they will make it an indexed one, the
    // index is made now at its final size rather than rehashed as it fills.
    void reserve(int32_t elements)
    {
        if (elements <= indexAbove * count)
            return;
        index.reserve(elements);
        if (!indexed) {
            for (int32_t b = 0; b < count; ++b)
                for (jhashKeyedObject* e = heads[b]; e; e = e->next)
                    index.insert(hash(keyOf(e)), e);
            indexed = true;
        }
    }

    // Exchanges bucket counts and contents; each table keeps its own class. Tables of two
    // classes hash differently: then each files the elements it took anew.
    void swap(jhashImplementedTable& other)
    {
        swapBuckets(other);
        if (typeid(*this) != typeid(other)) {
            rebuildIndex();
            other.rebuildIndex();
        }
    }

protected:
    // Enters an element whose key the caller has just looked for, under that key's hash, at the
    // end of its chain: a miss costs one probe instead of two.
    void enterAbsent(jhashKeyedObject* e, uint32_t h)
    {
        const uint32_t b = h % static_cast<uint32_t>(count);
        if (tails[b])
            tails[b]->next = e;
        else
            heads[b] = e;
        tails[b] = e;
        ++entries;
        if (indexed)
            index.insert(h, e);
        else if (wantsIndex())
            rebuildIndex();
    }

    static keyType keyOf(const jhashKeyedObject* e) { return *static_cast<const storedKey*>(e->getKey()); }
    uint32_t bucketOf(keyType key) const { return hash(key) % static_cast<uint32_t>(count); }

    jhashKeyedObject* findHashed(keyType key, uint32_t h) const
    {
        if (indexed)
            return index.find(h, [&](const jhashKeyedObject* e) { return isEqual(keyOf(e), key) != 0; });
        for (jhashKeyedObject* e = heads[h % static_cast<uint32_t>(count)]; e; e = e->next)
            if (isEqual(keyOf(e), key))
                return e;
        return nullptr;
    }

    // Files every element under this table's hash, or drops the index of a short table.
    void rebuildIndex()
    {
        index.clear();
        indexed = false;
        if (!wantsIndex())
            return;
        for (int32_t b = 0; b < count; ++b)
            for (jhashKeyedObject* e = heads[b]; e; e = e->next)
                index.insert(hash(keyOf(e)), e);
        indexed = true;
    }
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
