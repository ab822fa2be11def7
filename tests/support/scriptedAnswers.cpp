/*
 * Message boxes and file choosers take their answers from two separate queues, oldest first, and
 * each question is recorded before its answer is looked up. One mutex guards the queues and the
 * record, so questions may come from several threads.
 */
#include "scriptedAnswers.h"

#include <gtest/gtest.h>

namespace {
// The caption of the bound box being shown on this thread, for show to record; a derived
// presenter's show still runs for bound boxes.
thread_local std::string boundCaption;
}

scriptedAnswers::scriptedAnswers() : previous(messagePresenter::install(this)) {}

scriptedAnswers::~scriptedAnswers() { messagePresenter::install(previous); }

void scriptedAnswers::answer(messageAnswer button)
{
    std::lock_guard<std::mutex> hold(lock);
    answers.push_back(button);
}

void scriptedAnswers::answerFile(const std::string& path)
{
    std::lock_guard<std::mutex> hold(lock);
    files.push_back(path);
}

std::vector<scriptedAnswers::question> scriptedAnswers::questions() const
{
    std::lock_guard<std::mutex> hold(lock);
    return asked;
}

messageAnswer scriptedAnswers::show(const char* text, uint32_t style)
{
    std::lock_guard<std::mutex> hold(lock);
    asked.push_back({text ? text : "", style, std::this_thread::get_id(), {}, std::move(boundCaption)});
    // A moved-from string has no certain content, so it is emptied for the next plain box.
    boundCaption.clear();
    if (answers.empty()) {
        ADD_FAILURE() << "message box without a scripted answer: " << (text ? text : "");
        return messageAnswer::cancel;
    }
    messageAnswer a = answers.front();
    answers.pop_front();
    return a;
}

messageAnswer scriptedAnswers::showBound(const gboundMessage& box)
{
    // Set without the lock, because show takes it and the mutex is not recursive; being per
    // thread, the caption cannot reach another thread's question.
    boundCaption = box.caption;
    messageAnswer a = show(box.text.c_str(), box.style);
    // Needed when a derived show did not take the caption.
    boundCaption.clear();
    return a;
}

bool scriptedAnswers::chooseFile(const gfileRequest& request, std::string& path)
{
    std::lock_guard<std::mutex> hold(lock);
    asked.push_back({request.title, 0, std::this_thread::get_id(), request, {}});
    if (files.empty()) {
        ADD_FAILURE() << "file chooser without a scripted answer: " << request.title;
        return false;
    }
    std::string p = files.front();
    files.pop_front();
    // A scripted empty path means giving up: path stays untouched and the test does not fail.
    if (p.empty())
        return false;
    path = p;
    return true;
}
