#pragma once
// "Stations à distance" (dialog 136): the remote stations whose link has not ended, each with
// its connection's picture; the operator shows the selected one's details (the button or a
// double click on it), disconnects it (it stays disconnected), reconnects it from its first
// computer, or removes it for good (when signed on at least at the station's DisconnectLevel).
// Removing the last station ends the dialog with 1. The list redraws as links come and go; the
// disconnect button follows the selected station's link.
// User-interface thread.
#include <cstdint>

#include "ui/qt/dialog.h"

class CConnectionListBox;
class gremoteStation;

constexpr uint32_t iddRemoteStations = 136;

class CRemoteStationsDialog : public gdialog {
public:
    enum : uint32_t {
        idConnections = 1004,
        idDetails = 1206,
        idDisconnect = 1264,
        idReconnect = 1138,
        idRemove = 1137,
    };
    static constexpr int listRedrawMs = 500;
    static constexpr int buttonTimerMs = 100;

    explicit CRemoteStationsDialog(gwindow* parent = nullptr);
    ~CRemoteStationsDialog() override;

    CConnectionListBox* connections() const { return list; }
    gremoteStation* selectedStation() const;

    // The buttons' rules, for the selected station.
    void updateButtons();
    void disconnectSelected();
    void reconnectSelected();
    void removeSelected();
    // The selected station's details dialog, run modally.
    void showDetails();

protected:
    bool OnInitDialog() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;
    void OnTimer(uint32_t timerId) override;

private:
    void updateDisconnectButton();
    CConnectionListBox* list = nullptr;
};
