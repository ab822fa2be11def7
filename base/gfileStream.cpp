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
    auto left = static_cast<uint32_t>(n);
    for (;;) {
        const uint32_t k = left < windowEnd - windowStart ? left : windowEnd - windowStart;
        if (k > 0) {
            std::memcpy(to, window.get() + windowStart, k);
            windowStart += k;
            to += k;
            left -= k;
        }
        if (left == 0)
            return;
        windowStart = windowEnd = 0;
        if (left >= windowSize) {
            if (file.read(to, left) != left)
                throw fsocketError::endOfFile;
            return;
        }
        if (!window)
            window = std::make_unique<unsigned char[]>(windowSize);
        windowEnd = file.read(window.get(), windowSize);
        if (windowEnd == 0)
            throw fsocketError::endOfFile;
    }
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
