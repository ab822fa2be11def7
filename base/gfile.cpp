/*
 * Gives sequential and positioned access to a platform file with 32-bit offsets, and derives a
 * digest that identifies the file. Most failures are noted in lastCause and answered with 0. A
 * file opened as non-binary reads ahead into a buffer, so the platform position can be beyond the
 * reader's; position, skip and unread correct for that, and seeks drop the buffer. Binary files go
 * straight to the platform.
 */
#include "base/gfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/gdigest.h"
#include "platform/messagebox.h"
#include "resources/stringIds.h"

namespace {
// The question's text for an open failure, "%1" standing for the full path.
int openFailureTextId(fileCause cause)
{
    // Causes without a text of their own share the default one.
    switch (cause) {
    case fileCause::fileNotFound: return 57730;
    case fileCause::badPath: return stringId::badFileName;
    case fileCause::tooManyOpenFiles: return 57732;
    case fileCause::accessDenied: return 57733;
    case fileCause::hardIO: return 57734;
    case fileCause::sharingViolation: return 57752;
    default: return 57729;
    }
}

gstr openFailureText(fileCause cause, const gstr& path)
{
    gstr pattern;
    pattern.loadString(openFailureTextId(cause));
    gstr text;
    text.setLength(0);
    // Only the pattern is scanned, so a "%1" inside the inserted path stays as it is. A lone "%"
    // at the end is copied, since the length is tested before the next character is read.
    for (int32_t i = 0; i < pattern.length; ++i) {
        if (pattern.data[i] == '%' && i + 1 < pattern.length && pattern.data[i + 1] == '1') {
            text.append(path);
            ++i;
        } else {
            text.appendCharacter(pattern.data[i]);
        }
    }
    return text;
}

int writeFailureTextId(fileCause cause)
{
    switch (cause) {
    case fileCause::diskFull: return 41161;
    case fileCause::accessDenied: return 41162;
    case fileCause::hardIO: return 41163;
    default: return 41164;
    }
}

void putLittleEndian(uint8_t* to, uint64_t value, int bytes)
{
    // Bytes of the value above the requested number are dropped.
    for (int i = 0; i < bytes; ++i)
        to[i] = static_cast<uint8_t>(value >> (8 * i));
}
}

gstr writeFailureText(fileCause cause) { return gstr::loaded(writeFailureTextId(cause)); }

// Blank, or one of the control characters 9 to 13 (tab to carriage return). The first argument
// plays no part.
int isBlankChar(char, char c) { return c == ' ' || (c >= 9 && c <= 13); }

gfile::gfile() = default;

gfile::~gfile() { close(); }

// Returns 0 so that a caller can record the cause and give its failure answer in one statement.
int gfile::fail()
{
    lastCause = file.cause();
    return 0;
}

int gfile::fail(fileCause cause)
{
    lastCause = cause;
    return 0;
}

// Keeps the first error number until the next successful open. EIO stands in when the platform
// gives no number, so readError is nonzero after any failed read; the short count read returns
// could also mean the end of the file.
void gfile::readFailed()
{
    fail();
    if (readError == 0)
        readError = file.systemError() != 0 ? file.systemError() : EIO;
}

int gfile::open(const gfileName& name, int mode, int binary, int showErrors, uint32_t permissions)
{
    if (file.isOpen())
        return fail(fileCause::generic);
    // Checked before the cast below, so no value outside the known modes reaches the platform.
    if (mode < modeRead || mode > modeCreateNew)
        return fail(fileCause::generic);
    // A NUL byte would cut the name short and open another file than the one named.
    if (name.path.isNull() || name.path.isEmpty() || std::memchr(name.path.data, 0, name.path.length))
        return fail(fileCause::badPath);
    fileOpenMode openMode = static_cast<fileOpenMode>(mode);
    // Repeats as long as the user answers retry. Without showErrors the first failure is final.
    while (!file.open(name.path.c_str(), openMode, permissions)) {
        lastCause = file.cause();
        if (!showErrors)
            return 0;
        gstr fullPath(platformFile::absolutePath(name.path.c_str()).c_str());
        gstr text = openFailureText(lastCause, fullPath);
        if (showMessage(text.c_str(), messageStyle::retryCancel | messageStyle::iconExclamation) != messageAnswer::retry)
            return 0;
    }
    lastCause = fileCause::none;
    readError = 0;
    // Read-write mode starts at the end of the file. If that fails, the file is closed again, so a
    // 0 from open never leaves a file open that this call opened.
    if (mode == modeReadWrite && !file.seek(0, fileOrigin::end)) {
        lastCause = file.cause();
        file.close();
        return 0;
    }
    if (!binary)
        buffer = std::make_unique<readBuffer>();
    return 1;
}

// Bytes read ahead are discarded. Closing a file that is not open counts as success, so the
// destructor can call this in any state.
int gfile::close()
{
    buffer.reset();
    if (!file.isOpen())
        return 1;
    return file.close() ? 1 : fail();
}

// Cuts a request so that it ends at readLimit: with a limit of 100 and the platform file at 90, a
// request for 64 becomes 10. UINT64_MAX means no limit, and an unreadable position leaves the
// request uncut.
uint32_t gfile::withinReadLimit(uint32_t count)
{
    uint64_t offset = 0;
    if (readLimit == UINT64_MAX || !file.getPosition(offset))
        return count;
    return offset >= readLimit ? 0 : static_cast<uint32_t>(std::min<uint64_t>(count, readLimit - offset));
}

uint32_t gfile::read(void* destination, uint32_t count)
{
    char* to = static_cast<char*>(destination);
    uint32_t got = 0;
    if (!buffer) {
        if (!file.read(to, withinReadLimit(count), got))
            readFailed();
        return got;
    }
    readBuffer& b = *buffer;
    // Added in 64 bits, because a count near 2^32 would wrap and seem to fit in the buffer.
    if (b.readPosition + static_cast<uint64_t>(count) <= b.end) {
        if (count)
            std::memcpy(to, b.data.get() + b.readPosition, count);
        b.readPosition += count;
        // A used-up buffer is emptied at once: the platform position then equals the reader's,
        // which unread and getPosition rely on when end is 0.
        if (b.readPosition == b.end)
            b.empty();
        return count;
    }
    // Takes what is left first: for a request of 30 with 10 bytes buffered, 10 come from here and
    // 20 from the file.
    uint32_t copied = b.end - b.readPosition;
    if (copied)
        std::memcpy(to, b.data.get() + b.readPosition, copied);
    b.empty();
    uint32_t rest = count - copied;
    // A remainder at least as large as the buffer is read directly into the destination, which
    // saves a copy.
    if (rest >= bufferSize) {
        if (!file.read(to + copied, withinReadLimit(rest), got))
            readFailed();
        return copied + got;
    }
    // Allocated at the first refill, so a file opened but never read in small pieces costs no
    // buffer memory.
    if (!b.data)
        b.data = std::make_unique<char[]>(bufferSize);
    // Must be taken before the refill moves the file on; it is the file offset of the buffer's
    // first byte.
    uint64_t offset = 0;
    if (!file.getPosition(offset)) {
        fail();
        return copied;
    }
    b.startOffset = offset;
    // What a failing refill delivered before the fault is kept and handed out.
    uint32_t filled = 0;
    if (!file.read(b.data.get(), withinReadLimit(bufferSize), filled))
        readFailed();
    b.end = filled;
    // The refill may deliver less than was asked, at the end of the file or at the read limit.
    uint32_t taken = std::min(rest, filled);
    if (taken)
        std::memcpy(to + copied, b.data.get(), taken);
    b.readPosition = taken;
    if (b.readPosition == b.end)
        b.empty();
    return copied + taken;
}

// Steps back one byte, within the buffer if possible, so the next read delivers that byte again.
int gfile::unread()
{
    if (!buffer)
        return file.seek(-1, fileOrigin::current) ? 1 : fail();
    readBuffer& b = *buffer;
    if (b.readPosition > 0) {
        --b.readPosition;
        return 1;
    }
    if (b.end != 0) {
        // At the first byte of the buffered data: step back in the file itself. Before the first
        // byte of the file there is nothing to step back to.
        if (b.startOffset == 0)
            return fail(fileCause::badSeek);
        // The platform file stands after the buffered data, so the target is absolute: a buffer
        // that starts at 4096 leads to 4095.
        uint64_t target = b.startOffset - 1;
        b.empty();
        return file.seek(static_cast<int64_t>(target), fileOrigin::begin) ? 1 : fail();
    }
    return file.seek(-1, fileOrigin::current) ? 1 : fail();
}

int gfile::write(const void* bytes, uint32_t count) { return file.write(bytes, count) ? 1 : fail(); }

uint32_t gfile::getPosition()
{
    uint64_t position = 0;
    // With data buffered, the platform position is already past it. A buffer from offset 1000 with
    // 5 bytes taken gives 1005.
    if (buffer && buffer->end != 0) {
        position = buffer->startOffset + buffer->readPosition;
    } else if (!file.getPosition(position)) {
        fail();
        return 0;
    }
    // 0 is also the position of the file's start, so only lastCause tells why a failed call
    // returned it.
    if (position > UINT32_MAX)
        return fail(fileCause::badSeek);
    return static_cast<uint32_t>(position);
}

uint32_t gfile::getLength()
{
    uint64_t length = 0;
    if (!file.getLength(length)) {
        fail();
        return 0;
    }
    // A length that 32 bits cannot carry is reported as a failure, not cut short.
    if (length > UINT32_MAX)
        return fail(fileCause::badSeek);
    return static_cast<uint32_t>(length);
}

int gfile::seek(uint32_t offset)
{
    // The buffered bytes belong to the old position and would otherwise be handed out after the
    // seek.
    if (buffer)
        buffer->empty();
    return file.seek(offset, fileOrigin::begin) ? 1 : fail();
}

int gfile::seekToEnd()
{
    if (buffer)
        buffer->empty();
    return file.seek(0, fileOrigin::end) ? 1 : fail();
}

int gfile::skip(uint32_t count)
{
    uint32_t unreadBytes = 0;
    if (buffer) {
        unreadBytes = buffer->end - buffer->readPosition;
        if (unreadBytes > count) {
            buffer->readPosition += count;
            return 1;
        }
        buffer->empty();
    }
    // The file is already ahead by the unread bytes, so they are subtracted: skipping 30 with 10
    // unread moves it 20 further.
    return file.seek(static_cast<int64_t>(count) - unreadBytes, fileOrigin::current) ? 1 : fail();
}

int gfile::setLength(uint32_t length)
{
    // The buffer is dropped only once the length has changed; a failure here leaves the reading
    // position untouched. On success the position moves to the new end.
    if (!file.setLength(length))
        return fail();
    if (buffer)
        buffer->empty();
    return file.seek(0, fileOrigin::end) ? 1 : fail();
}

int gfile::flush() { return file.flush() ? 1 : fail(); }

gfileName gfile::getNames() const
{
    gfileName names;
    if (file.isOpen()) {
        names.name = file.fileName().c_str();
        names.path = file.fullPath().c_str();
    }
    return names;
}

gstr gfile::getPath() const
{
    if (!file.isOpen())
        return gstr();
    return gstr(file.fullPath().c_str());
}

int gfile::getStampRecord(uint8_t record[stampRecordSize])
{
    // Layout: creation time in bytes 0-7, write time in 8-15, the low 32 bits of the length in
    // 16-19, then up to 260 bytes of path. Clearing first gives the unused tail a fixed content,
    // so equal files yield equal digests.
    std::memset(record, 0, stampRecordSize);
    gfileTime created = 0, written = 0;
    uint64_t length = 0;
    if (!file.getTimes(created, written) || !file.getLength(length))
        return fail();
    putLittleEndian(record, static_cast<uint64_t>(created), 8);
    putLittleEndian(record + 8, static_cast<uint64_t>(written), 8);
    putLittleEndian(record + 16, length, 4);
    const std::string& path = file.fullPath();
    std::memcpy(record + 20, path.data(), std::min<size_t>(path.size(), 260));
    return 1;
}

// Writes the 20-byte SHA-1 of the record. When the record cannot be made, out stays untouched and
// lastCause is already set.
int gfile::computeStamp(uint8_t out[stampSize])
{
    uint8_t record[stampRecordSize];
    if (!getStampRecord(record))
        return 0;
    gsha1Digest sha1;
    sha1.digest(out, record, stampRecordSize);
    return 1;
}
