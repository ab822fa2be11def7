#pragma once
// The operator's limits of analog registers (dialog 168): the registers whose limits may be
// set, sorted by display name, and the selected one's low and high limits in two number
// edits. An empty edit is no limit on that side (DBL_MAX, -DBL_MAX for the low one); a low
// limit above the high one is refused. "Appliquer" and OK apply the high limit, then the
// low one, each through a request the dialog waits for, and journal a change with the user
// who made it; the register keeps in the store the limits that differ from its station file's. "Défauts" shows the station file's limits,
// "Rétablir" the limits in force. Leaving a register whose edits are not applied asks whether
// to apply them (Yes, No, Cancel; a Yes whose limits are refused stays on the register).
// User-interface thread; the dialog holds register pointers, so the station's close ends it
// first.
#include <cstdint>

#include "ui/controls/extentListBox.h"
#include "ui/controls/numberEdit.h"
#include "ui/dialogs/registerDialog.h"

class gregister;
class gregisterAnalogSupplement;

constexpr uint32_t iddLimits = 168;

class CLimitsDialog : public CRegisterDialog {
public:
    // The register shown first (null: the first of the list).
    explicit CLimitsDialog(gregister* initial = nullptr, gwindow* parent = nullptr);
    ~CLimitsDialog() override;

    // The controls, while the dialog shows.
    CExtentListBox& registerList() { return registers; }
    CNumberEdit& lowEdit() { return low; }
    CNumberEdit& highEdit() { return high; }
    gregisterAnalogSupplement* shownRegister() const { return current; }
    bool isModified() const { return modified; }

    // Applies the edits to the register shown: false, with the refused edit's message shown
    // and its text selected, when an edit holds no number (the high one is examined first)
    // or the low limit lies above the high one; nothing is applied then.
    bool apply();

protected:
    bool OnInitRegisterDialog() override;
    void OnStationClosing() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void selectRegister();
    void setValues(double highLimit, double lowLimit, bool flag);
    void editChanged(CNumberEdit& edit);

    gregister* initialRegister;
    CExtentListBox registers;
    CNumberEdit low;
    CNumberEdit high;
    bool modified = false;
    gregisterAnalogSupplement* current = nullptr;
    int currentIndex = -1;
};
