#pragma once
// The command socket's refusals of a connection before its line is read (platform/instance.h):
// each is answered on its connection at once, in the journal's words; the journal has the first
// at once, then at most one a minute, and says how many it left out on the line before the next
// one (or as the socket stops serving), so that a peer that connects again and again can fill
// neither the journal nor the queue of the thread that writes it. Any thread.
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/gstr.h"
#include "platform/instance.h"

class gshellRefusals {
public:
    static constexpr uint32_t paceMs = 60000;

    // The refusal's words, in the system's code page.
    static gstr text(ginstance::refusal why);
    // Counts the refusal; the lines to journal for it now: none while one was journaled less
    // than paceMs ago, else the count of those left out since (when any), then its own words.
    std::vector<gstr> linesFor(const gstr& text);
    // The count of those left out since the last lines, when any (the socket stops serving).
    std::vector<gstr> rest();

private:
    std::mutex lock;
    bool journaledOnce = false;
    uint32_t lastLine = 0; // tick of the last refusal journaled
    int32_t leftOut = 0;
};
