#pragma once
// Paces what a flood of changes asks a window to show to at most once a frame: the first
// change after a quiet frame shows at once, those that follow wait for the frame's end and
// show together. The window keeps one pacer and asks it before each showing.
#include <algorithm>
#include <chrono>
#include <cstdint>

class gframePacer {
public:
    // About a display's refresh: more showings a second are lost on the operator.
    static constexpr std::chrono::milliseconds frame{16};

    // Milliseconds until the next showing may happen; 0: now.
    uint32_t wait() const
    {
        const auto since = std::chrono::steady_clock::now() - last;
        if (since >= frame)
            return 0;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(frame - since);
        return static_cast<uint32_t>(std::max<int64_t>(1, left.count()));
    }
    // A showing happened now.
    void shown() { last = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point last{};
};
