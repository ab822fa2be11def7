#include "base/gdigestStream.h"

gdigestStream::gdigestStream(gdigest& digest, gbyteStream* source) : gthroughStream(source), digest(digest) {}

void gdigestStream::writeRaw(const void* bytes, int32_t count)
{
    if (count > 0)
        digest.update(static_cast<const uint8_t*>(bytes), static_cast<uint32_t>(count));
}

// Only what arrived whole: a read that failed threw before.
void gdigestStream::passed(const unsigned char* bytes, int32_t count) { digest.update(bytes, static_cast<uint32_t>(count)); }
