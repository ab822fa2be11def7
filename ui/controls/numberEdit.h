#pragma once
// The register dialogs' field for a real number, written with the operator's decimal
// separator (platform/locale.h). It takes over an edit of a dialog: typing lets through control
// characters, digits, "+-eE", the comma, the point and the first character of the separator,
// and beeps at anything else; pasted text is not filtered, so reading checks the whole text.
//
// getValue reads the text as readUserNumber does: one finite number, with a comma or a point
// as its decimal mark. setValue writes at most ten significant digits, with an exponent "E" for
// very large or small values; what it writes reads back as the same number to those ten digits.
#include <cstdint>
#include <string>

#include "platform/locale.h"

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
