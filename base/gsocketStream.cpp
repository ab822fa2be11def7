#include "base/gsocketStream.h"

#include <cerrno>
#include <cstring>

#include "base/gregistryKey.h"
#include "base/gstrBytes.h"
#include "platform/errortext.h"
#include "platform/registry.h"
#include "platform/memory.h"

namespace {
// A message kept whole before its post holds at most this much once posted: the buffer then
// serves the next messages without growing.
constexpr size_t keptMessageBytes = size_t{64} << 10;

constexpr int textListenAddressUnread = 60676;
// Where the console listens while its ListenAddress cannot be read.
constexpr char loopbackListenAddress[] = "127.0.0.1";
}

fsocketStream::~fsocketStream()
{
    // A connection that carried megabytes (a viewer's opening) freed them as they were sent,
    // in buffers that its threads' arenas kept: at its end, with its own, they go back.
    const bool carriedMuch = sender && sender->postedBytes() >= gsocketOutbox::heapReturnBytes;
    stopOutbox();
    socket.close();
    gsocketBuffer().swap(window);
    gsocketBuffer().swap(message);
    if (carriedMuch)
        returnFreeHeapMemory();
}

void fsocketStream::writeRaw(const void* bytes, int32_t n)
{
    if (!sender) {
        socket.send(bytes, n);
        return;
    }
    const auto* from = static_cast<const unsigned char*>(bytes);
    message.insert(message.end(), from, from + n);
    // The connection's only producer (the opening) posts a long message in pieces as it is
    // written: nothing can come between them, and the image never lies whole in memory.
    if (message.size() >= messagePiece && sender->isPatientThread())
        postMessage();
}

void fsocketStream::readRaw(void* buffer, int32_t n)
{
    if (n < 1) {
        socket.receive(buffer, n);
        return;
    }
    auto* to = static_cast<unsigned char*>(buffer);
    for (;;) {
        const int32_t k = takeFromWindow(to, n);
        to += k;
        n -= k;
        if (n == 0)
            return;
        // A read as large as the window goes straight to the caller's memory.
        if (n >= windowSize) {
            socket.receive(to, n);
            return;
        }
        fillWindow();
    }
}

bool fsocketStream::fillWindow()
{
    if (windowNext != windowEnd)
        return true;
    if (window.empty())
        window.resize(windowSize);
    windowNext = windowEnd = window.data();
    windowEnd += socket.receiveSome(window.data(), windowSize);
    return windowNext != windowEnd;
}

void fsocketStream::messageEnded()
{
    if (!sender || message.empty())
        return;
    postMessage();
}

void fsocketStream::postMessage()
{
    const bool taken = sender->post(message.data(), message.size());
    message.clear();
    if (message.capacity() > keptMessageBytes)
        gsocketBuffer().swap(message);
    if (!taken)
        throw fsocketError::connectionLost;
}

bool fsocketStream::startOutbox(gsocketOutbox::bounds limits, gsocketOutbox::failureHandler onFailure)
{
    stopOutbox();
    sender = std::make_unique<gsocketOutbox>(socket, limits, std::move(onFailure));
    if (sender->start())
        return true;
    sender.reset();
    return false;
}

void fsocketStream::closeOutbox()
{
    if (sender)
        sender->close();
}

void fsocketStream::stopOutbox()
{
    // Whatever a writer left unflushed belonged to that connection.
    message.clear();
    sender.reset();
}

std::unique_ptr<fsocketStream> acceptStream(fsocket& listener)
{
    auto stream = std::make_unique<fsocketStream>();
    if (!listener.accept(stream->socket))
        return nullptr;
    return stream;
}

uint32_t readListenAddressSetting()
{
    const gregistryKey key(gstr("Settings"));
    const gstr name("ListenAddress");
    registryValue value;
    const int rc = registryQueryValue(key.getRoot(), bytesOf(key.getPath()), bytesOf(name), value);
    if (rc != 0 && rc != ENOENT) {
        // Every address would open the console wider than any address it could have been given;
        // the loopback address opens it to this computer alone.
        uint32_t loopback = 0;
        parseAddress(loopbackListenAddress, loopback);
        gstr line;
        line.appendFormat(gstr::loaded(textListenAddressUnread), settingDisplayName(key, name),
                          gstr(systemErrorTextCp1252(rc).c_str()), gstr(loopbackListenAddress));
        journalSettingRefusal(settingDisplayName(key, name), gstr("unread"), line);
        return loopback;
    }
    std::string text;
    uint32_t address = 0;
    if (rc == 0 && value.asString(text) && !text.empty() && !parseAddress(text, address))
        address = 0;
    return address;
}

uint32_t applyListenAddressSetting()
{
    uint32_t address = readListenAddressSetting();
    fsocket::setLocalAddress(address);
    return address;
}
