#pragma once
// A window poster for model tests: windows are numbers the test declares, posts are kept in
// order (payloads included) until the test takes them, posting can be made to fail, and
// paint requests are counted per window.
// Installed for its lifetime.
#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#include "platform/windowpost.h"

class recordingPoster : public gwindowPoster {
public:
    recordingPoster() { previous = gwindowPoster::install(this); }
    ~recordingPoster() override { gwindowPoster::install(previous); }

    struct posted {
        gwindowHandle window;
        gwindowMessage message;
    };

    void addWindow(gwindowHandle window)
    {
        std::lock_guard<std::mutex> g(lock);
        windows.insert(window);
    }
    void removeWindow(gwindowHandle window)
    {
        std::lock_guard<std::mutex> g(lock);
        windows.erase(window);
    }

    bool post(gwindowHandle window, gwindowMessage message) override
    {
        std::lock_guard<std::mutex> g(lock);
        if (!windows.count(window))
            return false; // the payload goes with the message
        queue.push_back({window, std::move(message)});
        return true;
    }
    int64_t send(gwindowHandle, gwindowMessage) override { return 0; }
    int32_t removePosted(gwindowHandle window, uint32_t message) override
    {
        std::lock_guard<std::mutex> g(lock);
        int32_t removed = 0;
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->window == window && it->message.message == message) {
                it = queue.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }
    bool isWindow(gwindowHandle window) override
    {
        std::lock_guard<std::mutex> g(lock);
        return windows.count(window) != 0;
    }
    void invalidate(gwindowHandle window, const grect*) override
    {
        std::lock_guard<std::mutex> g(lock);
        invalidations.push_back(window);
    }
    // How often the window was marked for painting.
    size_t invalidated(gwindowHandle window)
    {
        std::lock_guard<std::mutex> g(lock);
        return static_cast<size_t>(std::count(invalidations.begin(), invalidations.end(), window));
    }

    // Takes every message posted so far (the oldest first).
    std::vector<posted> take()
    {
        std::lock_guard<std::mutex> g(lock);
        std::vector<posted> out = std::move(queue);
        queue.clear();
        return out;
    }
    size_t count(uint32_t message)
    {
        std::lock_guard<std::mutex> g(lock);
        size_t n = 0;
        for (const posted& p : queue)
            n += p.message.message == message;
        return n;
    }

private:
    gwindowPoster* previous;
    std::mutex lock;
    std::set<gwindowHandle> windows;
    std::vector<posted> queue;
    std::vector<gwindowHandle> invalidations;
};
