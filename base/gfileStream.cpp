/*
 * Moves a stream's bytes between memory and its file: writes go straight through, while reads
 * drain the window first and refill it as needed. A transfer that falls short in either direction
 * throws. The header check reads through the same window, so it has to be the first read, and
 * later fields continue right after the header.
 */
#include "base/gfileStream.h"

#include <cstring>

void gfileStream::writeRaw(const void* bytes, int32_t n)
{
    if (n <= 0)
        return;
    // A write the disk refused leaves the cache as unusable as a short file.
    if (!file.write(bytes, static_cast<uint32_t>(n)))
        throw fsocketError::endOfFile;
}

void gfileStream::readRaw(void* buffer, int32_t n)
{
    if (n <= 0)
        return;
    auto* to = static_cast<unsigned char*>(buffer);
    for (;;) {
        const int32_t k = takeFromWindow(to, n);
        to += k;
        n -= k;
        if (n == 0)
            return;
        // The window is drained here, so reading directly keeps the bytes in order: with 1000
        // buffered, a read of 300000 fetches the other 299000 straight into the caller's memory.
        if (static_cast<uint32_t>(n) >= windowSize) {
            if (file.read(to, static_cast<uint32_t>(n)) != static_cast<uint32_t>(n))
                throw fsocketError::endOfFile;
            return;
        }
        if (!fillWindow())
            throw fsocketError::endOfFile;
    }
}

bool gfileStream::fillWindow()
{
    // Refilling now would overwrite unread bytes that the file's position has already passed.
    if (windowNext != windowEnd)
        return true;
    if (!window)
        window.reset(new unsigned char[windowSize]);
    const uint32_t got = file.read(window.get(), windowSize);
    windowNext = window.get();
    windowEnd = window.get() + got;
    return got > 0;
}

void gfileStream::writeHeader(const uint8_t stamp[gfile::stampSize])
{
    int32_t v = ownVersion;
    uint8_t header[gfile::stampSize + 4];
    std::memcpy(header, stamp, gfile::stampSize);
    std::memcpy(header + gfile::stampSize, &v, 4);
    writeRaw(header, sizeof header);
}

int gfileStream::checkHeader(const uint8_t stamp[gfile::stampSize])
{
    uint8_t header[gfile::stampSize + 4];
    try {
        readRaw(header, sizeof header);
    } catch (fsocketError) {
        return 0;
    }
    if (std::memcmp(header, stamp, gfile::stampSize) != 0)
        return 0;
    int32_t v = 0;
    std::memcpy(&v, header + gfile::stampSize, 4);
    version = v;
    return 1;
}
