#pragma once
// Plays the user of run-time dialogs from a script, so that no test waits for a person. It
// installs itself as the dialog presenter for its lifetime, measures with fixed metrics
// (X = 7, Y = 13, scroll bar 17, every character 6 pixels wide) and records every form it was
// shown. Each time a window opens or is updated, the next step runs: it may type into the
// controls and press a button, or cancel. With no step left the window stays open (a test
// that ends it otherwise) unless cancelWhenDone is set.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dialogpresenter.h"

class scriptedDialogs : public dialogPresenter {
public:
    using step = std::function<void(scriptedDialogs&)>;

    scriptedDialogs() { previous = dialogPresenter::install(this); }
    ~scriptedDialogs() override { dialogPresenter::install(previous); }
    scriptedDialogs(const scriptedDialogs&) = delete;
    scriptedDialogs& operator=(const scriptedDialogs&) = delete;

    void then(step next) { steps.push_back(std::move(next)); }

    // For steps: the form as the window shows it now.
    gdialogControl& control(int32_t id)
    {
        gdialogControl* c = shown.find(id);
        if (!c)
            throw std::runtime_error("no control " + std::to_string(id));
        return *c;
    }
    void type(int32_t id, const std::string& text) { control(id).value = text; }
    void press(int32_t buttonId) { session->pressed(buttonId, shown); }
    void cancel()
    {
        closedByUser = true;
        session->cancelled();
    }

    gdialogMetrics metrics() override { return {7, 13, 17}; }
    int32_t textWidth(const std::string& text, bool prefix) override
    {
        int32_t characters = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (prefix && text[i] == '&' && i + 1 < text.size())
                ++i;
            ++characters;
        }
        return characters * 6;
    }
    gsize wrappedTextSize(const std::string& text, int32_t width) override
    {
        int32_t whole = textWidth(text, false);
        int32_t perLine = width / 6 > 0 ? width / 6 * 6 : 6;
        int32_t lines = whole == 0 ? 1 : (whole + perLine - 1) / perLine;
        return {lines > 1 ? perLine : whole, lines * 13};
    }

    bool open(const gdialogForm& form, gdialogSession& owner) override
    {
        session = &owner;
        shown = form;
        opened.push_back(form);
        ++shownCount;
        next();
        return true;
    }
    void update(gdialogSession&, const gdialogForm& form) override
    {
        shown = form;
        updates.push_back(form);
        next();
    }
    void close(gdialogSession&) override { ++closes; }

    std::vector<gdialogForm> opened;
    std::vector<gdialogForm> updates;
    int closes = 0;
    std::atomic<int> shownCount{0}; // windows opened; any thread may look
    bool closedByUser = false;
    bool cancelWhenDone = false;
    gdialogForm shown;
    gdialogSession* session = nullptr;

private:
    void next()
    {
        if (steps.empty()) {
            if (cancelWhenDone)
                cancel();
            return;
        }
        step s = std::move(steps.front());
        steps.pop_front();
        s(*this);
    }

    std::deque<step> steps;
    dialogPresenter* previous = nullptr;
};
