#pragma once
// The command socket's refusals of a connection before its line is read (platform/instance.h):
// each is answered on its connection at once, in the journal's words; the journal has the first
// at once, then at most one a minute, and says how many it left out on the line after them (or
// as the socket stops serving), so that a peer that connects again and again cannot fill it.
// journal and flush run on the user-interface thread; text on any.
#include <cstdint>

#include "base/gstr.h"
#include "platform/instance.h"

class gshellRefusals {
public:
    static constexpr uint32_t paceMs = 60000;

    // The refusal's words, in the system's code page.
    static gstr text(ginstance::refusal why);
    // Journals the refusal now, or counts it while one was journaled less than paceMs ago.
    void journal(const gstr& text);
    // Journals how many were counted since the last line, if any.
    void flush();

private:
    bool journaledOnce = false;
    uint32_t lastLine = 0; // tick of the last refusal journaled
    int32_t leftOut = 0;
};
