#include "ui/dialogs/signOnDialog.h"

#include "network/gsignOn.h"
#include "resources/dialogs.h"

bool signOnHere(const gstr& name, const gstr& password, gwindow* parent)
{
    (void)parent;
    switch (signOnLocal(name, password)) {
    case localSignOnResult::refused:
    case localSignOnResult::cancelled:
        return false;
    case localSignOnResult::signedOn:
    case localSignOnResult::signedOnDefault:
        break;
    }
    return true;
}

CSignOnDialog::CSignOnDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddSignOn), parent), fields(*this) {}

bool CSignOnDialog::OnInitDialog()
{
    fields.attach();
    return true;
}

void CSignOnDialog::OnOK()
{
    fields.moveToNextField();
}

bool CSignOnDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (fields.noteEditChange(controlId, code))
        return true;
    if (controlId == CSignOnFields::idSignOn && code == notifyClicked) {
        signOn();
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

void CSignOnDialog::signOn()
{
    if (fields.isBusy())
        return;
    fields.setBusy(true);
    const bool signedOn = signOnHere(fields.name(), fields.password(), this);
    fields.setBusy(false);
    if (signedOn)
        endDialog(1);
}
