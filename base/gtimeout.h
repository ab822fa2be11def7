#pragma once
// The wait time of every lock, event and counter wait: milliseconds, where 0xFFFFFFFF
// means wait forever and 0 do not wait. Station files give it in seconds.
#include <cstdint>

class gbyteStream;

class gtimeout {
public:
    static const gtimeout forever;
    // The longest wait that still ends.
    static constexpr uint32_t longestFinite = 0xFFFFFFFE;

    uint32_t milliseconds;

    constexpr gtimeout(uint32_t milliseconds = 0xFFFFFFFF) : milliseconds(milliseconds) {}

    bool isForever() const { return milliseconds == 0xFFFFFFFF; }

    // Rounds up to whole milliseconds. 0 (and no change) for negative or NaN seconds and
    // for waits longer than the longest finite one: a finite time never becomes forever.
    int setSeconds(double seconds);
    // A number of seconds ending the text (1) or followed by a comma (2); 0 on failure.
    int parse(const char* text);
    int parseItem(const char* text, const char*& next);

    void writeTo(gbyteStream& stream) const;
    void readFrom(gbyteStream& stream);

    bool operator==(const gtimeout&) const = default;
};

inline constexpr gtimeout gtimeout::forever{0xFFFFFFFF};
