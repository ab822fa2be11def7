#pragma once
// The sign-on that a computer asks for before it hands out its station (dialog 1551
// "<station> - Vérification d'usager"). The link thread does the exchange: OK hands it the
// name and password and waits for its verdict under the wait cursor, handling events, with OK
// disabled. Accepted ends the dialog with 1; refused (the link thread has said so) empties the
// password and selects the name; a link error ends it with 3, its code kept. Annuler tells the
// link thread that the user gave up and ends with 2. A link thread that leaves while nothing
// is asked of it ends the dialog with 3 at the next look (every 500 ms).
// User-interface thread.
#include <cstdint>

#include "base/gwindowMessages.h"
#include "ui/qt/dialog.h"
#include "platform/userverification.h"
#include "ui/dialogs/signOnFields.h"

constexpr uint32_t iddUserVerification = 1551;

class CUserVerificationDialog : public CSignOnFieldsDialog {
public:
    static constexpr uint32_t idText = 1288;
    static constexpr int64_t linkFailed = 3;
    static constexpr uint32_t lookTimer = timerUserVerificationLook;

    CUserVerificationDialog(const guserVerificationRequest& request, guserVerificationExchange& exchange,
                            gwindow* parent = nullptr);

    // The link's error code (fsocketError) after a result of 3.
    int32_t errorCode() const { return linkError; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnTimer(uint32_t timerId) override;

private:
    void signOn() override;

    const guserVerificationRequest& request;
    guserVerificationExchange& exchange;
    int32_t linkError = 0;
};

// The presenter the console installs (the main frame does, while it exists): the dialog, run
// modally over the main frame.
userVerificationPresenter& userVerificationDialogs();
