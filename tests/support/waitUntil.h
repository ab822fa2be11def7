#pragma once
// Waits for a condition that another thread makes true, without waiting for a schedule: the
// caller looks at the condition every millisecond, sleeping in between so that the thread it
// waits for gets the processor. The bound only keeps a broken test from hanging: it is long
// enough for a sanitizer's build on a machine loaded several times over.
#include <chrono>
#include <functional>
#include <thread>

inline bool waitUntil(const std::function<bool()>& condition, int boundMs = 30000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
