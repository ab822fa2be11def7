/*
 * Each box blocks its calling thread in hold() until the release count passes its place, its stay
 * condition turns false or the object ends. One mutex guards the texts and the counts, and one
 * condition variable announces their changes.
 */
#include "heldAnswers.h"

#include <chrono>

heldAnswers::heldAnswers() : previous(messagePresenter::install(this)) {}

heldAnswers::~heldAnswers()
{
    {
        std::unique_lock<std::mutex> guard(lock);
        ending = true;
        changed.notify_all();
        // A box still open reads this object until it closes.
        changed.wait(guard, [this] { return closed == texts.size(); });
    }
    messagePresenter::install(previous);
}

messageAnswer heldAnswers::show(const char* text, uint32_t style)
{
    (void)style;
    return hold(text, {});
}

messageAnswer heldAnswers::showBound(const gboundMessage& box) { return hold(box.text.c_str(), box.stay); }

messageAnswer heldAnswers::hold(const char* text, const std::function<bool()>& stay)
{
    // The lock is held while stay() is asked, so a stay condition must not call back into this
    // object.
    std::unique_lock<std::mutex> guard(lock);
    // The box closes once released exceeds its place: the third box has place 2 and needs three
    // releases.
    const uint64_t place = texts.size();
    texts.emplace_back(text ? text : "");
    changed.notify_all();
    // The stay condition is asked now and then, as the user-interface thread asks it.
    while (!ending && released <= place && (!stay || stay()))
        changed.wait_for(guard, std::chrono::milliseconds(10));
    ++closed;
    changed.notify_all();
    return messageAnswer::ok;
}

std::vector<std::string> heldAnswers::shown() const
{
    std::lock_guard<std::mutex> guard(lock);
    return texts;
}

size_t heldAnswers::open() const
{
    std::lock_guard<std::mutex> guard(lock);
    return texts.size() - closed;
}

void heldAnswers::release()
{
    std::lock_guard<std::mutex> guard(lock);
    ++released;
    changed.notify_all();
}
