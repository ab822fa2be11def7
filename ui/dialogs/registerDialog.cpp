/*
 * Keeps the dialog entered in the register-dialog list from initialisation to destruction, and
 * ends it when the station's close message arrives.
 */
#include "ui/dialogs/registerDialog.h"

#include "registers/gregisterDialogs.h"

CRegisterDialog::~CRegisterDialog()
{
    if (entered)
        leaveRegisterDialog(handle());
}

bool CRegisterDialog::OnInitDialog()
{
    closedUnder = false;
    enterRegisterDialog(handle());
    entered = true;
    return OnInitRegisterDialog();
}

void CRegisterDialog::OnDestroy()
{
    if (entered)
        leaveRegisterDialog(handle());
    entered = false;
    gdialog::OnDestroy();
}

int64_t CRegisterDialog::OnMessage(gwindowMessage& message)
{
    if (message.message != msgCloseRegisterDialog)
        return gdialog::OnMessage(message);
    // A repeated close message finds the flag set and does nothing more.
    if (!closedUnder) {
        closedUnder = true;
        OnStationClosing();
        endDialog(2);
    }
    return 0;
}
