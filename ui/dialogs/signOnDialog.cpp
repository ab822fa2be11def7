/*
 * Signs a user on at this computer. The dialog hands the shared fields' text to signOnHere(),
 * which asks the sign-on service and, after a default password, demands a new one while the user
 * is already signed on. A true result ends the dialog; a false one gives the fields back.
 */
#include "ui/dialogs/signOnDialog.h"

#include "definition/gsignOnState.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "resources/dialogs.h"
#include "ui/dialogs/newPasswordDialog.h"

bool signOnHere(const gstr& name, const gstr& password, gwindow* parent)
{
    switch (signOnLocal(name, password)) {
    case localSignOnResult::refused:
    case localSignOnResult::cancelled: return false;
    case localSignOnResult::signedOn: return true;
    case localSignOnResult::signedOnDefault: break;
    }
    // The built-in user's default password is known to everyone: it serves once, to give a
    // new one.
    CNewPasswordDialog newPassword(parent);
    // Already signed on by now, so giving up has to sign off.
    if (newPassword.doModal() != 1) {
        signOff(nullptr, nullptr);
        return false;
    }
    {
        // Link sessions read the digest under the sign-on lock.
        gmutexLock hold(localSecurityLevels().signOnLock);
        if (guser* user = userTable().find(name))
            user->setPassword(newPassword.password());
    }
    saveUsers();
    return true;
}

CSignOnDialog::CSignOnDialog(gwindow* parent) : CSignOnFieldsDialog(dialogTemplateOrEmpty(iddSignOn), parent) {}

bool CSignOnDialog::OnInitDialog()
{
    if (initialName.isEmpty()) {
        fields.attach();
        return true;
    }
    setItemText(CSignOnFields::idName, initialName);
    fields.attach();
    if (QWidget* password = item(CSignOnFields::idPassword))
        password->setFocus(Qt::OtherFocusReason);
    // The watcher in attach() follows only the name's focus, so with the password focused first
    // the default is set here.
    setDefaultId(CSignOnFields::idSignOn);
    return true;
}

void CSignOnDialog::signOn()
{
    if (fields.isBusy())
        return;
    // The service may wait while this thread goes on handling input; the busy mark turns away a
    // second press.
    fields.setBusy(true);
    const bool signedOn = signOnHere(fields.name(), fields.password(), this);
    fields.setBusy(false);
    if (signedOn)
        endDialog(1);
    else
        fields.reset();
}
