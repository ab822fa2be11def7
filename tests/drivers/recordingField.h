#pragma once
// A message field that notes what it hears: "text BYTES", "failure" and, unless told to leave
// them out, "stale FLAG" for each change of its response's activity. Deliveries come on the
// request-queue thread while the test reads the notes.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "stationobjects/gmessageField.h"

class recordingField : public gmessageField {
public:
    explicit recordingField(bool hearsActivity = true) : hearsActivity(hearsActivity) {}

    void fieldFound(const char* bytes, int32_t length) override
    {
        add("text " + std::string(bytes, static_cast<size_t>(length)));
    }
    void setResponseActivity(int32_t flag) override
    {
        if (hearsActivity)
            add("stale " + std::to_string(flag));
    }
    void fieldMissing() override { add("failure"); }

    std::vector<std::string> heard()
    {
        std::lock_guard<std::mutex> g(lock);
        return entries;
    }

private:
    void add(const std::string& s)
    {
        std::lock_guard<std::mutex> g(lock);
        entries.push_back(s);
    }

    const bool hearsActivity;
    std::mutex lock;
    std::vector<std::string> entries;
};
