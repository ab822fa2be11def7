/*
 * Turns names into IPv4 addresses and addresses into names without letting a slow name service
 * hold up the caller. A dotted address is answered on the spot and text that cannot be a name is
 * refused. Other questions go through lookUp, which runs them on a detached thread and shares one
 * pendingLookUp with it. The answer, the time-out or the cancel ends the wait, and the shared
 * state is then read under its lock. The service is picked on the calling thread before the
 * look-up starts, so a later install does not affect it.
 */
#include "platform/resolver.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/socket.h"

namespace {
std::mutex installLock;
std::shared_ptr<gresolver> installed;

// Plain ASCII ranges, so the locale has no say and the bytes of accented UTF-8 letters are
// refused.
bool isLabelCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// One look-up shared by its caller and its thread: whoever leaves last frees it, so a caller
// that gave up never waits for the thread, and the thread never writes into a caller gone.
template <class Answer>
struct pendingLookUp {
    std::mutex lock;
    std::condition_variable answered;
    bool finished = false;
    Answer answer;
};

// Runs ask on a thread of its own and waits for its answer at most timeoutMs (or until the
// cancel fires): on the user-interface thread through its event-handling wait, elsewhere on
// the look-up's own condition.
template <class Answer, class Ask>
Answer lookUp(Ask ask, int32_t timeoutMs, gcallCancel* cancel)
{
    auto pending = std::make_shared<pendingLookUp<Answer>>();
    guiThread* ui = guiThread::ofCallingThread();
    try {
        std::thread([pending, ui, ask = std::move(ask)]() mutable {
            // Asked without the lock held, so a caller whose time is up can still take it and
            // leave.
            Answer answer = ask();
            {
                std::lock_guard<std::mutex> hold(pending->lock);
                pending->answer = std::move(answer);
                pending->finished = true;
                pending->answered.notify_all();
            }
            // The user-interface wait may hold its own lock while it looks at ours: woken
            // only once ours is released.
            if (ui)
                ui->wake();
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be started: reported as a time-out at once, before anything is
        // registered with the cancel.
        Answer none;
        none.result = glookupResult::timedOut;
        return none;
    }

    auto isCancelled = [cancel] { return cancel && cancel->isCancelled(); };
    int32_t ticket = 0;
    if (cancel)
        ticket = cancel->onCancel([pending, ui] {
            if (ui) {
                ui->wake();
                return;
            }
            // Taking the lock keeps the notice from falling between the waiter's check of its
            // condition and its sleep, where it would be lost.
            std::lock_guard<std::mutex> hold(pending->lock);
            pending->answered.notify_all();
        });
    if (ui) {
        ui->waitUntil(
            [&] {
                std::lock_guard<std::mutex> hold(pending->lock);
                return pending->finished || isCancelled();
            },
            timeoutMs);
    } else {
        std::unique_lock<std::mutex> hold(pending->lock);
        // A negative time-out counts as 0 here: the condition is checked and the wait ends at
        // once.
        pending->answered.wait_for(hold, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                   [&] { return pending->finished || isCancelled(); });
    }
    // Done with the look-up's lock released, since the cancel's callback may take it.
    if (cancel)
        cancel->forget(ticket);

    std::lock_guard<std::mutex> hold(pending->lock);
    // An answer that came in after the wait ended still counts, and it wins over a cancel.
    if (pending->finished)
        return std::move(pending->answer);
    Answer none;
    none.result = isCancelled() ? glookupResult::cancelled : glookupResult::timedOut;
    return none;
}
}

std::shared_ptr<gresolver> gresolver::current()
{
    {
        std::lock_guard<std::mutex> hold(installLock);
        if (installed)
            return installed;
    }
    return systemResolver();
}

std::shared_ptr<gresolver> gresolver::install(std::shared_ptr<gresolver> resolver)
{
    std::lock_guard<std::mutex> hold(installLock);
    // The swap leaves the former service in the parameter, which hands it to the caller.
    std::swap(installed, resolver);
    return resolver;
}

bool isNameText(const std::string& text)
{
    if (text.empty() || text.size() > 253)
        return false;
    size_t start = 0;
    bool lastAllDigits = false;
    while (true) {
        size_t end = text.find('.', start);
        if (end == std::string::npos)
            end = text.size();
        const size_t length = end - start;
        // Also catches a trailing dot: for "a." the second label starts at 2, the text's end, and
        // has length 0.
        if (length == 0 || length > 63)
            return false;
        lastAllDigits = true;
        for (size_t i = start; i < end; ++i) {
            if (!isLabelCharacter(text[i]))
                return false;
            if (text[i] < '0' || text[i] > '9')
                lastAllDigits = false;
        }
        if (end == text.size())
            break;
        start = end + 1;
    }
    return !lastAllDigits;
}

gnameLookup resolveName(const std::string& text, int32_t timeoutMs, gcallCancel* cancel)
{
    gnameLookup none;
    uint32_t address = 0;
    if (parseAddress(text, address)) {
        none.result = glookupResult::found;
        none.addresses.push_back(address);
        return none;
    }
    if (!isNameText(text))
        return none;
    return lookUp<gnameLookup>(
        [service = gresolver::current(), text] {
            gnameLookup answer;
            std::vector<uint32_t> found;
            // A service that says yes but gives no address leaves the result at notFound.
            if (service->addressesOf(text, found) && !found.empty()) {
                answer.result = glookupResult::found;
                for (uint32_t a : found)
                    if (std::find(answer.addresses.begin(), answer.addresses.end(), a) == answer.addresses.end())
                        answer.addresses.push_back(a);
            }
            return answer;
        },
        timeoutMs, cancel);
}

gaddressLookup resolveAddress(uint32_t address, int32_t timeoutMs, gcallCancel* cancel)
{
    return lookUp<gaddressLookup>(
        [service = gresolver::current(), address] {
            gaddressLookup answer;
            // The service writes straight into the answer, so whatever it left there is cleared
            // when the look-up fails.
            if (service->nameOf(address, answer.name) && !answer.name.empty())
                answer.result = glookupResult::found;
            else
                answer.name.clear();
            return answer;
        },
        timeoutMs, cancel);
}
