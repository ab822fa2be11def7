#pragma once
// A request for tests of the request queue: notes "run NAME" or "cancel NAME" in the test's
// list, so a test sees what became of it and in which order.
#include <string>
#include <utility>
#include <vector>

#include "base/grequest.h"

class noteRequest : public grequest {
public:
    noteRequest(std::vector<std::string>& notes, std::string name) : notes(notes), name(std::move(name)) {}
    void execute() override { notes.push_back("run " + name); }
    void cancel() override { notes.push_back("cancel " + name); }

    std::vector<std::string>& notes;
    std::string name;
};
