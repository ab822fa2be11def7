#pragma once
// Dialog 207 "Sécurité de réseau": the four switches with which this console answers other
// computers over the link. The password and remote sign-on boxes are enabled only while
// connections are accepted, and keep their marks while disabled: OK stores all four marks as
// they are and applies them at once to the link server and the sign-on (gnetworkSecurity.h).
// The link hardening settings are not here: the dialog leaves them as they are. Cancel
// changes nothing. User-interface thread.
#include <cstdint>

#include "ui/qt/dialog.h"

constexpr uint32_t iddNetworkSecurity = 207;

class CNetworkSecurityDialog : public gdialog {
public:
    enum : uint32_t {
        idAllowConnect = 1153,
        idConnectAuthentication = 1155,
        idAllowSignOn = 1154,
        idAllowRtsRequests = 1149,
    };

    explicit CNetworkSecurityDialog(gwindow* parent = nullptr);
    ~CNetworkSecurityDialog() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void enableConnectionBoxes();
};
