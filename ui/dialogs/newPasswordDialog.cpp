/*
 * Takes a new password typed twice and holds it for the caller. The check and the enabling of OK
 * are static and work on the dialog they are given, so other dialogs can share them. takePassword
 * joins reading, checking and wiping, and OnOK ends the dialog only when it succeeds.
 */
#include "ui/dialogs/newPasswordDialog.h"

#include "base/gdigest.h"
#include "platform/messagebox.h"
#include "ui/qt/fieldcontrols.h"
#include "resources/dialogs.h"
#include "resources/stringIds.h"
#include "ui/windows/messageBoxes.h"

namespace {
void wipe(gstr& text)
{
    // The bytes are overwritten before clear, while the pointer and length still describe them.
    if (text.data)
        secureWipe(text.data, static_cast<size_t>(text.length));
    text.clear();
}
}

CNewPasswordDialog::CNewPasswordDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddNewPassword), parent) {}

CNewPasswordDialog::CNewPasswordDialog(const gdialogTemplate& dialogTemplate, gwindow* parent) : gdialog(dialogTemplate, parent)
{}

// password() returns a reference to this member, so the caller must use it before the dialog is
// destroyed.
CNewPasswordDialog::~CNewPasswordDialog() { wipe(newPassword); }

bool CNewPasswordDialog::acceptNewPassword(gdialog& dialog, const gstr& password, const gstr& verification)
{
    int refusal = 0;
    // The comparison comes first: two entries that are both short and different get the mismatch
    // message.
    if (!(password == verification))
        refusal = stringId::passwordMismatch;
    else if (password.length < shortestPassword)
        refusal = stringId::passwordTooShort;
    if (refusal == 0)
        return true;
    gmessageBoxById(refusal, messageStyle::ok);
    dialog.setItemText(idNewPassword, gstr::emptyString);
    dialog.setItemText(idVerification, gstr::emptyString);
    dialog.enableItem(1, false);
    selectEditText(dialog.item(idNewPassword));
    return false;
}

void CNewPasswordDialog::enableOkWhenFilled(gdialog& dialog, std::initializer_list<uint32_t> edits)
{
    bool filled = true;
    for (uint32_t id : edits)
        filled = filled && !dialog.itemText(id).isEmpty();
    dialog.enableItem(1, filled);
}

bool CNewPasswordDialog::OnInitDialog()
{
    enableItem(1, false);
    return true;
}

bool CNewPasswordDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if ((controlId == idNewPassword || controlId == idVerification) && code == notifyEditChanged) {
        enableOkWhenFilled(*this, {idNewPassword, idVerification});
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

bool CNewPasswordDialog::takePassword()
{
    // Wiped before the assignment, which would replace an earlier password without overwriting its
    // bytes.
    wipe(newPassword);
    newPassword = itemText(idNewPassword);
    gstr verification = itemText(idVerification);
    const bool accepted = acceptNewPassword(*this, newPassword, verification);
    wipe(verification);
    // After a refusal password() is empty, not the rejected text.
    if (!accepted)
        wipe(newPassword);
    return accepted;
}

void CNewPasswordDialog::OnOK()
{
    if (takePassword())
        endDialog(1);
}
