#include "base/gdigestStream.h"

gdigestStream::gdigestStream(gdigest& digest, gbyteStream* source) : digest(digest), source(source)
{
    if (source)
        version = source->version;
}

void gdigestStream::writeRaw(const void* bytes, int32_t count)
{
    if (count > 0)
        digest.update(static_cast<const uint8_t*>(bytes), static_cast<uint32_t>(count));
}

void gdigestStream::readRaw(void* buffer, int32_t count)
{
    if (!source)
        throw fsocketError::endOfFile;
    source->readRaw(buffer, count);
    // Only what arrived whole: a read that failed threw before.
    if (count > 0)
        digest.update(static_cast<const uint8_t*>(buffer), static_cast<uint32_t>(count));
}
