#pragma once
// The settings of one serial port on which the console answers as a bus device (dialog 295):
// the line's rate, word size, parity, stop bits and flow control, the console's own bus
// address and the user level given to the bus's sign-on. It opens on the port's stored
// settings (or the fallback of a port without usable ones); a stored rate that the list does
// not hold shows 19200. OK checks the address (32 to 126: the printable characters), then
// reopens the port with the settings and stores them; when the port cannot open, the dialog
// says so and stays, with the operator's choices, and the port keeps what it had (settings,
// stored values, running or not). Cancel changes nothing. User-interface thread; the port
// must outlive the dialog.
#include <array>
#include <cstdint>

#include "drivers/gbusPortSettings.h"
#include "ui/qt/dialog.h"
#include "ui/controls/uplinkAddressEdit.h"

class gqlbusPort;

constexpr uint32_t iddUplinkPort = 295;

class CUplinkPortDialog : public gdialog {
public:
    // The rates the dialog offers, in the order of its list.
    static constexpr std::array<int32_t, 7> rates = {38400, 19200, 9600, 4800, 2400, 1200, 300};

    explicit CUplinkPortDialog(gqlbusPort& port, gwindow* parent = nullptr);
    ~CUplinkPortDialog() override;

    CUplinkAddressEdit& addressEdit() { return address; }
    // The settings the controls show now (the address as getValue reads it, 0 when it cannot).
    gbusPortSettings chosenSettings() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    gqlbusPort& busPort;
    CUplinkAddressEdit address;
    int rateIndex = 1;
    int wordSizeIndex = 1;
    int parityIndex = 0;
    int stopBitsIndex = 0;
    int flowIndex = 0;
    int levelIndex = 0;
};
