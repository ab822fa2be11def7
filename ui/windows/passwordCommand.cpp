#include "ui/windows/passwordCommand.h"

#include "base/gsyncObjects.h"
#include "definition/gsignOnState.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "ui/qt/window.h"
#include "ui/dialogs/changePasswordDialog.h"

namespace {
// The record of the user signed on here; the local level is 0 while the sign-on belongs to a
// link session or a serial-bus port, whose users may not change a password at this keyboard.
guser* localSignedOnUser()
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    if (!isSignedOn() || localSecurityLevels().userLevel.load() < userLevelNone)
        return nullptr;
    return userTable().find(signedOnName());
}
}

void bindChangePasswordCommand(gcommandTarget& frame)
{
    frame.onCommand(idChangePassword, [] {
        guser* user = localSignedOnUser();
        if (!user)
            return;
        CChangePasswordDialog dialog(*user);
        if (dialog.doModal() == 1)
            saveUsers();
    });
    frame.onUpdate(idChangePassword, [](gcommandUi& ui) { ui.enable(localSignedOnUser() != nullptr); });
}
