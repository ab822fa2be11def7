#include "platform/userverification.h"

#include <atomic>
#include <tuple>

#include "platform/uithread.h"

namespace {
std::atomic<userVerificationPresenter*> presenterInForce{nullptr};
}

userVerificationPresenter* userVerificationPresenter::install(userVerificationPresenter* presenter)
{
    return presenterInForce.exchange(presenter);
}

userVerificationPresenter* userVerificationPresenter::current()
{
    return presenterInForce.load();
}

bool askUserVerification(const guserVerificationRequest& request, std::string& name, std::string& password)
{
    auto answer = askUiThread([request] {
        std::string typedName, typedPassword;
        userVerificationPresenter* presenter = presenterInForce.load();
        bool confirmed = presenter && presenter->askUser(request, typedName, typedPassword);
        return std::make_tuple(confirmed, typedName, typedPassword);
    });
    if (!answer || !std::get<0>(*answer))
        return false;
    name = std::get<1>(*answer);
    password = std::get<2>(*answer);
    return true;
}
