#include "platform/messagebox.h"

#include <atomic>

namespace {
std::atomic<messagePresenter*> presenterInForce{nullptr};
}

messagePresenter* messagePresenter::install(messagePresenter* presenter)
{
    return presenterInForce.exchange(presenter);
}

messageAnswer showMessage(const char* text, uint32_t style)
{
    messagePresenter* presenter = presenterInForce.load();
    if (!presenter)
        return messageAnswer::none;
    return presenter->show(text, style);
}
