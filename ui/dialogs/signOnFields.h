#pragma once
// The name and password fields that the sign-on dialogs share (162, 163, 1551), with their OK
// button 1158, an ordinary push button. OK is enabled exactly while both fields hold text and
// the dialog is not busy with a sign-on. While the name has the focus the dialog's default is
// the command 1, which only moves the focus on: Enter in the name goes to the password, Enter
// in the password presses OK. User-interface thread.
#include <cstdint>

#include "base/gstr.h"
#include "ui/qt/dialog.h"

class CSignOnFields {
public:
    static constexpr uint32_t idName = 1058;
    static constexpr uint32_t idPassword = 1057;
    static constexpr uint32_t idSignOn = 1158;

    explicit CSignOnFields(gdialog& dialog) : dialog(dialog) {}

    // From the dialog's initialisation: the default button starts to follow the focus.
    void attach();
    // From the dialog's control notifications: true for a change of either field, which
    // re-evaluates OK.
    bool noteEditChange(uint32_t controlId, uint32_t code);
    // The command 1: the focus moves to the next control.
    void moveToNextField();
    void updateSignOnButton();
    // While busy (a sign-on under way, its delay included) OK stays disabled, however the
    // fields change.
    void setBusy(bool on);
    bool isBusy() const { return busy; }

    gstr name() const;
    gstr password() const;
    // After a refusal: the password emptied, the focus in the name with all of it selected,
    // the default back to the command 1.
    void reset();

private:
    gdialog& dialog;
    bool busy = false;
};

// A dialog built on those fields: Enter moves the focus on, either field's change re-evaluates
// OK, and OK's click starts the derived dialog's sign-on.
class CSignOnFieldsDialog : public gdialog {
protected:
    CSignOnFieldsDialog(const gdialogTemplate& dialogTemplate, gwindow* parent) : gdialog(dialogTemplate, parent), fields(*this)
    {}

    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;
    virtual void signOn() = 0;

    CSignOnFields fields;
};
