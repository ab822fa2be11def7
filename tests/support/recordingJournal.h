/*
 * Copies journal entries into a list under a mutex, so that code on other threads may write while
 * a test reads. Both write methods fill the same list and differ only in the forwarded flag.
 */
#pragma once
// A journal sink that keeps the entries for a test to read; installed for its lifetime.
#include <mutex>
#include <string>
#include <vector>

#include "base/gjournalSink.h"
#include "support/plogKindPrint.h"

class recordingJournal : public gjournalSink {
public:
    // Installed in the body, when the members already exist, since entries may arrive at once.
    // Nested journals must end in reverse order, or the wrong sink comes back.
    recordingJournal() { previous = gjournalSink::install(this); }
    ~recordingJournal() override { gjournalSink::install(previous); }

    void writeEntry(const gstr& message, plogKind kind) override
    {
        std::lock_guard<std::mutex> g(lock);
        entries.push_back({std::string(message.c_str()), kind, false});
    }
    void writeForwardedEntry(const gstr& message, plogKind kind) override
    {
        std::lock_guard<std::mutex> g(lock);
        entries.push_back({std::string(message.c_str()), kind, true});
    }

    struct entry {
        std::string text;
        plogKind kind;
        bool forwarded; // the linked computers get it too
    };
    // Returns a copy, which later entries do not change.
    std::vector<entry> snapshot()
    {
        std::lock_guard<std::mutex> g(lock);
        return entries;
    }
    size_t size()
    {
        std::lock_guard<std::mutex> g(lock);
        return entries.size();
    }

private:
    gjournalSink* previous;
    std::mutex lock;
    std::vector<entry> entries;
};
