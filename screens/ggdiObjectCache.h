#pragma once
// The table behind the drawing-object caches: graphics objects made once per key, handed out
// by pointer for the rest of the program, and freed only when the cache ends. Screens are
// redrawn often and share their line and text styles, so nothing is made twice for one key.
//
// Keys are a few 32-bit words. The bucket is the XOR of the words and 0xAAAAAAAA, unsigned,
// modulo 11; a new entry goes to the head of its bucket. Styles are built on link threads as
// well as on the user-interface thread, so each cache has its own mutex.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

template <class Key, class Object>
class ggdiObjectCache {
public:
    static constexpr uint32_t bucketCount = 11;

    // The object of the key, made by make(key) on the first request. The pointer stays valid
    // as long as the cache.
    template <class Make>
    const Object* get(const Key& key, Make make)
    {
        std::lock_guard<std::mutex> hold(mutex);
        std::unique_ptr<entry>& head = buckets[bucketOf(key)];
        for (entry* e = head.get(); e; e = e->next.get())
            if (e->key == key)
                return &e->object;
        auto fresh = std::make_unique<entry>(entry{key, make(key), std::move(head)});
        head = std::move(fresh);
        ++count;
        return &head->object;
    }

    size_t size() const
    {
        std::lock_guard<std::mutex> hold(mutex);
        return count;
    }

    static uint32_t bucketOf(const Key& key)
    {
        uint32_t h = 0xAAAAAAAAu;
        for (uint32_t w : key.words())
            h ^= w;
        return h % bucketCount;
    }

    ~ggdiObjectCache()
    {
        // Chains are unlinked one entry at a time: a long chain would otherwise be freed by
        // recursion.
        for (auto& head : buckets)
            while (head)
                head = std::move(head->next);
    }

private:
    struct entry {
        Key key;
        Object object;
        std::unique_ptr<entry> next;
    };

    mutable std::mutex mutex;
    std::array<std::unique_ptr<entry>, bucketCount> buckets;
    size_t count = 0;
};
