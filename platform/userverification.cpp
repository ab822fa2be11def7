/*
 * Passes a name and password from a presenter on the user-interface thread to the link thread, and
 * the verdict back. guserVerification starts a thread that runs the presenter through the bridge;
 * the presenter offers, the link thread takes and answers, and a refusal lets it offer again.
 * Copies of the exchange share one state. Either side can end it: giveUp() frees a waiting take(),
 * leave() a waiting offer().
 */
#include "platform/userverification.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/thread.h"
#include "platform/uithread.h"

namespace {
std::atomic<userVerificationPresenter*> presenterInForce{nullptr};

void wipe(std::string& s)
{
    // Volatile keeps the compiler from dropping writes to a string that is not read again.
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}
}

// One lock guards everything; the link thread waits on the condition, the presenter through
// the user-interface thread's wait, which the answer wakes.
struct guserVerificationExchange::state {
    std::mutex lock;
    std::condition_variable changed;
    std::optional<std::pair<std::string, std::string>> pending;
    answer verdict = answer::none;
    int32_t errorCode = 0;
    bool gaveUp = false;
    bool left = false;
};

guserVerificationExchange::guserVerificationExchange() : shared(std::make_shared<state>()) {}

guserVerificationExchange::answer guserVerificationExchange::offer(const std::string& name, const std::string& password,
                                                                   int32_t& errorCode)
{
    state& s = *shared;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // Nobody will answer any more, and the wait below has no time-out.
        if (s.left) {
            errorCode = s.errorCode;
            return answer::failed;
        }
        s.pending.emplace(name, password);
        // Clears the refusal of an earlier offer, which the wait below would otherwise take for
        // this one's answer.
        s.verdict = answer::none;
    }
    s.changed.notify_all();
    answer got = answer::none;
    guiThread::current().waitUntil(
        [&] {
            std::lock_guard<std::mutex> hold(s.lock);
            got = s.verdict;
            errorCode = s.errorCode;
            return got != answer::none;
        },
        -1);
    return got;
}

void guserVerificationExchange::giveUp()
{
    {
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->gaveUp = true;
    }
    shared->changed.notify_all();
}

bool guserVerificationExchange::ended() const
{
    std::lock_guard<std::mutex> hold(shared->lock);
    return shared->left;
}

bool guserVerificationExchange::take(std::string& name, std::string& password)
{
    state& s = *shared;
    std::unique_lock<std::mutex> hold(s.lock);
    s.changed.wait(hold, [&] { return s.pending.has_value() || s.gaveUp; });
    // An offer still pending is handed over even after giveUp().
    if (!s.pending)
        return false;
    name = s.pending->first;
    password = s.pending->second;
    wipe(s.pending->second);
    s.pending.reset();
    return true;
}

void guserVerificationExchange::answerOffer(answer verdict, int32_t errorCode)
{
    {
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->verdict = verdict;
        shared->errorCode = errorCode;
        // A refusal leaves the exchange open for another offer; other verdicts close it.
        if (verdict != answer::refused)
            shared->left = true;
    }
    // Called once the lock is released: gpolledWait runs done() under its own lock, and offer's
    // done() takes this one, so waking with it held could deadlock.
    guiThread::current().wake();
}

void guserVerificationExchange::leave(int32_t errorCode)
{
    {
        std::lock_guard<std::mutex> hold(shared->lock);
        // The first ending keeps its error code, so the destructor's leave(0) changes nothing
        // after it.
        if (shared->left)
            return;
        shared->left = true;
        shared->errorCode = errorCode;
        // Frees an offer still waiting. A refusal not yet read stays, and the next offer then
        // fails at once.
        if (shared->verdict == answer::none)
            shared->verdict = answer::failed;
    }
    guiThread::current().wake();
}

userVerificationPresenter* userVerificationPresenter::install(userVerificationPresenter* presenter)
{
    return presenterInForce.exchange(presenter);
}

userVerificationPresenter* userVerificationPresenter::current() { return presenterInForce.load(); }

void pairwiseVerificationPresenter::verify(const guserVerificationRequest& request, guserVerificationExchange& exchange)
{
    for (;;) {
        std::string name, password;
        if (!askUser(request, name, password)) {
            exchange.giveUp();
            return;
        }
        int32_t errorCode = 0;
        guserVerificationExchange::answer got = exchange.offer(name, password, errorCode);
        wipe(password);
        if (got != guserVerificationExchange::answer::refused)
            return;
    }
}

guserVerification::guserVerification(const guserVerificationRequest& request)
{
    // The presenter runs on the user-interface thread through the bridge, which waits until it
    // returns; a thread of its own does that waiting, so that the link thread is free to serve
    // the offers meanwhile.
    guserVerificationExchange exchange = shared;
    // Holds copies, as the detached thread may outlive the guserVerification.
    auto body = [request, exchange]() mutable {
        bool ran = guiThread::current().call(
            [&request, &exchange] {
                if (userVerificationPresenter* presenter = presenterInForce.load())
                    presenter->verify(request, exchange);
            },
            nullptr);
        (void)ran;
        // Whatever the presenter did, or if none was left to run, a later take() returns false
        // instead of waiting for ever.
        exchange.giveUp();
    };
    // Without a presenter or a thread the body never runs, so its giveUp() is made here.
    if (!presenterInForce.load() || !startThread(std::move(body), threadPriority::normal, false))
        shared.giveUp();
}

// Releases a presenter waiting in offer(), without waiting for its thread to end.
guserVerification::~guserVerification() { shared.leave(0); }
