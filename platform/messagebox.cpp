#include "platform/messagebox.h"

#include <atomic>
#include <functional>
#include <memory>

#include "platform/modalGuard.h"
#include "platform/shownText.h"
#include "platform/uithread.h"

const char applicationCaption[] = "M.O.R.V.I.K.";

namespace {
std::atomic<bool> mainWindowOwnsBoxes{false};
}

void setMainWindowOwnsMessageBoxes(bool on) { mainWindowOwnsBoxes = on; }

bool mainWindowOwnsMessageBoxes() { return mainWindowOwnsBoxes; }

namespace {
std::atomic<messagePresenter*> presenterInForce{nullptr};

// A box whose owner goes away closes itself at its stay check, but its loop returns only once
// what runs above it on the user-interface thread returns, and that may be a command waiting
// for the owner to end (a station closed from the command socket). The asker is let go as soon
// as the check says so; the box then belongs to the work alone, and its own check is not asked
// again.
std::function<bool()> releasingStay(std::function<bool()> stay, std::shared_ptr<gcallCancel> released)
{
    if (!stay)
        return stay;
    return [stay = std::move(stay), released = std::move(released)] {
        if (released->isCancelled() || !stay()) {
            released->cancel();
            return false;
        }
        return true;
    };
}
}

bool messagePresenter::chooseFile(const gfileRequest&, std::string&) { return false; }

messageAnswer messagePresenter::showBound(const gboundMessage& box)
{
    if (box.caption.empty())
        return show(box.text.c_str(), box.style);
    return show((box.caption + "\n\n" + box.text).c_str(), box.style);
}

bool messagePresenter::askText(const gtextInputRequest&, std::string&) { return false; }

messagePresenter* messagePresenter::install(messagePresenter* presenter) { return presenterInForce.exchange(presenter); }

messagePresenter* messagePresenter::current() { return presenterInForce.load(); }

uint32_t completeMessageStyle(uint32_t style)
{
    using namespace messageStyle;
    if (style & iconMask)
        return style;
    switch (style & buttonsMask) {
    case ok:
    case okCancel:
    case yesNoCancel: return style | iconExclamation;
    case yesNo: return style | iconQuestion;
    default: return style;
    }
}

messageAnswer showMessage(const char* text, uint32_t style)
{
    refuseModalUnderLock("a message box");
    uint32_t full = completeMessageStyle(style);
    std::string copy = shownText(text ? text : "");
    auto answer = askUiThread([copy, full] {
        messagePresenter* presenter = presenterInForce.load();
        return presenter ? presenter->show(copy.c_str(), full) : messageAnswer::none;
    });
    return answer.value_or(messageAnswer::none);
}

messageAnswer showBoundMessage(const gboundMessage& box)
{
    refuseModalUnderLock("a message box");
    // The style travels whole: a bound box without an icon shows none.
    gboundMessage shown;
    shown.caption = shownText(box.caption);
    shown.text = shownText(box.text);
    shown.style = box.style;
    auto released = std::make_shared<gcallCancel>();
    shown.stay = releasingStay(box.stay, released);
    // Let go, the asker has the answer that changes nothing.
    auto answer = askUiThread(
        [full = std::move(shown), released] {
            messagePresenter* presenter = presenterInForce.load();
            return presenter ? presenter->showBound(full) : messageAnswer::none;
        },
        released.get());
    return answer.value_or(messageAnswer::none);
}

bool chooseFileName(const gfileRequest& request, std::string& path)
{
    refuseModalUnderLock("the file chooser");
    auto answer = askUiThread([request, path]() mutable {
        messagePresenter* presenter = presenterInForce.load();
        bool chosen = presenter && presenter->chooseFile(request, path);
        return std::make_pair(chosen, path);
    });
    if (!answer || !answer->first)
        return false;
    path = answer->second;
    return true;
}

bool askTextInput(const gtextInputRequest& request, std::string& text)
{
    refuseModalUnderLock("the text input");
    gtextInputRequest shown = request;
    shown.caption = shownText(request.caption);
    shown.prompt = shownText(request.prompt);
    auto released = std::make_shared<gcallCancel>();
    shown.stay = releasingStay(request.stay, released);
    auto answer = askUiThread(
        [request = std::move(shown), text, released]() mutable {
            messagePresenter* presenter = presenterInForce.load();
            bool confirmed = presenter && presenter->askText(request, text);
            return std::make_pair(confirmed, text);
        },
        released.get());
    if (!answer || !answer->first)
        return false;
    text = answer->second;
    return true;
}
