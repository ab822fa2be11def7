#pragma once
// Which devices of the open station are polled (dialog 210): the serial ports on the left,
// sorted by title (else name), the selected port's devices on the right in the order of its
// chain, each checked while it is enabled. Checks are applied to the port shown, by
// "Appliquer" and OK, one request per device queued without waiting, from the last entry to
// the first; a device whose state does not change is left alone on the request-queue thread.
// Leaving a port with unapplied checks asks whether to apply them (Yes, No, Cancel: Cancel
// stays on the port). User-interface thread; the dialog holds port and device pointers, so the
// station's close ends it first.
#include <cstdint>

#include "ui/controls/extentListBox.h"
#include "ui/dialogs/registerDialog.h"

class CWidthListBox;
class jserialPort;

constexpr uint32_t iddHardwareControl = 210;

class CHardwareControlDialog : public CRegisterDialog {
public:
    explicit CHardwareControlDialog(gwindow* parent = nullptr);
    ~CHardwareControlDialog() override;

    // The lists, while the dialog shows.
    CExtentListBox& portList() { return ports; }
    CWidthListBox* deviceList() const { return devices; }
    jserialPort* shownPort() const { return currentPort; }
    bool isModified() const { return modified; }

    // Queues one enable request per entry of the device list, the last entry first.
    void apply();

protected:
    bool OnInitRegisterDialog() override;
    void OnStationClosing() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;
    void OnDestroy() override;

private:
    void selectPort();
    void setModified(bool on);
    void revert();

    CExtentListBox ports;
    CWidthListBox* devices = nullptr; // a child of the dialog's window, which deletes it
    bool modified = false;
    int currentIndex = -1;
    jserialPort* currentPort = nullptr;
};
