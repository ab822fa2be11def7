#pragma once
// A sound output that notes what would have sounded ("play <file>", "bell", "beep <Hz> <ms>",
// "pause <ms>"), installed for the life of the object; playFile answers playable.
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound.h"

class recordingSounds : public gsoundOutput {
public:
    recordingSounds() : previous(gsoundOutput::install(this)) {}
    ~recordingSounds() override { gsoundOutput::install(previous); }
    recordingSounds(const recordingSounds&) = delete;
    recordingSounds& operator=(const recordingSounds&) = delete;

    bool playable = true;
    bool playFile(const std::string& path) override
    {
        note("play " + path);
        return playable;
    }
    void ringBell() override { note("bell"); }
    void beep(uint32_t frequency, uint32_t ms) override { note("beep " + std::to_string(frequency) + " " + std::to_string(ms)); }
    void pause(uint32_t ms) override { note("pause " + std::to_string(ms)); }

    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }

private:
    void note(const std::string& s)
    {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(s);
    }

    gsoundOutput* previous;
    std::mutex lock;
    std::vector<std::string> calls;
};
