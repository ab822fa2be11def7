#pragma once
// Splits a fuzzer's bytes into the choices and texts a target needs. Texts end at the first
// NUL byte, as the readers see them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class fuzzInput {
public:
    fuzzInput(const uint8_t* data, size_t size) : data(data), size(size) {}

    // One byte, or 0 once the input is used up.
    uint8_t byte()
    {
        if (position >= size)
            return 0;
        return data[position++];
    }
    // The bytes up to the next NUL (consumed), or all that are left.
    std::string text()
    {
        size_t start = position;
        while (position < size && data[position] != 0)
            ++position;
        std::string out(reinterpret_cast<const char*>(data) + start, position - start);
        if (position < size)
            ++position;
        return out;
    }
    std::string rest()
    {
        std::string out(reinterpret_cast<const char*>(data) + position, size - position);
        position = size;
        return out;
    }
    bool empty() const { return position >= size; }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

// A failed property: libFuzzer records the input that led here.
#define FUZZ_CHECK(condition)                                                                                                    \
    do {                                                                                                                         \
        if (!(condition)) {                                                                                                      \
            fprintf(stderr, "property broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                                    \
            abort();                                                                                                             \
        }                                                                                                                        \
    } while (0)
