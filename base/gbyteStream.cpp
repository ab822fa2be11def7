#include "base/gbyteStream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/cnumber.h"

namespace {
const char positiveInfinityText[23] = "positive infinity     ";
const char negativeInfinityText[23] = "negative infinity     ";
}

gbyteStream::gbyteStream() : buffer(new unsigned char[bufferSize]) {}

gbyteStream::~gbyteStream() { delete[] buffer; }

void gbyteStream::writeThroughBuffer(const void* bytes, int32_t n)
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
    messageEnded();
}

uint8_t gbyteStream::readByteFromMedium()
{
    uint8_t b = 0;
    readRaw(&b, 1);
    return b;
}

uint8_t gbyteStream::readFlag()
{
    const uint8_t b = readByte();
    if (b > 1)
        throw fsocketError::badData;
    return b;
}

void gbyteStream::writeDouble(double value)
{
    // The wire has no form for "not a number": it travels as positive infinity.
    if (std::isnan(value))
        value = std::numeric_limits<double>::infinity();
    // Peers before 600 know no infinity text.
    if (version < 600 && std::isinf(value))
        value = value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    char text[24];
    if (std::isinf(value)) {
        std::memcpy(text, value > 0 ? positiveInfinityText : negativeInfinityText, 23);
    } else {
        // The C library writes at least two exponent digits; the record always has three.
        char raw[40];
        cFormat(raw, sizeof raw, "%+.15e", value);
        char* e = std::strchr(raw, 'e');
        size_t mantissa = static_cast<size_t>(e - raw);
        const char* digits = e + 2;
        size_t nd = std::strlen(digits);
        std::memset(text, ' ', 23);
        std::memcpy(text, raw, mantissa + 2);
        size_t k = mantissa + 2;
        for (size_t pad = nd; pad < 3; ++pad)
            text[k++] = '0';
        std::memcpy(text + k, digits, nd);
    }
    writeBytes(text, 23);
}

namespace {

// A finite double text that strtod took for infinity: true when it passes the largest double
// only through the rounding of its last digit, as the 16-digit text of DBL_MAX does. The text
// less half a unit of its last digit then still reads as a finite number.
bool exceedsLargestOnlyByRounding(const char* text, const char* end)
{
    char lower[40];
    size_t n = static_cast<size_t>(end - text);
    if (n + 2 > sizeof lower)
        return false;
    std::memcpy(lower, text, n);
    lower[n] = 0;
    if (std::strpbrk(lower, "xXnNiI"))
        return false; // hexadecimal or a word: no decimal digit to round
    char* exponent = std::strpbrk(lower, "eE");
    char* mantissaEnd = exponent ? exponent : lower + n;
    char* last = mantissaEnd - 1;
    while (last >= lower && !(*last >= '0' && *last <= '9'))
        --last;
    if (last < lower)
        return false;
    // Subtract one from the last digit, borrowing through the digits before it.
    for (char* d = last; d >= lower; --d) {
        if (*d == '.')
            continue;
        if (*d < '0' || *d > '9')
            return false; // only zeros: the text cannot have overflowed
        if (*d > '0') {
            --*d;
            break;
        }
        *d = '9';
    }
    // Then append a 5 after it: the lower end of the interval that the text rounds.
    std::memmove(last + 2, last + 1, static_cast<size_t>(lower + n + 1 - (last + 1)));
    last[1] = '5';
    char* stop = nullptr;
    return std::isfinite(cStrtod(lower, &stop));
}

}

double gbyteStream::readDouble()
{
    char text[24];
    readBytes(text, 23);
    text[23] = 0;
    if (std::memcmp(text, positiveInfinityText, 23) == 0)
        return std::numeric_limits<double>::infinity();
    if (std::memcmp(text, negativeInfinityText, 23) == 0)
        return -std::numeric_limits<double>::infinity();
    // strtod reads up to the first character that continues no number; a text it cannot
    // read at all is 0, as every peer reads it.
    char* end = nullptr;
    double v = cStrtod(text, &end);
    if (end == text)
        return 0;
    if (std::isinf(v) && exceedsLargestOnlyByRounding(text, end))
        v = v > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    return v;
}

void gmemoryStream::writeRaw(const void* bytes, int32_t n)
{
    if (n <= 0)
        return;
    // The store may move: the window follows it, and takes in what is written.
    const size_t position = readPosition();
    auto p = static_cast<const unsigned char*>(bytes);
    store.insert(store.end(), p, p + n);
    windowNext = store.data() + position;
    windowEnd = store.data() + store.size();
}

void gmemoryStream::readRaw(void* out, int32_t n)
{
    if (n <= 0)
        return;
    if (windowEnd - windowNext < n)
        throw fsocketError::endOfFile;
    takeFromWindow(static_cast<unsigned char*>(out), n);
}

void gmemoryStream::setBytes(const void* bytes, size_t n)
{
    auto p = static_cast<const unsigned char*>(bytes);
    store.assign(p, p + n);
    windowNext = store.data();
    windowEnd = store.data() + store.size();
}
