#pragma once
// The byte stream of a connected socket: writes leave through the socket when the buffer
// fills or is flushed, reads wait for exactly the bytes asked for. It owns its socket and
// closes it when destroyed; other threads stop it with socket.shutdown().
//
// Reads are taken from a window that one receive fills with whatever the socket holds, up to
// its size: a record of many fields costs one system call, not one per field. A receive waits
// only while the window is empty, and returns with the first bytes that come, so a reader
// never waits longer than it would for the field it asked for; time-outs, a peer's end and
// failures reach it as they did. The bytes that follow a record stay in the window for the
// stream's next read, so everything that reads a connection reads it through this stream.
#include <memory>
#include <vector>

#include "base/gbyteStream.h"
#include "base/gsocketOutbox.h"
#include "platform/socket.h"

class fsocketStream : public gbyteStream {
public:
    fsocketStream() = default;
    ~fsocketStream() override;

    // Without an outbox the bytes leave through the socket as the buffer fills; with one, each
    // flushed message is posted whole (the outbox's patient producer posts a long one in pieces
    // of messagePiece bytes), and a message the outbox refuses is fsocketError::connectionLost
    // (the outbox shut the socket).
    void writeRaw(const void* bytes, int32_t n) override;
    void messageEnded() override;
    void readRaw(void* buffer, int32_t n) override;
    bool fillWindow() override;
    // Also true while the window holds bytes not yet read.
    bool inputWaiting() override { return windowNext != windowEnd || socket.hasInput(); }
    // Forgets what the window holds: the socket is about to be closed or connected again, and
    // nothing of the old connection may reach the reader of the next.
    void forgetInput() { windowNext = windowEnd = nullptr; }

    // From now on only the outbox's sender writes the socket. False when its sender could not
    // start.
    bool startOutbox(gsocketOutbox::bounds limits, gsocketOutbox::failureHandler onFailure);
    // Ends the outbox (what it still held is dropped) and its sender: writes go straight to the
    // socket again, for the next connection.
    void stopOutbox();
    // Refuses every message from now on and ends a send under way, without waiting for the
    // sender: writers that may still post are refused until stopOutbox() comes.
    void closeOutbox();
    gsocketOutbox* outbox() { return sender.get(); }

    fsocket socket;

    // Bytes received and not yet read.
    int32_t inputHeld() const { return static_cast<int32_t>(windowEnd - windowNext); }
    // The memory the message being written holds (its capacity).
    size_t messageHeld() const { return message.capacity(); }

    static constexpr size_t messagePiece = 32 * 1024;

private:
    void postMessage();

    // Enough for a station image to arrive in a few dozen receives; taken at the first read.
    static constexpr int32_t windowSize = 64 * 1024;

    std::unique_ptr<gsocketOutbox> sender;
    gsocketBuffer message;
    // Only the connection's reader touches it (and the base's window over it).
    gsocketBuffer window;
};

// The next connection of a listening socket as a stream the caller owns; none once the
// listener was shut down or holds no socket.
std::unique_ptr<fsocketStream> acceptStream(fsocket& listener);

// The computer link's port.
constexpr uint16_t linkPort = 8700;

// Reads "Settings\ListenAddress" (dotted; empty or missing: every address) and makes it the
// address that every socket binds to. Text that is no dotted address counts as missing. A
// setting that cannot be read (the store held, a full disk) gives the loopback address, which
// no other computer reaches, said once on the standard error stream and in the journal.
uint32_t applyListenAddressSetting();
// The same address, read without applying it.
uint32_t readListenAddressSetting();
