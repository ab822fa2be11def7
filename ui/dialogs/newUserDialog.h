#pragma once
// Dialog 206 "Nouvel usager": a new account's name and password, typed twice, for the users
// dialog's copy of the table. OK is enabled exactly while the three edits hold text. A name
// the table has, a verification that differs or a password of fewer than five characters is
// refused with its message and the dialog stays open with what was typed; otherwise the
// account (level "Aucune", no session limit) enters the table and the dialog ends with OK.
// Names are kept byte for byte as typed, blanks included. User-interface thread.
#include <cstdint>

#include "ui/qt/dialog.h"

class guser;
class guserTable;

constexpr uint32_t iddNewUser = 206;

class CNewUserDialog : public gdialog {
public:
    enum : uint32_t {
        idName = 1146,
        idPassword = 1057,
        idVerification = 1059,
    };

    // The table must outlive the dialog.
    explicit CNewUserDialog(guserTable& table, gwindow* parent = nullptr);
    ~CNewUserDialog() override;

    // The account entered into the table, once the dialog ended with OK; the table owns it.
    guser* createdUser() const { return created; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    guserTable& accounts;
    guser* created = nullptr;
};
