#pragma once
// Dialog 134 "Brancher à autre ordinateur": the operator types a host name or a dotted IPv4
// address, or picks a computer remembered from earlier connections, for a computer the
// network probe did not find. OK resolves it and, when it is found, remembers it first in
// the remote computers list with the station name kept for it, and ends the dialog with 1.
//
// The look-ups go through the name service in force (platform/resolver.h), each bounded by
// lookUpBound; the window keeps handling events meanwhile, and Cancel gives the look-up up
// at once. A dotted address is looked up in reverse; a name forward, then its first address
// in reverse. Without a reverse name the computer is known by its dotted address and the
// numeric-name flag is set. Text that cannot be a host name (empty, a bad or IPv6 address,
// a trailing dot), a name the service does not know and a forward look-up that times out are
// all refused with message 140, the dialog staying open and nothing remembered.
// User-interface thread.
#include <cstdint>

#include "base/gstr.h"
#include "ui/qt/dialog.h"
#include "platform/uithread.h"

class CRemoteComputerCombo;

constexpr uint32_t iddConnectComputer = 134;

class CConnectComputerDialog : public gdialog {
public:
    enum : uint32_t {
        idComputer = 1007,
    };
    // How long each look-up may take before it is given up.
    static constexpr int32_t defaultLookUpBoundMs = 5000;

    explicit CConnectComputerDialog(gwindow* parent = nullptr);
    ~CConnectComputerDialog() override;

    // After 1: the station name remembered with the picked computer (empty when the text was
    // typed or edited), the computer's address (network order), its host name or dotted
    // address, and whether it is known by its address alone.
    const gstr& stationName() const { return remembered; }
    uint32_t address() const { return found; }
    const gstr& computerName() const { return name; }
    bool isNumericName() const { return numeric; }

    void setLookUpBound(int32_t milliseconds) { lookUpBound = milliseconds; }
    // True while OK waits for the name service.
    bool isLookingUp() const { return lookingUp; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void computerPicked();
    void computerEdited();
    // Resolves the text into the results; false (after message 140) when it is not found,
    // or when the dialog was cancelled meanwhile.
    bool resolve(const gstr& text);
    // Selects a line of the same text (case ignored), so that the computer moves to the front
    // of the remembered list as typed rather than being remembered twice; else the picked
    // line stays selected and gives way to the text. Returns the station name to remember
    // with it.
    gstr selectRememberedLine(const gstr& text);

    CRemoteComputerCombo* combo = nullptr;
    gcallCancel* pendingCancel = nullptr;
    gstr remembered;
    uint32_t found = 0;
    gstr name;
    bool numeric = false;
    int32_t lookUpBound = defaultLookUpBoundMs;
    bool lookingUp = false;
};
