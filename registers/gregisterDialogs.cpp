/*
 * Keeps the list of open register dialogs behind one mutex, and closes them all from a copy of
 * that list.
 */
#include "registers/gregisterDialogs.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
std::mutex dialogsLock;

std::vector<gwindowHandle>& openDialogs()
{
    // Built on the first call; callers hold dialogsLock for as long as they use the reference.
    static std::vector<gwindowHandle> dialogs;
    return dialogs;
}
}

void enterRegisterDialog(gwindowHandle dialog)
{
    if (dialog == noWindow)
        return;
    std::lock_guard lock(dialogsLock);
    std::vector<gwindowHandle>& dialogs = openDialogs();
    // A handle entered again is not added twice, so each dialog gets one close message.
    if (std::find(dialogs.begin(), dialogs.end(), dialog) == dialogs.end())
        dialogs.push_back(dialog);
}

void leaveRegisterDialog(gwindowHandle dialog)
{
    std::lock_guard lock(dialogsLock);
    std::vector<gwindowHandle>& dialogs = openDialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
}

int32_t closeRegisterDialogs()
{
    std::vector<gwindowHandle> dialogs;
    {
        std::lock_guard lock(dialogsLock);
        dialogs = openDialogs();
    }
    // The newest first: a dialog opened from another closes before the one under it.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        sendWindowMessage(*it, msgCloseRegisterDialog);
    // Counts the dialogs that were sent the message, whether or not they have left the list since.
    return static_cast<int32_t>(dialogs.size());
}
