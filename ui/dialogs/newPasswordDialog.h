#pragma once
// Dialog 205 "Changer mot de passe": a new password typed twice. OK stays disabled while
// either edit is empty; a verification that differs, or a password of fewer than five
// characters, is refused with its message, both edits emptied and the focus on the first, and
// the dialog stays open. After OK the caller takes the password (Windows-1252 bytes, as every
// digest of the console is made from) and makes the digest itself. User-interface thread.
#include <cstdint>
#include <initializer_list>

#include "base/gstr.h"
#include "network/guser.h"
#include "ui/qt/dialog.h"

constexpr uint32_t iddNewPassword = 205;

class CNewPasswordDialog : public gdialog {
public:
    // Controls shared with dialog 165.
    enum : uint32_t {
        idNewPassword = 1057,
        idVerification = 1059,
    };
    static constexpr int32_t shortestPassword = shortestUserPassword;

    explicit CNewPasswordDialog(gwindow* parent = nullptr);
    ~CNewPasswordDialog() override;

    // The password given, once the dialog ended with OK; wiped with the dialog.
    const gstr& password() const { return newPassword; }

    // The rules of a new password, on a dialog with the two edits: true when they hold the
    // same text of five characters or more; otherwise the message, OK disabled, both edits
    // emptied and the first focused.
    static bool acceptNewPassword(gdialog& dialog, const gstr& password, const gstr& verification);
    // OK is enabled exactly while every one of the edits holds a character.
    static void enableOkWhenFilled(gdialog& dialog, std::initializer_list<uint32_t> edits);

protected:
    // Another dialog with the two edits and the same rules.
    CNewPasswordDialog(const gdialogTemplate& dialogTemplate, gwindow* parent);

    bool OnInitDialog() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;
    // The edits' password once it follows the rules (password() gives it); false after the
    // refusal's message.
    bool takePassword();

private:
    gstr newPassword;
};
