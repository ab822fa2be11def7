#pragma once
// The dialogs' field for an unsigned decimal integer. It takes over an edit of a dialog:
// typing lets through control characters and digits and beeps at anything else; pasted text
// is not filtered.
//
// Reading: leading blanks and a "+" are skipped, then decimal digits; a number above
// 4294967295 reads as 4294967295, and a text whose number is negative ("-1") reads as 0 and
// is not a number. getValue is true only when the digits are the whole text (an empty text is
// not); getValueOrZero ignores what follows the digits and gives 0 without any.
#include <cstdint>

class QWidget;
class gdialog;

class CIntegerEdit {
public:
    // Takes over the dialog's edit of that id, for as long as the dialog's window exists;
    // false when the dialog has no edit there. The dialog must outlive the control.
    bool subclassDlgItem(uint32_t id, gdialog& dialog);

    bool getValue(uint32_t& value) const;
    uint32_t getValueOrZero() const;
    void setValue(uint32_t value);
    QWidget* edit() const;

private:
    gdialog* owner = nullptr;
    uint32_t controlId = 0;
};

// An unsigned integer text as the edit reads it; true when the number is the whole text.
bool readUnsignedText(const char* text, uint32_t& value);
