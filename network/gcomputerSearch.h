#pragma once
// The search behind the remote-connection dialogs: on a thread of its own, sends the console
// probe and collects the consoles that answer, each with the name its address looks up to (or
// its dotted address, marked numeric, when it has none). The dialog takes what was found on
// its own timer; nothing the search does waits on the user-interface thread.
//
// - The search ends when stop() shuts its socket down, which wakes the blocked receive, and
//   gives up the name look-up under way; stop() then joins the thread, which has nothing left
//   to wait for.
// - Nothing is added after stop() returns, and what was found but not yet taken is dropped.
// - An answer from one of the console's own addresses is not kept; the same address answering
//   again is kept once.
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/gconsoleProbe.h"
#include "network/gownAddresses.h"
#include "platform/uithread.h"

struct gfoundComputer {
    std::string fullName; // the host name, or the dotted address when numericName
    uint32_t address = 0; // network order
    bool numericName = false;
};

class gcomputerSearch {
public:
    // How long the name of one answering computer is waited for.
    static constexpr int32_t nameLookupMs = 2000;

    explicit gcomputerSearch(gownAddresses own);
    ~gcomputerSearch();
    gcomputerSearch(const gcomputerSearch&) = delete;
    gcomputerSearch& operator=(const gcomputerSearch&) = delete;

    // Starts the thread; false when it could not start (nothing will be found).
    bool start(const probeSettings& settings);
    // Ends the search and waits for its thread; nothing happens when it did not start.
    void stop();
    bool isRunning() const;

    // What was found since the last call, the newest first.
    std::vector<gfoundComputer> takeFound();

private:
    void run(probeSettings settings);

    const gownAddresses own;
    gconsoleFinder finder;
    gcallCancel lookupCancel;
    std::thread thread;
    mutable std::mutex foundLock;
    std::vector<gfoundComputer> found; // oldest first
    bool stopped = false;              // under foundLock
    bool running = false;              // under foundLock
};
