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
    if (file.read(buffer, static_cast<uint32_t>(n)) != static_cast<uint32_t>(n))
        throw fsocketError::endOfFile;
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
    uint8_t found[gfile::stampSize];
    if (file.read(found, gfile::stampSize) != gfile::stampSize || std::memcmp(found, stamp, gfile::stampSize) != 0)
        return 0;
    int32_t v = 0;
    if (file.read(&v, 4) != 4)
        return 0;
    version = v;
    return 1;
}
