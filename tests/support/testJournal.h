#pragma once
// The journal for tests: a journal file in a temporary folder, universal time on its lines ("UseGMT"), and
// recording fakes in place of the log window and the linked computers. Every test that checks
// what the console writes to its journal uses it:
//
//     testJournal journal;                  // plog is open on journal.path()
//     plog::write(gstr("abc"), plogKind::maskChanged, plogWindow::shown, plogReach::forwarded);
//     EXPECT_EQ("N 2001/02/03 04:05:06.789 - abc", journal.lines().back());
//     EXPECT_EQ(1u, journal.links.entries().size());
//
// Destroying it closes the journal and resets every journal setting (size limit, log port,
// installed interfaces), so tests do not leak into each other.
#include <mutex>
#include <string>
#include <vector>

#include "base/plog.h"
#include "support/plogKindPrint.h"
#include "support/tempdir.h"

// The log window and the main window's information boxes.
class recordingDisplay : public plogDisplay {
public:
    struct entry {
        std::string text; // Windows-1252, as posted
        plogKind kind;
    };
    void postLogWindowText(const gstr& text, plogKind kind) override;
    void postInformationBox(const gstr& text) override;
    std::vector<entry> entries() const;
    std::vector<std::string> boxes() const;

private:
    mutable std::mutex lock;
    std::vector<entry> posted;
    std::vector<std::string> shown;
};

// The linked computers: what the journal forwarded.
class recordingLinks : public plogLinks {
public:
    struct entry {
        gdateTime time;
        std::string message;
        plogKind kind;
        plogWindow window;
    };
    void forwardEntry(const gdateTime& universalTime, const gstr& message, plogKind kind, plogWindow window) override;
    std::vector<entry> entries() const;

private:
    mutable std::mutex lock;
    std::vector<entry> sent;
};

class testJournal {
public:
    // open: false leaves the journal closed (the file path is still chosen).
    explicit testJournal(bool open = true);
    ~testJournal();
    testJournal(const testJournal&) = delete;
    testJournal& operator=(const testJournal&) = delete;

    const std::string& path() const { return file; }
    const tempDir& folder() const { return dir; }
    // The journal file's bytes (UTF-8), and its lines without their line feeds.
    std::string text() const;
    std::vector<std::string> lines() const;
    // Each line's kind letter and text, without its date and time: "R Le programme SCL …".
    std::vector<std::string> messages() const;
    // Waits until a line holds the text (UTF-8), as another thread writes it (waitUntil's
    // bound); false when none came.
    bool waitForLine(const std::string& text) const;

    recordingDisplay display;
    recordingLinks links;

private:
    tempDir dir;
    std::string file;
    bool wasUseGMT;
};
