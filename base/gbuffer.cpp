/*
 * Keeps the content contiguous from the start of the block; making room moves the kept bytes
 * instead of wrapping around.
 */
#include "base/gbuffer.h"

#include <cstring>
#include <utility>

gbuffer::gbuffer(int32_t capacity)
    : block(std::make_unique<char[]>(static_cast<size_t>(capacity > 0 ? capacity : 0))), size(capacity > 0 ? capacity : 0)
{}

void gbuffer::append(const char* bytes, int32_t count)
{
    if (count <= 0 || size == 0)
        return;
    if (count >= size) {
        std::memcpy(block.get(), bytes + (count - size), static_cast<size_t>(size));
        used = size;
        return;
    }
    // Only the newest bytes that leave room for the new ones stay.
    if (used > size - count) {
        // With size 8, used 6 and count 4, keep is 4: bytes 2 to 5 move to the front.
        int32_t keep = size - count;
        std::memmove(block.get(), block.get() + (used - keep), static_cast<size_t>(keep));
        used = keep;
    }
    std::memcpy(block.get() + used, bytes, static_cast<size_t>(count));
    used += count;
}

void gbuffer::assignTail(const char* bytes, int32_t count)
{
    used = 0;
    append(bytes, count);
}

void gbuffer::takeFrom(gbuffer& other)
{
    if (&other == this)
        return;
    // The replacement is allocated before either buffer changes, so a failed allocation leaves
    // both as they were.
    block = std::exchange(other.block, std::make_unique<char[]>(static_cast<size_t>(other.size)));
    size = other.size;
    used = std::exchange(other.used, 0);
}
