#include "scriptedAnswers.h"

#include <gtest/gtest.h>

scriptedAnswers::scriptedAnswers() : previous(messagePresenter::install(this)) {}

scriptedAnswers::~scriptedAnswers()
{
    messagePresenter::install(previous);
}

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
    asked.push_back({text ? text : "", style, std::this_thread::get_id(), {}});
    if (answers.empty()) {
        ADD_FAILURE() << "message box without a scripted answer: " << (text ? text : "");
        return messageAnswer::cancel;
    }
    messageAnswer a = answers.front();
    answers.pop_front();
    return a;
}

bool scriptedAnswers::chooseFile(const gfileRequest& request, std::string& path)
{
    std::lock_guard<std::mutex> hold(lock);
    asked.push_back({request.title, 0, std::this_thread::get_id(), request});
    if (files.empty()) {
        ADD_FAILURE() << "file chooser without a scripted answer: " << request.title;
        return false;
    }
    std::string p = files.front();
    files.pop_front();
    if (p.empty())
        return false;
    path = p;
    return true;
}
