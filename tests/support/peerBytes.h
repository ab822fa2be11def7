#pragma once
// What the other computer sends, as a stream to read from: the given bytes in order, then
// fsocketError::endOfFile. What is written to it is dropped, or kept when asked. The readers of
// the link's messages take it in their unit tests and their fuzz targets alike.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"

class peerBytes : public gbyteStream {
public:
    // Reads the caller's bytes, which must outlive the stream.
    peerBytes(const uint8_t* data, size_t size) : data(data), size(size) {}
    // Reads the bytes that the writer puts on a stream of that version.
    explicit peerBytes(const std::function<void(gbyteStream&)>& write, int32_t peerVersion = ownVersion)
    {
        gmemoryStream s;
        s.version = peerVersion;
        write(s);
        s.flush();
        owned.assign(s.bytes(), s.bytes() + s.size());
        data = owned.data();
        size = owned.size();
        version = peerVersion;
    }

    void writeRaw(const void* bytes, int32_t n) override
    {
        if (keepWritten && n > 0)
            written.insert(written.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n);
    }
    void readRaw(void* out, int32_t n) override
    {
        if (n <= 0)
            return;
        if (size - position < static_cast<size_t>(n))
            throw fsocketError::endOfFile;
        std::memcpy(out, data + position, static_cast<size_t>(n));
        position += static_cast<size_t>(n);
    }
    bool inputWaiting() override { return position < size; }
    // The bytes not read yet.
    size_t left() const { return size - position; }

    bool keepWritten = false;
    std::vector<uint8_t> written;

private:
    std::vector<uint8_t> owned;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};
