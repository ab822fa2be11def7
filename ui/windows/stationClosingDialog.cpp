#include "ui/windows/stationClosingDialog.h"

#include "resources/dialogs.h"
#include "script/sclThreadTask.h"

CStationClosingDialog::CStationClosingDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddStationClosing), parent) {}

bool CStationClosingDialog::OnInitDialog()
{
    // Without a thread nobody would end the window: it ends as when the programs outlived their
    // bound, and the close goes on to ending them.
    if (!CWaitForCloseThread::start(handle())) {
        journalRefusedThread(threadUse::closingWait);
        postWindowMessage(handle(), msgTasksEnded, 0);
    } else {
        threadStarted(threadUse::closingWait);
    }
    return true;
}

int64_t CStationClosingDialog::OnMessage(gwindowMessage& message)
{
    if (message.message == msgTasksEnded) {
        endDialog(message.wParam ? 1 : 2);
        return 0;
    }
    return gdialog::OnMessage(message);
}

CWaitForCloseThread::CWaitForCloseThread(gwindowHandle dialog) : CGUIThread(nullptr, nullptr), dialog(dialog) {}

bool CWaitForCloseThread::start(gwindowHandle dialog) { return (new CWaitForCloseThread(dialog))->createThread(); }

int CWaitForCloseThread::run()
{
    int ended = sclThreadTask::endTasks();
    // The window may have ended meanwhile: its handle then leads nowhere and the answer is freed.
    postWindowMessage(dialog, msgTasksEnded, static_cast<uint64_t>(ended));
    return 0;
}
