#pragma once
// A stream that digests the bytes that pass through it: what is written goes to the digest
// alone, what is read comes from the source stream and is digested as it comes. Both ends of
// the link make the station image's digest with it, the server from what it would send and a
// viewer from what it received, so the two agree exactly when the bytes do.
#include <cstdint>

#include "base/gbyteStream.h"
#include "base/gdigest.h"

class gdigestStream : public gbyteStream {
public:
    // Takes the source's version; without a source a read is fsocketError::endOfFile.
    explicit gdigestStream(gdigest& digest, gbyteStream* source = nullptr);

    void writeRaw(const void* bytes, int32_t count) override;
    void readRaw(void* buffer, int32_t count) override;
    bool inputWaiting() override { return source && source->inputWaiting(); }

private:
    gdigest& digest;
    gbyteStream* source;
};
