#pragma once
// Answers message boxes and file choosers from a script, so that no test waits for a
// person. It installs itself as the presenter for its lifetime and records every question.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/messagebox.h"

class scriptedAnswers : public messagePresenter {
public:
    struct question {
        std::string text;
        uint32_t style = 0;
        std::thread::id thread;
        gfileRequest file;   // for a file chooser: what it was asked with (text is its title)
        std::string caption; // a bound box's own caption; empty for the others
    };

    scriptedAnswers();
    ~scriptedAnswers() override;
    scriptedAnswers(const scriptedAnswers&) = delete;
    scriptedAnswers& operator=(const scriptedAnswers&) = delete;

    // The next message box is answered so.
    void answer(messageAnswer button);
    // The next file chooser gives the path (an empty one: the user gives up).
    void answerFile(const std::string& path);

    std::vector<question> questions() const;

    // A question without a scripted answer fails the test and is answered cancel.
    messageAnswer show(const char* text, uint32_t style) override;
    // Recorded as show records, with the caption apart from the text.
    messageAnswer showBound(const gboundMessage& box) override;
    bool chooseFile(const gfileRequest& request, std::string& path) override;

private:
    mutable std::mutex lock;
    std::deque<messageAnswer> answers;
    std::deque<std::string> files;
    std::vector<question> asked;
    messagePresenter* previous;
};
