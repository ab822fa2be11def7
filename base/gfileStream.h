#pragma once
// The byte stream of an open file: the station cache. Reads that find fewer bytes than asked
// throw fsocketError::endOfFile. The file begins with the header of the station it was made
// from: its 20-byte stamp, then the version of the writer (601) in the machine's order.
//
// Reads are taken from a window that one read of the file fills, 256 KB at a time, so a
// file read field by field costs a few system calls; open the file without gfile's own
// read-ahead (binary), which would add a seek to each. A stream reads or writes its file,
// not both.
#include <memory>

#include "base/gbyteStream.h"
#include "base/gfile.h"

class gfileStream : public gbyteStream {
public:
    void writeRaw(const void* bytes, int32_t n) override;
    void readRaw(void* buffer, int32_t n) override;
    bool fillWindow() override;

    // Written straight to the file, before anything buffered.
    void writeHeader(const uint8_t stamp[gfile::stampSize]);
    // 1 when the file begins with the stamp and a whole version, which becomes the stream's
    // version; 0 otherwise, the version left as it was.
    int checkHeader(const uint8_t stamp[gfile::stampSize]);

    gfile file;

private:
    // Under a megabyte: what a stream takes for itself stays within what a peer may make it take.
    static constexpr uint32_t windowSize = 1u << 18;

    std::unique_ptr<unsigned char[]> window;
};
