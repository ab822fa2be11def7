/*
 * Routes script error reports from any thread to one process-wide presenter, held in an atomic
 * pointer that is borrowed, never deleted here: an installed presenter must outlive its use.
 */
#include "platform/programerror.h"

#include <atomic>

#include "platform/messagebox.h"

namespace {
std::atomic<programErrorPresenter*> presenterInForce{nullptr};
}

programErrorPresenter* programErrorPresenter::install(programErrorPresenter* presenter)
{
    return presenterInForce.exchange(presenter);
}

programErrorPresenter* programErrorPresenter::current() { return presenterInForce.load(); }

void showProgramError(const gprogramErrorReport& report)
{
    if (programErrorPresenter* presenter = presenterInForce.load()) {
        presenter->show(report);
        return;
    }
    showMessage(report.message.value_or(std::string()).c_str(), messageStyle::ok | messageStyle::iconStop);
}

reportHandOver postProgramError(const gprogramErrorReport& report)
{
    // The pointer is loaded once, so an install meanwhile cannot change it between test and call.
    programErrorPresenter* presenter = presenterInForce.load();
    return presenter ? presenter->post(report) : reportHandOver::noWindowYet;
}
