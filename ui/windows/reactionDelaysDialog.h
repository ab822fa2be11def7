#pragma once
// The operator's reaction delays of bistate registers (dialog 169): the registers whose delay
// may be set, sorted by display name, and the selected one's delay in seconds in a number
// edit. A delay from 0 to 2147483 s is taken, rounded up to the next millisecond (0.0004 s is
// 1 ms); "Appliquer" and OK apply it through a request the dialog waits for, and the register
// keeps in the store a delay that differs from its station file's. "Dé&faut" shows the
// station file's delay, "Rétablir" the delay in force. The edit's modify flag is the dialog's
// only "changed" state; OK stays disabled while the edit is empty. Leaving a register whose
// delay is not applied asks whether to apply it (Yes, No, Cancel; a Yes whose delay is refused
// stays on the register). User-interface thread; the dialog holds register pointers, so the
// station's close ends it first.
#include <cstdint>

#include "ui/controls/extentListBox.h"
#include "ui/controls/numberEdit.h"
#include "ui/dialogs/registerDialog.h"

class gregister;
class gregisterBistateSupplement;

constexpr uint32_t iddReactionDelays = 169;

class CReactionDelaysDialog : public CRegisterDialog {
public:
    // The longest delay the operator may give, in seconds.
    static constexpr int32_t longestDelaySeconds = 2147483;

    // The register shown first (null: the first of the list).
    explicit CReactionDelaysDialog(gregister* initial = nullptr, gwindow* parent = nullptr);
    ~CReactionDelaysDialog() override;

    // The controls, while the dialog shows.
    CExtentListBox& registerList() { return registers; }
    CNumberEdit& delayEdit() { return delay; }
    gregisterBistateSupplement* shownRegister() const { return current; }

    // The milliseconds of a delay given in seconds, rounded up; false for what is no delay
    // (not a number, below 0, above longestDelaySeconds). A product that lies within
    // rounding noise of a whole millisecond is that millisecond: 1.1 s is 1100 ms, not 1101.
    static bool delayMilliseconds(double seconds, int32_t& milliseconds);

    // Applies the edit to the register shown: false, with the message shown and the edit's
    // text selected, when the edit holds no delay; nothing is applied then.
    bool apply();

protected:
    bool OnInitRegisterDialog() override;
    void OnStationClosing() override;
    void OnOK() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;

private:
    void selectRegister();
    void showDelay(int32_t milliseconds);
    void editChanged();

    gregister* initialRegister;
    CExtentListBox registers;
    CNumberEdit delay;
    gregisterBistateSupplement* current = nullptr;
    int currentIndex = -1;
};
