#pragma once
// Sign-on here or at a linked computer (dialog 163 "Entrer"), opened by the main frame's
// sign-on command while a remote station exists. "(Locale)" signs on here as dialog 162 does,
// except that a refusal empties the password and selects the name, and that the built-in
// administrator's first password is asked for when someone signs on as it while it has none.
// A remote station gets the request over its link: a peer below 511 answers nothing, so the
// dialog says the request was sent and ends; from 511 on the dialog waits, disabled under the
// wait cursor, for the answer that the main frame hands it (WM_USER+15), and every 500 ms
// checks that the link is still the one it asked on. A link that dropped or came up again
// meanwhile, a station that is not connected and a write that fails all show string 109 and
// give the fields back.
//
// While waiting the dialog is the main frame's waiting sign-on dialog; every way out of the
// wait clears that, so an answer that comes later finds nobody and changes nothing.
// User-interface thread.
#include <memory>

#include "base/gwindowMessages.h"
#include "network/gremoteStationRef.h"
#include "ui/qt/dialog.h"
#include "ui/qt/waitcursor.h"
#include "ui/dialogs/signOnFields.h"

class CStationComboBox;

constexpr uint32_t iddStationSignOn = 163;

class CStationSignOnDialog : public CSignOnFieldsDialog {
public:
    static constexpr uint32_t idStation = 1060;
    static constexpr uint32_t waitTimer = timerSignOnWait;
    static constexpr uint32_t waitCheckMs = 500;

    explicit CStationSignOnDialog(gwindow* parent = nullptr);
    ~CStationSignOnDialog() override;

    // The station the dialog opens on, in place of the active screen's.
    void presetStation(gremoteStation* station) { initialStation = station; }

    // The linked computer's answer: non-zero accepted (the dialog ends with OK), 0 refused
    // (it gives the fields back). Nothing unless the dialog waits.
    void remoteAnswer(uint64_t accepted);
    bool isWaiting() const { return pending.station != nullptr; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnTimer(uint32_t timerId) override;

private:
    void signOn() override;
    void signOnAt(gremoteStation* station, const gstr& name, const gstr& password);
    void startWaiting(gremoteStation* station);
    void stopWaiting();
    void linkLost();

    CStationComboBox* stations = nullptr; // in place of the template's list
    gremoteStationRef initialStation;
    // The station asked and its link's establishment count then; empty while idle.
    gremoteStationRef pending;
    int32_t pendingSerial = 0;
    std::unique_ptr<gwaitCursor> waitCursor;
};
