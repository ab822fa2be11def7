/*
 * Replaces the password in the caller's user record after checking the old one. Each change in the
 * three edits has OK's state worked out again; OK then compares the old password, lets
 * CNewPasswordDialog judge the new pair, and only after both writes the record. A refusal at
 * either step returns with the dialog open and the record untouched.
 */
#include "ui/dialogs/changePasswordDialog.h"

#include "base/gdigest.h"
#include "base/gsyncObjects.h"
#include "definition/gsignOnState.h"
#include "network/guser.h"
#include "platform/messagebox.h"
#include "ui/qt/fieldcontrols.h"
#include "resources/dialogs.h"
#include "ui/dialogs/newPasswordDialog.h"
#include "ui/windows/messageBoxes.h"

namespace {
constexpr int textWrongOldPassword = 137;

// The typed texts are wiped once read.
struct typedText : gstr {
    explicit typedText(const gstr& text) : gstr(text) {}
    // Runs on every return from OnOK, refusals included, and before the base class's destructor,
    // while data still points at the text.
    ~typedText()
    {
        if (data)
            secureWipe(data, static_cast<size_t>(length));
    }
};
}

CChangePasswordDialog::CChangePasswordDialog(guser& user, gwindow* parent)
    : gdialog(dialogTemplateOrEmpty(iddChangePassword), parent), record(user)
{}

CChangePasswordDialog::~CChangePasswordDialog() = default;

bool CChangePasswordDialog::OnInitDialog()
{
    enableItem(1, false);
    return true;
}

bool CChangePasswordDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if ((controlId == idOldPassword || controlId == idNewPassword || controlId == idVerification) && code == notifyEditChanged) {
        CNewPasswordDialog::enableOkWhenFilled(*this, {idOldPassword, idNewPassword, idVerification});
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

void CChangePasswordDialog::OnOK()
{
    const typedText oldPassword(itemText(idOldPassword));
    const typedText newPassword(itemText(idNewPassword));
    const typedText verification(itemText(idVerification));
    if (!record.hasPassword(oldPassword)) {
        gmessageBoxById(textWrongOldPassword, messageStyle::ok);
        // The old password has to be typed again, and that change brings OK back through
        // OnControlNotify.
        enableItem(1, false);
        setItemText(idOldPassword, gstr::emptyString);
        selectEditText(item(idOldPassword));
        return;
    }
    if (!CNewPasswordDialog::acceptNewPassword(*this, newPassword, verification))
        return;
    {
        // Link sessions read the digest under the sign-on lock.
        gmutexLock hold(localSecurityLevels().signOnLock);
        // The lock is needed for the write alone and is released before the dialog ends.
        record.setPassword(newPassword);
    }
    endDialog(1);
}
