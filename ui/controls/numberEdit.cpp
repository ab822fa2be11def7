/*
 * Ties a dialog's edit to a real number in the user's notation. The typing filter judges single
 * characters only, so "1e+-" can be typed, and readUserNumber decides when the text is read.
 */
#include "ui/controls/numberEdit.h"

#include <string>

#include "platform/locale.h"
#include "ui/qt/dialog.h"
#include "ui/qt/fieldcontrols.h"

bool CNumberEdit::subclassDlgItem(uint32_t id, gdialog& dialog)
{
    // A comma and a point are both decimal marks (readUserNumber).
    auto accept = [](unsigned char c) {
        const std::string separator = userLocale().decimalSeparator;
        // The cast matters where char is signed: a separator byte above 127 would be negative and
        // never equal c.
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E' || c == ',' || c == '.' ||
               (!separator.empty() && c == static_cast<unsigned char>(separator.front()));
    };
    if (!filterTypedCharacters(dialog.item(id), accept))
        return false;
    owner = &dialog;
    controlId = id;
    return true;
}

QWidget* CNumberEdit::edit() const { return owner ? owner->item(controlId) : nullptr; }

bool CNumberEdit::getValue(double& value) const
{
    value = 0;
    QWidget* field = edit();
    return field && readUserNumber(editText(field).c_str(), value);
}

void CNumberEdit::setValue(double value)
{
    QWidget* field = edit();
    if (!field)
        return;
    // Negative zero also equals 0, so it is written without a sign.
    const std::string shown = formatUserNumber("%.10G", value == 0 ? 0.0 : value);
    setEditText(field, gstr(shown.c_str()));
}
