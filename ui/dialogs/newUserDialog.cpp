/*
 * Turns a name and a twice-typed password into an account in the caller's table. Each text change
 * re-evaluates OK through the password dialog's shared helper. OnOK makes its own checks rather
 * than using acceptNewPassword, which would empty the edits on refusal.
 */
#include "ui/dialogs/newUserDialog.h"

#include "base/gdigest.h"
#include "network/guser.h"
#include "platform/messagebox.h"
#include "resources/dialogs.h"
#include "resources/stringIds.h"
#include "ui/dialogs/newPasswordDialog.h"
#include "ui/windows/messageBoxes.h"

namespace {
// Passwords leave no copy behind in memory.
struct wipedText {
    gstr text;
    // As a destructor this runs on each way out of OnOK, refusals included.
    ~wipedText()
    {
        if (text.data)
            secureWipe(text.data, static_cast<size_t>(text.length));
    }
};
}

CNewUserDialog::CNewUserDialog(guserTable& table, gwindow* parent)
    : gdialog(dialogTemplateOrEmpty(iddNewUser), parent), accounts(table)
{}

CNewUserDialog::~CNewUserDialog() = default;

bool CNewUserDialog::OnInitDialog()
{
    enableItem(1, false);
    return true;
}

bool CNewUserDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if ((controlId == idName || controlId == idPassword || controlId == idVerification) && code == notifyEditChanged) {
        CNewPasswordDialog::enableOkWhenFilled(*this, {idName, idPassword, idVerification});
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

void CNewUserDialog::OnOK()
{
    const gstr name = itemText(idName);
    wipedText password{itemText(idPassword)};
    wipedText verification{itemText(idVerification)};
    int refusal = 0;
    // Only the first failed check is reported: a taken name hides a mismatch, and a mismatch hides
    // a short password.
    if (accounts.find(name))
        refusal = stringId::duplicateUserName;
    else if (!(password.text == verification.text))
        refusal = stringId::passwordMismatch;
    else if (password.text.length < CNewPasswordDialog::shortestPassword)
        refusal = stringId::passwordTooShort;
    if (refusal != 0) {
        gmessageBoxById(refusal, messageStyle::ok);
        return;
    }
    auto* user = new guser(false);
    user->name = name;
    user->setPassword(password.text);
    // Until enter succeeds the account belongs to this method, which deletes it on failure and
    // leaves the dialog open. Afterwards the table owns it, and created only points to it.
    if (!accounts.enter(user)) {
        delete user;
        return;
    }
    created = user;
    endDialog(1);
}
