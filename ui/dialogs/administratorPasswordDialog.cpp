#include "ui/dialogs/administratorPasswordDialog.h"

#include "network/gremoteStationTable.h"
#include "network/gremoteStationView.h"
#include "network/gsignOn.h"
#include "platform/messagebox.h"
#include "platform/textcodec.h"
#include "resources/dialogs.h"

namespace {
constexpr int followerExplanationText = 60411;
}

CAdministratorPasswordDialog::CAdministratorPasswordDialog(gwindow* parent)
    : CNewPasswordDialog(dialogTemplateOrEmpty(iddAdministratorPassword), parent)
{}

bool CAdministratorPasswordDialog::OnInitDialog()
{
    // Whatever is followed from here is signed on at with its own accounts.
    for (const gremoteStationRef& ref : remoteStationTable().stations())
        if (getStationLinkState(ref.station) != gremoteStationView::linkEnded) {
            setItemText(idExplanation, gstr::loaded(followerExplanationText));
            break;
        }
    return CNewPasswordDialog::OnInitDialog();
}

void CAdministratorPasswordDialog::OnOK()
{
    if (!takePassword())
        return;
    switch (setBuiltInUserFirstPassword(password())) {
    case firstPasswordResult::set:
    case firstPasswordResult::notSaved: // in force for this run; the failure was told
        endDialog(1);
        return;
    case firstPasswordResult::alreadySet:
        // Given meanwhile (another dialog, the command line and a restart): this one is not
        // the administrator's to overwrite.
        showMessage(utf8ToCp1252("L'administrateur du système a déjà un mot de passe\u00a0: celui-ci n'a pas été pris.").c_str(),
                    messageStyle::ok | messageStyle::iconInformation);
        endDialog(2);
        return;
    case firstPasswordResult::tooShort:
        // takePassword refused it already.
        return;
    }
}

bool offerAdministratorPassword(gwindow* parent)
{
    if (!builtInUserNeedsPassword())
        return true;
    CAdministratorPasswordDialog dialog(parent);
    dialog.doModal();
    return !builtInUserNeedsPassword();
}
