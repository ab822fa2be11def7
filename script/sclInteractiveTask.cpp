#include "script/sclInteractiveTask.h"

#include "platform/messagebox.h"
#include "script/sclError.h"
#include "script/sclSource.h"

void sclInteractiveTask::reportError(const sclError& error, sclSource& program)
{
    if (!mayStart())
        return;
    gstr text = scriptErrorMessage(program.getName(), error.number);
    showMessage(text.c_str(), messageStyle::ok | messageStyle::iconStop);
}

int sclInteractiveTask::doPrint(int32_t kind, const gstr& text)
{
    if (!mayStart())
        return 0;
    uint32_t icon = kind == 0 ? messageStyle::iconInformation : kind == 2 ? messageStyle::iconStop : 0;
    showMessage(text.c_str(), messageStyle::ok | icon);
    return 1;
}

int sclInteractiveTask::doConfirm(int32_t kind, const gstr& text)
{
    if (!mayStart())
        return 0;
    messageAnswer answer = showMessage(text.c_str(), kind ? messageStyle::yesNo : messageStyle::okCancel);
    return answer == messageAnswer::yes || answer == messageAnswer::ok ? 1 : 0;
}

gstr sclInteractiveTask::getTriggerName() { return gstr(""); }
