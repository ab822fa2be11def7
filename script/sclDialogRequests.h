#pragma once
// The two link requests that run a script dialog on the computer a remote program works for.
// The show request carries the whole dialog and its values; its answer names the token that
// every later request for the dialog carries back, the pressed button (0 cancelled) and, after
// a button, the edited values, which go straight into the dialog's variables. The update
// request either closes the window there (sent without waiting, no answer) or carries the
// current values, the focus item and the changed lines, and waits for the next button.
//
// Answers are read on the link's receiving thread while the task's thread waits for them; a
// request that fails, or whose answer is malformed, leaves the button 0: cancelled.
#include <cstdint>

#include "base/glinkCode.h"
#include "script/sclLinkSession.h"

class sclDialog;

class sclDialogShowRequest : public sclLinkRequest {
public:
    explicit sclDialogShowRequest(sclDialog& dialog) : sclLinkRequest(linkCode::dialogDescription), dialog(dialog) {}
    void writePayload(gbyteStream& stream) override;
    // A button the dialog does not have is fsocketError::badData.
    void readAnswer(gbyteStream& stream) override;
    void failed() override { button = 0; }

    sclDialog& dialog;
    int32_t token = 0;
    int32_t button = 0;
};

class sclDialogUpdateRequest : public sclLinkRequest {
public:
    sclDialogUpdateRequest(sclDialog& dialog, int32_t token, bool closing)
        : sclLinkRequest(linkCode::dialogUpdate), dialog(dialog), token(token), closing(closing)
    {}
    void writePayload(gbyteStream& stream) override;
    // The first word of the answer is not used.
    void readAnswer(gbyteStream& stream) override;
    void failed() override { button = 0; }

    sclDialog& dialog;
    const int32_t token;
    const bool closing;
    int32_t button = 0;
};
