/*
 * Runs a console finder on one thread and turns the addresses it reports into named entries for
 * the user interface to fetch. start() launches the thread, the callback in run() fills found,
 * takeFound() empties it, and stop(), which the destructor also calls, ends the search. foundLock
 * guards found and both flags. An object serves one search: after stop(), start() refuses.
 */
#include "network/gcomputerSearch.h"

#include <system_error>

#include "platform/resolver.h"
#include "platform/socket.h"

gcomputerSearch::gcomputerSearch(gownAddresses own) : own(std::move(own)) {}

gcomputerSearch::~gcomputerSearch() { stop(); }

bool gcomputerSearch::start(const probeSettings& settings)
{
    std::lock_guard<std::mutex> hold(foundLock);
    if (running || stopped)
        return false;
    try {
        thread = std::thread([this, settings] { run(settings); });
    } catch (const std::system_error&) {
        return false;
    }
    running = true;
    return true;
}

void gcomputerSearch::run(probeSettings settings)
{
    finder.run(
        settings,
        [this](uint32_t address, const std::string&) {
            if (own.contains(address))
                return;
            gfoundComputer computer;
            computer.address = address;
            // Looked up without foundLock, so that takeFound() does not wait for a slow name.
            const gaddressLookup name = resolveAddress(address, nameLookupMs, &lookupCancel);
            if (name.result == glookupResult::cancelled)
                return;
            computer.fullName = name.result == glookupResult::found ? name.name : std::string();
            computer.numericName = computer.fullName.empty();
            if (computer.numericName)
                computer.fullName = addressText(address);
            std::lock_guard<std::mutex> hold(foundLock);
            // stop() sets the flag and clears the list under this same lock, so no entry can slip
            // in after the clearing.
            if (!stopped)
                found.push_back(std::move(computer));
        },
        false);
}

void gcomputerSearch::stop()
{
    {
        std::lock_guard<std::mutex> hold(foundLock);
        stopped = true;
        found.clear();
    }
    // The finder shuts its socket down, which wakes the receive; the socket itself is closed
    // by the thread that owns it as it leaves.
    finder.stop();
    lookupCancel.cancel();
    // Joined without foundLock: the callback may still need it to finish, and holding it here
    // would block both threads for good.
    if (thread.joinable())
        thread.join();
    std::lock_guard<std::mutex> hold(foundLock);
    running = false;
}

bool gcomputerSearch::isRunning() const
{
    std::lock_guard<std::mutex> hold(foundLock);
    return running;
}

std::vector<gfoundComputer> gcomputerSearch::takeFound()
{
    std::vector<gfoundComputer> taken;
    {
        std::lock_guard<std::mutex> hold(foundLock);
        taken.swap(found);
    }
    return {taken.rbegin(), taken.rend()};
}
