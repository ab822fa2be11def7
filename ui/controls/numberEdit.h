#pragma once
// The register dialogs' field for a real number, written with the user's decimal separator
// (platform/locale.h). It takes over an edit of a dialog: typing lets through control
// characters, digits, "+-eE", the point, the comma and the first character of the separator,
// and beeps at anything else; pasted text is not filtered, so reading checks the whole text.
//
// getValue is true only when the whole text is one finite number: an empty text, a text with
// something after the number, "nan", "inf" and a number too large for a double are all
// refused (the value is 0 then, or the leading part's when that is finite). Digits are never
// grouped, so the point and the comma are both read as the decimal point, whatever the user's
// separator; a second one ends the number. "-0" reads as 0. setValue writes at
// most ten significant digits, with an exponent "E" for very large or small values; what it
// writes reads back as the same number to those ten digits.
#include <cstdint>
#include <string>

class QWidget;
class gdialog;

class CNumberEdit {
public:
    // Takes over the dialog's edit of that id, for as long as the dialog's window exists;
    // false when the dialog has no edit there. The dialog must outlive the control.
    bool subclassDlgItem(uint32_t id, gdialog& dialog);

    // Without its edit (before subclassDlgItem, after the window went) the value is 0 and
    // getValue is false.
    bool getValue(double& value) const;
    void setValue(double value);
    QWidget* edit() const;

private:
    gdialog* owner = nullptr;
    uint32_t controlId = 0;
};

// The number as printf's format writes it (one conversion of a double), with the user's
// decimal separator in place of the point.
std::string formatUserNumber(const char* format, double value);

// The number of a text as the user writes it: the user's separator (and its first character),
// the point and the comma stand for the decimal point. True only for a
// whole, finite number; value as getValue gives it.
bool readUserNumber(const char* text, double& value);
