#pragma once
// The link's bytes as a test that plays the other computer writes them by hand: a 32-bit
// number most significant byte first, a string behind its checked length header, and parts
// joined in order.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

inline std::vector<uint8_t> int32(int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
}

// The bytes as they are (a peer's code page is the sender's business).
inline std::vector<uint8_t> wire(const std::string& text)
{
    const auto n = static_cast<uint32_t>(text.size());
    std::vector<uint8_t> b = int32(static_cast<int32_t>(((n ^ 0x5555u) << 16) | n));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}
inline std::vector<uint8_t> wire(const char* text) { return wire(std::string(text)); }

inline std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
