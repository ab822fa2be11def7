#pragma once
// The console's own bus address in the uplink port dialog, shown in hexadecimal ("41", at
// least two upper-case digits) or in decimal ("65"). The base is the operator's choice, kept
// in the profile ("Settings", "UplinkAddressHex", 1 hexadecimal, the default): read when the
// control is made, written back when it goes, whichever way its dialog ended.
//
// Typing lets through control characters and the digits of the base and beeps at anything
// else; pasted text is not filtered, so the dialog checks what getValue reads. A text is read
// only as the bare digits of the base: no blank, sign or "0x" (those read as not a number).
// User-interface thread.
#include <cstdint>

class QWidget;
class gdialog;

class CUplinkAddressEdit {
public:
    // The addresses the bus allows: the printable characters.
    static constexpr uint32_t lowest = 32;
    static constexpr uint32_t highest = 126;

    CUplinkAddressEdit();
    ~CUplinkAddressEdit();
    CUplinkAddressEdit(const CUplinkAddressEdit&) = delete;
    CUplinkAddressEdit& operator=(const CUplinkAddressEdit&) = delete;

    // Takes over the dialog's edit of that id; false when the dialog has no edit there. The
    // dialog's window must outlive the use of the control.
    bool subclassDlgItem(uint32_t id, gdialog& dialog);

    // An empty text: 0, value unchanged. Otherwise value = the number of the leading digits
    // (0 without any), and 1 only when the digits are the whole text.
    int getValue(uint32_t& value) const;
    void setValue(uint32_t value);
    // Rewrites a readable text in the new base; leaves any other text as it is.
    void setHexMode(int mode);
    int isHexMode() const { return hexMode; }
    // A readable value moved by delta and held within lowest..highest; otherwise lowest.
    void stepValue(int32_t delta);

    QWidget* edit() const;

private:
    gdialog* owner = nullptr;
    uint32_t controlId = 0;
    int hexMode = 1;
};

// The text read as an address in that base, as getValue reads it.
int readAddressText(const char* text, int hexMode, uint32_t& value);
