#include "script/sclInteractiveTask.h"

#include <string>

#include "platform/messagebox.h"
#include "script/sclDialog.h"
#include "script/sclError.h"
#include "script/sclErrorReport.h"
#include "script/sclSource.h"

void sclInteractiveTask::reportError(const sclError& error, sclSource& program)
{
    if (!mayStart())
        return;
    showProgramErrorReport(program.getName(), error);
}

int sclInteractiveTask::doPrint(int32_t kind, const gstr& text)
{
    if (!mayStart())
        return 0;
    uint32_t icon = kind == informationMessage ? messageStyle::iconInformation : kind == errorMessage ? messageStyle::iconStop : 0;
    showMessage(text.c_str(), messageStyle::ok | icon);
    return 1;
}

int sclInteractiveTask::doConfirm(int32_t kind, const gstr& text)
{
    if (!mayStart())
        return 0;
    messageAnswer answer = showMessage(text.c_str(), kind == yesNoQuestion ? messageStyle::yesNo : messageStyle::okCancel);
    return answer == messageAnswer::yes || answer == messageAnswer::ok ? 1 : 0;
}

int sclInteractiveTask::doInput(const gstr& prompt, gstr& text)
{
    if (!mayStart())
        return 0;
    gstr name = getProgramName();
    gtextInputRequest request;
    request.caption.assign(name.data ? name.data : "", static_cast<size_t>(name.length));
    request.prompt.assign(prompt.data ? prompt.data : "", static_cast<size_t>(prompt.length));
    request.stay = [] { return mayStart() != 0; };
    std::string value(text.data ? text.data : "", static_cast<size_t>(text.length));
    if (!askTextInput(request, value))
        return 0;
    text.assign(value.data(), static_cast<int32_t>(value.size()));
    return 1;
}

int32_t sclInteractiveTask::doDialog(sclDialog& dialog)
{
    if (!mayStart())
        return 0;
    dialog.ownerAlive = [] { return mayStart() != 0; };
    return dialog.run(getForceEvent());
}
