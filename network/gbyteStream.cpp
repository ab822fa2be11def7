/*
 * Turns numbers into a byte stream and back: integers go most significant byte first, doubles as a
 * fixed record of 23 characters. What is written collects in one buffer and reaches writeRaw when
 * the buffer fills or flush() is called, so a writer must flush before it waits for an answer or
 * drops the stream: destruction does not flush. Reads bypass that buffer and go straight to
 * readRaw. gmemoryStream supplies both raw calls over a byte vector with a read position of its
 * own.
 */
#include "network/gbyteStream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/cnumber.h"

namespace {
// The literal's 22 characters and its NUL make up the 23 bytes of a double's record; readDouble
// compares the NUL too, so the padding must stay as it is.
const char positiveInfinityText[23] = "positive infinity     ";
const char negativeInfinityText[23] = "negative infinity     ";
}

gbyteStream::gbyteStream() : buffer(new unsigned char[bufferSize]) {}

gbyteStream::~gbyteStream() { delete[] buffer; }

void gbyteStream::writeBytes(const void* bytes, int32_t n)
{
    auto src = static_cast<const unsigned char*>(bytes);
    while (n > 0) {
        int32_t room = bufferSize - count;
        int32_t take = n < room ? n : room;
        std::memcpy(buffer + count, src, static_cast<size_t>(take));
        count += take;
        src += take;
        n -= take;
        if (count == bufferSize) {
            // Reset before the call, so that a writeRaw that throws does not leave a full buffer
            // behind; the block it was given is not sent again.
            count = 0;
            writeRaw(buffer, bufferSize);
        }
    }
}

void gbyteStream::flush()
{
    if (count > 0) {
        int32_t n = count;
        count = 0;
        writeRaw(buffer, n);
    }
}

uint8_t gbyteStream::readByte()
{
    uint8_t b = 0;
    readRaw(&b, 1);
    return b;
}

void gbyteStream::writeUInt32(uint32_t value)
{
    unsigned char b[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                          static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    writeBytes(b, 4);
}

void gbyteStream::writeInt32(int32_t value) { writeUInt32(static_cast<uint32_t>(value)); }

uint32_t gbyteStream::readUInt32()
{
    unsigned char b[4];
    readRaw(b, 4);
    // Each byte is widened first: shifted as an int, a byte of 0x80 or more would reach the sign
    // bit.
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

int32_t gbyteStream::readInt32() { return static_cast<int32_t>(readUInt32()); }

void gbyteStream::writeDouble(double value)
{
    // Peers before 600 know no infinity text.
    if (version < 600 && std::isinf(value))
        value = value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    char text[32];
    if (std::isinf(value)) {
        std::memcpy(text, value > 0 ? positiveInfinityText : negativeInfinityText, 23);
    } else {
        // The C library writes at least two exponent digits; the record always has three.
        char raw[40];
        // Sign, digit, point and 15 decimals take 18 characters, the exponent 5: 1.5 is printed as
        // +1.500000000000000e+00 and stored as +1.500000000000000e+000, which fills the 23
        // exactly.
        cFormat(raw, sizeof raw, "%+.15e", value);
        char* e = std::strchr(raw, 'e');
        std::memset(text, ' ', 23);
        if (e) {
            size_t mantissa = static_cast<size_t>(e - raw);
            char sign = e[1];
            const char* digits = e + 2;
            size_t nd = std::strlen(digits);
            char exponent[8];
            size_t k = 0;
            exponent[k++] = 'e';
            exponent[k++] = sign;
            for (size_t pad = nd; pad < 3; ++pad)
                exponent[k++] = '0';
            std::memcpy(exponent + k, digits, nd);
            k += nd;
            if (mantissa + k > 23)
                k = 23 - mantissa;
            std::memcpy(text, raw, mantissa);
            std::memcpy(text + mantissa, exponent, k);
        } else {
            // NaN: the C library's text, padded.
            size_t n = std::strlen(raw);
            std::memcpy(text, raw, n < 23 ? n : 23);
        }
    }
    writeBytes(text, 23);
}

double gbyteStream::readDouble()
{
    char text[24];
    readRaw(text, 23);
    text[23] = 0;
    if (std::memcmp(text, positiveInfinityText, 23) == 0)
        return std::numeric_limits<double>::infinity();
    if (std::memcmp(text, negativeInfinityText, 23) == 0)
        return -std::numeric_limits<double>::infinity();
    char* end = nullptr;
    double v = cStrtod(text, &end);
    if (end == text)
        throw fsocketError::badData;
    // Only blanks (or the zero bytes of a short text) may follow the number.
    for (const char* p = end; p < text + 23; ++p)
        if (*p != ' ' && *p != 0)
            throw fsocketError::badData;
    return v;
}

void gmemoryStream::writeRaw(const void* bytes, int32_t n)
{
    if (n <= 0)
        return;
    auto p = static_cast<const unsigned char*>(bytes);
    store.insert(store.end(), p, p + n);
}

void gmemoryStream::readRaw(void* out, int32_t n)
{
    if (n <= 0)
        return;
    // position moves only after this check, so it never passes the size and the subtraction cannot
    // wrap; a short read copies nothing and leaves position where it was.
    if (store.size() - position < static_cast<size_t>(n))
        throw fsocketError::endOfFile;
    std::memcpy(out, store.data() + position, static_cast<size_t>(n));
    position += static_cast<size_t>(n);
}

void gmemoryStream::setBytes(const void* bytes, size_t n)
{
    auto p = static_cast<const unsigned char*>(bytes);
    store.assign(p, p + n);
    position = 0;
}
