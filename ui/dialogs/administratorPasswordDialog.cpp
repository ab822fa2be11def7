#include "ui/dialogs/administratorPasswordDialog.h"

#include "network/gremoteStationTable.h"
#include "network/gremoteStationView.h"
#include "network/gsignOn.h"
#include "platform/messagebox.h"
#include "platform/textcodec.h"
#include "resources/dialogs.h"

namespace {
constexpr int followerExplanationText = 60411;
// The follower's text takes two lines more (dialog units).
constexpr int32_t followerExtraHeight = 16;
}

CAdministratorPasswordDialog::CAdministratorPasswordDialog(gwindow* parent)
    : CNewPasswordDialog(dialogTemplateOrEmpty(iddAdministratorPassword), parent)
{}

bool CAdministratorPasswordDialog::OnInitDialog()
{
    // Whatever is followed from here is signed on at with its own accounts.
    bool follows = false;
    for (const gremoteStationRef& ref : remoteStationTable().stations())
        follows = follows || getStationLinkState(ref.station) != gremoteStationView::linkEnded;
    if (follows) {
        setItemText(idExplanation, gstr::loaded(followerExplanationText));
        const int32_t more = mapDialogRect({0, 0, 0, followerExtraHeight}).bottom;
        grect text = itemRect(idExplanation);
        text.bottom += more;
        moveItem(idExplanation, text);
        for (uint32_t id : {idNewPasswordLabel, uint32_t{idNewPassword}, idVerificationLabel, uint32_t{idVerification}, 1u, 2u}) {
            grect place = itemRect(id);
            place.top += more;
            place.bottom += more;
            moveItem(id, place);
        }
        const grect client = clientRect();
        resizeClient(client.width(), client.height() + more);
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
