#pragma once
// A stream read through another that sees every byte passing, once and in order: a station
// image counted against its bounds, or digested as it arrives. It borrows the source's window
// (gbyteStream::lendWindow) and reads it in place, so that a record of many small fields costs
// no call for each; what it has read goes to passed() before it borrows more, before it reads
// past the window, and when settled, and what it has not read goes back to the source, whose
// next reader gets it. A read of directBytes or more, or from a source without a window, goes
// to the source itself, announced to ahead() first.
//
// The destructor gives the unread bytes back without passing what was read: a subclass that
// must see every byte (a digest) settles before it is used or ends. passed() and ahead() may
// throw; the stream is settled then.
#include <cstdint>

#include "base/gbyteStream.h"

class gthroughStream : public gbyteStream {
public:
    static constexpr int32_t directBytes = 64 * 1024;

    // Takes the source's version; without a source a read is fsocketError::endOfFile.
    explicit gthroughStream(gbyteStream* source);
    ~gthroughStream() override;

    void readRaw(void* buffer, int32_t count) override;
    bool fillWindow() override;
    bool inputWaiting() override;
    // What was read goes to passed(), the rest back to the source.
    void settle();

protected:
    gbyteStream* const source;

    virtual void passed(const unsigned char* bytes, int32_t count) = 0;
    virtual void ahead(int32_t count) { (void)count; }

private:
    // Where the borrowed window began; null while nothing is borrowed.
    const unsigned char* lentStart = nullptr;

    void giveBack();
};
