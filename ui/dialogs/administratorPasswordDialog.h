#pragma once
// The built-in administrator's first password (dialog 2300 "Mot de passe de l'administrateur").
// Its default password is made of control characters that no keyboard types: until the person
// at the machine gives it another, nobody can sign on with a level. The dialog says so and
// takes the new password twice, with the rules of every new password; OK gives it to the
// built-in user and saves the accounts, "Plus tard" changes nothing. User-interface thread.
#include <cstdint>

#include "ui/dialogs/newPasswordDialog.h"

constexpr uint32_t iddAdministratorPassword = 2300;

class CAdministratorPasswordDialog : public CNewPasswordDialog {
public:
    // What the dialog says of the missing password: a console that follows stations says what
    // its own operator loses, and that the stations it follows take their own accounts, in two
    // lines more, the controls below moved down.
    static constexpr uint32_t idExplanation = 1060;
    static constexpr uint32_t idNewPasswordLabel = 1061;
    static constexpr uint32_t idVerificationLabel = 1062;

    explicit CAdministratorPasswordDialog(gwindow* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// While the built-in user still has its default password, asks for its first one: true when
// it has a password of its own afterwards (given now or already).
bool offerAdministratorPassword(gwindow* parent);
