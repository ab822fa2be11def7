#pragma once
// Dialog 165 "Changer mot de passe": the signed-on user changes his own password, giving the
// old one first. The old password is checked before anything else, so a wrong one is refused
// even when the new ones agree (its edit emptied and focused); the new password then follows
// the rules of CNewPasswordDialog. On OK the record's digest becomes that of the new password
// under the same digest word, written under the sign-on lock, so a link that signs the user
// on is asked the same word before and after. The caller saves the accounts after OK; Cancel
// leaves the record as it was. User-interface thread.
#include <cstdint>

#include "ui/qt/dialog.h"

class guser;

constexpr uint32_t iddChangePassword = 165;

class CChangePasswordDialog : public gdialog {
public:
    enum : uint32_t {
        idOldPassword = 1058,
        idNewPassword = 1057,
        idVerification = 1059,
    };

    // The record must outlive the dialog.
    explicit CChangePasswordDialog(guser& user, gwindow* parent = nullptr);
    ~CChangePasswordDialog() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    guser& record;
};
