#pragma once
// Plays the operator of the sign-on dialog that a computer's demand opens: each question takes
// the next name and password of the script, and a question with none left is a cancel. It
// installs itself as the presenter for its lifetime and keeps every request it was shown;
// whenAsked, if set, runs as each question comes (on the thread that asks).
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/userverification.h"

class scriptedVerification : public pairwiseVerificationPresenter {
public:
    scriptedVerification() { previous = install(this); }
    ~scriptedVerification() override { install(previous); }
    scriptedVerification(const scriptedVerification&) = delete;
    scriptedVerification& operator=(const scriptedVerification&) = delete;

    bool askUser(const guserVerificationRequest& request, std::string& name, std::string& password) override
    {
        if (whenAsked)
            whenAsked();
        std::lock_guard<std::mutex> hold(lock);
        asked.push_back(request);
        if (answers.empty())
            return false;
        std::tie(name, password) = answers.front();
        answers.pop_front();
        return true;
    }
    std::vector<guserVerificationRequest> requests()
    {
        std::lock_guard<std::mutex> hold(lock);
        return asked;
    }

    std::deque<std::pair<std::string, std::string>> answers;
    std::function<void()> whenAsked;

private:
    std::mutex lock;
    std::vector<guserVerificationRequest> asked;
    userVerificationPresenter* previous = nullptr;
};
