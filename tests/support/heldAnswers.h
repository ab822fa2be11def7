#pragma once
// Message boxes that stay open until the test lets them go, oldest first: a program that shows
// one is held inside that statement for as long as the test needs, without a schedule. A bound
// box whose stay condition turns false (its task told to end) closes by itself, as the real
// box does. It installs itself as the presenter for its lifetime, and lets every box go as it
// ends.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/messagebox.h"

class heldAnswers : public messagePresenter {
public:
    heldAnswers();
    ~heldAnswers() override;
    heldAnswers(const heldAnswers&) = delete;
    heldAnswers& operator=(const heldAnswers&) = delete;

    // Held until released; then OK.
    messageAnswer show(const char* text, uint32_t style) override;
    messageAnswer showBound(const gboundMessage& box) override;

    // The texts of the boxes shown so far, open or closed, in order.
    std::vector<std::string> shown() const;
    // The boxes open now.
    size_t open() const;
    // Lets the oldest box that was not let go close (the next one shown, when none is open).
    void release();

private:
    messageAnswer hold(const char* text, const std::function<bool()>& stay);

    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> texts;
    uint64_t released = 0; // boxes let go, counted from the first shown
    uint64_t closed = 0;   // boxes that are no longer open
    bool ending = false;
    messagePresenter* previous;
};
