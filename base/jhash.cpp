/*
 * Holds the bucket storage of the chained tables, the hash and equality rules of their key kinds,
 * and the walk over their chains. The header's template picks a bucket or index slot by hash() and
 * settles collisions by isEqual(), so keys that isEqual() accepts must hash alike. The iterator
 * follows heads and next links directly, never the index.
 */
#include "base/jhash.h"

#include <cstring>
#include <utility>

namespace {
inline uint32_t rotateLeft5(uint32_t h) { return (h << 5) | (h >> 27); }
// Folds ASCII letters only; accented letters keep their case.
inline unsigned char toUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
}

jhashBuckets::jhashBuckets(int32_t bucketCount) : count(bucketCount), heads(nullptr), tails(nullptr)
{
    if (bucketCount < 0)
        throw gtextException("negative bucket count in jhashBuckets::jhashBuckets()");
    if (bucketCount > 0) {
        heads = new jhashKeyedObject*[static_cast<size_t>(bucketCount)]();
        tails = new jhashKeyedObject*[static_cast<size_t>(bucketCount)]();
    }
}

jhashBuckets::~jhashBuckets()
{
    delete[] heads;
    delete[] tails;
}

void jhashBuckets::swapBuckets(jhashBuckets& other)
{
    std::swap(count, other.count);
    std::swap(heads, other.heads);
    std::swap(tails, other.tails);
    std::swap(entries, other.entries);
    std::swap(indexed, other.indexed);
    index.swap(other.index);
}

// Bytes are widened as signed values: a byte of 0x80 or more flips the upper bits too.
uint32_t jhashNameHash(const char* bytes, int32_t length)
{
    uint32_t h = 0x0AAAAAAAu;
    // From the start value, "A" (0x41) gives 0x55555541 ^ 0x41 = 0x55555500, while byte 0xE9
    // widens to 0xFFFFFFE9 and gives 0xAAAAAAA8.
    for (int32_t i = 0; i < length; ++i)
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(bytes[i]))) ^ rotateLeft5(h);
    return h;
}

// The mask folds lower-case letters onto upper-case ones (and the top bit away).
uint32_t jhashWordHash(const char* bytes, int32_t length)
{
    uint32_t h = 0xAAAAAAAAu;
    // 'a' (0x61) and 'A' (0x41) both contribute 0x41. '{' and '[' also meet, at 0x5B, but
    // isEqual() keeps them apart.
    for (int32_t i = 0; i < length; ++i)
        h = (static_cast<unsigned char>(bytes[i]) & 0x5Fu) ^ rotateLeft5(h);
    return h;
}

uint32_t jhashNameTable::hash(const gstr& key) const { return jhashNameHash(key.data, key.length); }

int jhashNameTable::isEqual(const gstr& a, const gstr& b) const
{
    if (a.length != b.length)
        return 0;
    return a.length == 0 || std::memcmp(a.data, b.data, static_cast<size_t>(a.length)) == 0;
}

uint32_t jhashWordTable::hash(const gstr& key) const { return jhashWordHash(key.data, key.length); }

int jhashWordTable::isEqual(const gstr& a, const gstr& b) const
{
    if (a.length != b.length)
        return 0;
    for (int32_t i = 0; i < a.length; ++i)
        if (toUpper(a.at(i)) != toUpper(b.at(i)))
            return 0;
    return 1;
}

// The XOR is one-to-one, so different numbers never share a full hash, only a bucket.
uint32_t jhashNumberTable::hash(int32_t key) const { return static_cast<uint32_t>(key) ^ 0xAAAAAAAAu; }

int jhashNumberTable::isEqual(int32_t a, int32_t b) const { return a == b; }

const jhashBuckets* jhashIterator::attach(const jhashBuckets* t)
{
    table = t;
    bucket = -1;
    current = nullptr;
    return t;
}

int jhashIterator::get(jhashKeyedObject*& out)
{
    if (!table)
        throw gtextException("unitialized iterator in jhashIterator::get()");
    // Reads the link of the element returned last, so that element must still exist; if remove()
    // has cleared its link, the rest of its chain is skipped.
    if (current && current->next) {
        current = current->next;
        out = current;
        return 1;
    }
    do {
        if (++bucket >= table->count) {
            // Another get() after this 0 throws until attach() is called.
            attach(nullptr);
            return 0;
        }
    } while (!table->heads[bucket]);
    current = table->heads[bucket];
    out = current;
    return 1;
}
