#include "script/sclFile.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/gfileName.h"
#include "script/sclError.h"
#include "script/sclTask.h"

namespace {

constexpr uint32_t copyBlock = 64 * 1024;

}

bool sclDiskFile::open(const gstr& name)
{
    path = name;
    return file.open(gfileName(name), mode, type == lfLines ? 1 : 0, 0) != 0;
}

void sclDiskFile::close() { file.close(); }

int32_t sclDiskFile::write(const gstr& text)
{
    if (mode == readOnly)
        return 9;
    if (text.length <= 0)
        return done;
    // A file read through its buffer is ahead of its logical position: the write goes where the
    // program's last read ended.
    if (mode == readWrite && type == crLines && !file.seek(file.getPosition()))
        return failed;
    int ok;
    if (type == lfLines && std::memchr(text.data, '\r', static_cast<size_t>(text.length))) {
        gstr copy(text);
        for (int32_t i = 0; i < copy.length; ++i)
            if (copy.data[i] == '\r')
                copy.data[i] = '\n';
        ok = file.write(copy.data, static_cast<uint32_t>(copy.length));
    } else {
        ok = file.write(text.data, static_cast<uint32_t>(text.length));
    }
    return ok ? done : failed;
}

int32_t sclDiskFile::read(sclTask& task, gstr& text, uint32_t length, uint32_t count)
{
    (void)task;
    (void)count;
    text = "";
    if (mode == writeOnly)
        return done;
    if (length > 0) {
        // A length far beyond the file asks for no memory it cannot fill.
        uint32_t size = file.getLength();
        uint32_t at = file.getPosition();
        uint32_t left = size > at ? size - at : 0;
        if (length > left)
            length = left;
        if (length == 0)
            return done;
        text.setLength(static_cast<int32_t>(length));
        uint32_t got = file.read(text.data, length);
        text.setLength(static_cast<int32_t>(got));
        return done;
    }
    gstr line = file.readUntil(lineEnd(), nullptr, 0, true, true);
    if (line.isNull())
        return done;
    if (type == lfLines)
        for (int32_t i = 0; i < line.length; ++i)
            if (line.data[i] == '\n')
                line.data[i] = '\r';
    text = static_cast<gstr&&>(line);
    return done;
}

int32_t sclDiskFile::getLength(uint32_t& length)
{
    length = file.getLength();
    return done;
}

int32_t sclDiskFile::getPosition(uint32_t& position)
{
    position = file.getPosition();
    return done;
}

int32_t sclDiskFile::setPosition(uint32_t position)
{
    if (file.seek(position))
        return done;
    file.seekToEnd();
    return failed;
}

int32_t sclDiskFile::limitLength(uint32_t limit)
{
    if (mode == readOnly)
        return 9;
    uint32_t size = file.getLength();
    if (size <= limit)
        return done;
    uint32_t from = size - limit / 2;
    // The kept part starts after the first line end at or after the offset, so that its
    // lines are whole; with none there the last part is kept as it is.
    if (!file.seek(from))
        return failed;
    char block[4096];
    uint32_t at = from;
    while (at < size) {
        uint32_t got = file.read(block, sizeof block);
        if (got == 0)
            break;
        if (const void* end = std::memchr(block, lineEnd(), got)) {
            uint32_t keep = at + static_cast<uint32_t>(static_cast<const char*>(end) - block) + 1;
            return keepFrom(keep) ? done : failed;
        }
        at += got;
    }
    return keepFrom(from) ? done : failed;
}

bool sclDiskFile::keepFrom(uint32_t offset)
{
    // A new file renamed over the old one: a fault half way leaves the old file whole.
    gstr temporary(path);
    temporary.append(".limit~");
    gfile copy;
    if (!copy.open(gfileName(temporary), gfile::modeWrite, 1, 0))
        return false;
    std::unique_ptr<char[]> block(new char[copyBlock]);
    bool ok = file.seek(offset) != 0;
    while (ok) {
        uint32_t got = file.read(block.get(), copyBlock);
        if (got == 0)
            break;
        ok = copy.write(block.get(), got) != 0;
    }
    // On the disk before the rename: a power cut then finds the old file or the whole new one.
    ok = ok && copy.flush() != 0;
    ok = copy.close() != 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        file.seekToEnd();
        return false;
    }
    // The open file is the old one: the program goes on with the new one, at its end.
    file.close();
    return file.open(gfileName(path), gfile::modeReadWrite, type == lfLines ? 1 : 0, 0) != 0;
}

bool sclSocketFile::connect(int32_t timeoutMs)
{
    try {
        socket.bind(0, false);
        socket.setReceiveTimeout(timeoutMs);
        return socket.connect(address, port, timeoutMs) == 1;
    } catch (fsocketError) {
        return false;
    }
}

void sclSocketFile::close() { socket.close(); }

int32_t sclSocketFile::write(const gstr& text)
{
    try {
        socket.send(text.data, text.length);
    } catch (fsocketError) {
    }
    return done;
}

int32_t sclSocketFile::read(sclTask& task, gstr& text, uint32_t length, uint32_t count)
{
    text = "";
    if (length == 0)
        return sclError::inputNeedsLengthForNetworkConnection;
    if (length > maxInputLength)
        return sclError::illegalValue;
    text.setLength(static_cast<int32_t>(length));
    uint32_t received = 0;
    while (received < length) {
        try {
            received += static_cast<uint32_t>(socket.receiveSome(text.data + received, static_cast<int32_t>(length - received)));
        } catch (fsocketError e) {
            if (e != fsocketError::timedOut)
                break;
        }
        if (task.wait(gtimeout(0)) == 0)
            break;
        if (count == 1)
            break;
        if (count > 1)
            --count;
    }
    text.setLength(static_cast<int32_t>(received));
    return done;
}

int32_t sclSocketFile::getLength(uint32_t& length)
{
    (void)length;
    return sclError::illegalCommandForNetworkConnection;
}

int32_t sclSocketFile::getPosition(uint32_t& position)
{
    (void)position;
    return sclError::illegalCommandForNetworkConnection;
}

int32_t sclSocketFile::setPosition(uint32_t position)
{
    (void)position;
    return sclError::illegalCommandForNetworkConnection;
}

int32_t sclSocketFile::limitLength(uint32_t limit)
{
    (void)limit;
    return sclError::illegalCommandForNetworkConnection;
}

gstr sclSocketFile::describe() const
{
    gstr text(addressText(address).c_str());
    text.appendCharacter(':');
    text.appendUnsigned(port);
    return text;
}
