#pragma once
// Sign-on at this computer (dialog 162 "Entrer"), opened by the main frame's sign-on command
// while no remote station exists. The sign-on service decides, journals and shows its own
// refusal; a refusal empties the password and selects the name. The service's delay after repeated
// refusals waits without blocking the user-interface thread, and OK stays disabled until
// it has passed, so a second press never makes a second request. The built-in user's first
// sign-on with the default password asks for a new one (dialog 205) before the dialog ends;
// Cancel there signs the user off again. Results: 1 signed on, 2 nobody was.
#include "ui/qt/dialog.h"
#include "ui/dialogs/signOnFields.h"

constexpr uint32_t iddSignOn = 162;

class CSignOnDialog : public CSignOnFieldsDialog {
public:
    explicit CSignOnDialog(gwindow* parent = nullptr);

    // The name the dialog opens with, the focus then in the password.
    void presetName(const gstr& name) { initialName = name; }

protected:
    bool OnInitDialog() override;

private:
    void signOn() override;

    gstr initialName;
};

// The sign-on of this computer as the dialogs ask it: true when a user is signed on. With the
// default password, the new password is asked for first (parent: the dialog asking); giving
// it up signs the user off again.
bool signOnHere(const gstr& name, const gstr& password, gwindow* parent);
