#pragma once
// Requests for tests of the request queue.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "base/grequest.h"
#include "base/gsyncObjects.h"

// Notes "run NAME" or "cancel NAME" in the test's list, so a test sees what became of it and in
// which order.

class noteRequest : public grequest {
public:
    noteRequest(std::vector<std::string>& notes, std::string name) : notes(notes), name(std::move(name)) {}
    void execute() override { notes.push_back("run " + name); }
    void cancel() override { notes.push_back("cancel " + name); }

    std::vector<std::string>& notes;
    std::string name;
};

// Runs until its gate opens, keeping the request-queue thread busy; entered tells that it runs.
class gateRequest : public grequest {
public:
    gateRequest(gevent& gate, std::atomic<bool>& entered) : gate(gate), entered(entered) {}
    void execute() override
    {
        entered = true;
        gate.wait(gtimeout::forever);
    }
    gevent& gate;
    std::atomic<bool>& entered;
};
