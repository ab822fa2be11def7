// The item readers of station-file lines: quoted and raw texts with their escapes, numbers
// of every kind and base, IP addresses, keywords, hexadecimal dumps and list separators.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gnumFormat.h"
#include "base/gstr.h"
#include "fuzzInput.h"

namespace {

// A reader may stop anywhere inside the text or at its end, never beyond.
void checkNext(const std::string& text, const char* next)
{
    // Null passes, because the callers clear the pointer before each reader and a reader may leave
    // it unset. The address of the terminating NUL passes too, as the place reached when the whole
    // text was read.
    if (next)
        FUZZ_CHECK(next >= text.c_str() && next <= text.c_str() + text.size());
}

void items(const std::string& text)
{
    const char* s = text.c_str();
    const char* next = nullptr;
    gstr value;
    for (bool raw : {false, true}) {
        // Cleared before each reader, so that a position left by the previous one cannot pass for
        // this one's.
        next = nullptr;
        int r = value.interpretItem(s, next, raw);
        FUZZ_CHECK(r >= 0 && r <= 2);
        if (r)
            checkNext(text, next);
    }
    value.interpret(s);
    int32_t i32;
    uint32_t u32;
    int16_t i16;
    uint16_t u16;
    double d;
    next = nullptr;
    if (parseIntegerItem(s, next, i32))
        checkNext(text, next);
    next = nullptr;
    if (parseUnsignedItem(s, next, u32))
        checkNext(text, next);
    next = nullptr;
    if (parseShortItem(s, next, i16))
        checkNext(text, next);
    next = nullptr;
    if (parseUnsignedShortItem(s, next, u16))
        checkNext(text, next);
    next = nullptr;
    if (parseDoubleItem(s, next, d))
        checkNext(text, next);
    for (bool check : {false, true}) {
        next = nullptr;
        if (parseIpAddressItem(s, next, u32, check))
            checkNext(text, next);
    }
    next = nullptr;
    if (parseKeywordItem(s, next, i32))
        checkNext(text, next);
    next = nullptr;
    if (skipToNextItem(s, next) == 2)
        checkNext(text, next);
    checkListEnd(s);

    // Walks a whole list the way the object parsers do.
    const char* p = s;
    // A round goes on only after result 2 and must move forward by at least a byte, so a text of 3
    // bytes needs at most 3 rounds; the guard bounds the walk at one more than that.
    for (int guard = 0; *p && guard <= static_cast<int>(text.size()); ++guard) {
        gstr item;
        next = nullptr;
        if (item.interpretItem(p, next) != 2)
            break;
        checkNext(text, next);
        FUZZ_CHECK(next > p);
        p = next;
    }
}

// Writes the bytes escaped and reads them back. The reader's raw flag is the opposite of the
// writer's quoted flag, so each form meets the reader meant for it, and result 1 is required.
// Lengths are compared as well as contents.
void escapes(const std::string& bytes)
{
    gstr original(bytes.data(), static_cast<int32_t>(bytes.size()));
    for (bool quoted : {true, false}) {
        gstr escaped;
        escaped.appendEscaped(original, quoted);
        FUZZ_CHECK(escaped.isPrintable());
        gstr back;
        const char* next = nullptr;
        FUZZ_CHECK(back.interpretItem(escaped.c_str(), next, !quoted) == 1);
        FUZZ_CHECK(back == original && back.length == original.length);
    }
    // Escape sequences read one at a time from any bytes.
    std::string text = bytes.c_str();
    for (const char* p = text.c_str(); *p;) {
        if (*p != '\\') {
            ++p;
            continue;
        }
        unsigned char out;
        const char* before = p;
        // The call moves p itself. After a failure the walk stops, since nothing is checked about
        // where p was left.
        if (!gstr::interpretBackslashEscapeSequence(p, out))
            break;
        FUZZ_CHECK(p > before && p <= text.c_str() + text.size());
    }
}

void hexDumps(const std::string& bytes)
{
    gstr dump;
    gstr source(bytes.data(), static_cast<int32_t>(bytes.size()));
    gstr back("unchanged");
    if (back.setFromHexDump(source)) {
        // A byte takes two digits, with one separator between neighbours, so n bytes take 3n - 1
        // characters: "41 42" has 5, and (5 + 1) / 3 gives 2. An empty source gives 0.
        FUZZ_CHECK(back.length == (source.length + 1) / 3);
    } else {
        FUZZ_CHECK(back == gstr("unchanged"));
    }
    dump.setToHexDump(source);
    // The dump loses its last character before it is read back; the test keeps an empty dump from
    // getting a length of -1.
    if (dump.length > 0)
        dump.setLength(dump.length - 1);
    FUZZ_CHECK(back.setFromHexDump(dump));
    FUZZ_CHECK(back == source && back.length == source.length);
}

// One byte makes several choices. With 143, 143 % 5 = 3 picks base 10, (143 / 5) % 4 = 0 picks no
// terminator set, and the top bit allows a sign.
void numbers(fuzzInput& in)
{
    static const int32_t bases[] = {0, 2, 8, 10, 16};
    static const char* const terminatorSets[] = {nullptr, "", ",; ", gnumFormat::scriptTerminators};
    uint8_t choice = in.byte();
    char separator = static_cast<char>(in.byte());
    gnumFormat format(bases[choice % 5], separator, terminatorSets[(choice / 5) % 4]);
    bool allowSign = choice & 0x80;
    std::string text = in.text();

    const char* end = nullptr;
    double value = 0;
    int status = format.parse(text.c_str(), end, value, allowSign);
    FUZZ_CHECK(status >= gnumFormat::valid && status <= gnumFormat::overflow);
    checkNext(text, end);
    const char* grammarEnd = nullptr;
    int grammarStatus = format.parse(text.c_str(), grammarEnd, allowSign);
    checkNext(text, grammarEnd);
    // The second parse yields no value, so the two are held to the same status and end only when
    // the value did not overflow.
    if (status != gnumFormat::overflow) {
        FUZZ_CHECK(grammarStatus == status);
        FUZZ_CHECK(grammarEnd == end);
    }

    // Writing: the bases that can write, bounded sizes (huge decimal counts are refused
    // elsewhere, not here).
    if (format.base == 0)
        return;
    int32_t digits = in.byte() % 40;
    int32_t decimals = in.byte() % 20;
    gstr out;
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k)
        u = (u << 8) | in.byte();
    format.appendToString(out, u, digits);
    // The same 32 bits taken as signed, so 0x80000000 and above are written as negative numbers;
    // the last argument runs from -1 to 1.
    format.appendToString(out, static_cast<int32_t>(u), static_cast<int32_t>(choice % 3) - 1);
    // Fixed-point and exponent texts are decimal only.
    if (format.base == 10 && status == gnumFormat::valid && std::isfinite(value) && std::fabs(value) < 1e30) {
        format.appendToString(out, value, decimals, static_cast<int32_t>(choice % 3) - 1, digits);
        format.appendToString(out, value, decimals, digits, (choice & 1) != 0);
        format.appendToStringExp(out, value);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    // The remainder covers all four cases. The first three take everything left, while numbers
    // draws its fields one after another from the same input.
    switch (in.byte() % 4) {
    case 0: items(in.rest()); break;
    case 1: escapes(in.rest()); break;
    case 2: hexDumps(in.rest()); break;
    case 3: numbers(in); break;
    }
    return 0;
}
