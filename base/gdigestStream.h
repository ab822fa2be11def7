#pragma once
// A stream that digests the bytes that pass through it: what is written goes to the digest
// alone, what is read comes from the source stream and is digested as it comes. Both ends of
// the link make the station image's digest with it, the server from what it would send and a
// viewer from what it received, so the two agree exactly when the bytes do. A reader settles
// it (gthroughStream::settle) before it takes the digest: the bytes read from the source's
// window are digested then.
#include <cstdint>

#include "base/gdigest.h"
#include "base/gthroughStream.h"

class gdigestStream : public gthroughStream {
public:
    // Without a source a read is fsocketError::endOfFile.
    explicit gdigestStream(gdigest& digest, gbyteStream* source = nullptr);

    void writeRaw(const void* bytes, int32_t count) override;

protected:
    void passed(const unsigned char* bytes, int32_t count) override;

private:
    gdigest& digest;
};
