#pragma once
// The console's uplink (dialog 1559): every serial port of the computer with its use, the bus
// settings of the selected port while the console answers on it, and the check box that
// starts the uplink on a port (through the port dialog, which opens and stores it) or stops
// it. Every change takes effect at once; OK only closes. A click on the check box that finds
// the port changed since it was shown (by another path) only shows the port again.
// User-interface thread; the bus ports live as long as the program.
#include <cstdint>

#include "ui/qt/dialog.h"

class CImageListBox;
class gcommandTarget;
class gqlbusPort;

constexpr uint32_t iddUplink = 1559;
constexpr uint32_t idUplinkCommand = 32909; // "&Options/&Communication montante..."

class CUplinkDialog : public gdialog {
public:
    explicit CUplinkDialog(gwindow* parent = nullptr);
    ~CUplinkDialog() override;

    // The list of ports, once the dialog shows.
    CImageListBox* portList() const { return ports; }
    gqlbusPort* selectedPort() const;

    void showPortSettings();
    void enablePortSettings(bool enable);
    void toggleUplinkPort();

protected:
    bool OnInitDialog() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    CImageListBox* ports = nullptr;
    // What the check box showed of the selected port.
    bool shownUsed = false;
};

// The main window's command: the dialog, run modally, while the signed-on user may change the
// uplink and the computer has a serial port.
void bindUplinkCommand(gcommandTarget& frame);
