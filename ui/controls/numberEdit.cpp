#include "ui/controls/numberEdit.h"

#include <cerrno>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/cnumber.h"
#include "platform/locale.h"
#include "platform/qt/dialog.h"
#include "platform/qt/fieldcontrols.h"

namespace {
// The point, the comma, or the first character of the user's separator.
bool isDecimalMark(unsigned char c)
{
    const std::string separator = userLocale().decimalSeparator;
    return c == '.' || c == ',' || (!separator.empty() && c == static_cast<unsigned char>(separator.front()));
}
}

std::string formatUserNumber(const char* format, double value)
{
    char buffer[64];
    cFormat(buffer, sizeof buffer, format, value);
    const std::string separator = userLocale().decimalSeparator;
    std::string shown;
    for (const char* p = buffer; *p; ++p)
        if (*p == '.')
            shown += separator;
        else
            shown += *p;
    return shown;
}

bool readUserNumber(const char* text, double& value)
{
    value = 0;
    if (!text || !*text)
        return false;
    const std::string separator = userLocale().decimalSeparator;
    // The text in the "C" convention. These fields never group digits, so a point or a comma
    // is the decimal point whatever the user's convention: "1,5" typed under a point
    // convention means 1.5, never 15. A second one ends the number there.
    std::string c;
    for (std::string_view rest(text); !rest.empty();) {
        if (!separator.empty() && rest.starts_with(separator)) {
            c += '.';
            rest.remove_prefix(separator.size());
        } else if (isDecimalMark(static_cast<unsigned char>(rest.front()))) {
            c += '.';
            rest.remove_prefix(1);
        } else {
            c += rest.front();
            rest.remove_prefix(1);
        }
    }
    char* end = nullptr;
    errno = 0;
    double read = cStrtod(c.c_str(), &end);
    const bool overflow = errno == ERANGE && std::isinf(read);
    if (!std::isfinite(read) || overflow)
        return false;
    value = read == 0 ? 0.0 : read; // "-0" is 0
    return end != c.c_str() && *end == '\0';
}

bool CNumberEdit::subclassDlgItem(uint32_t id, gdialog& dialog)
{
    // The separator is read at every key: the user may change it while the dialog is open.
    auto accept = [](unsigned char c) {
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E' || isDecimalMark(c);
    };
    if (!filterTypedCharacters(dialog.item(id), accept))
        return false;
    owner = &dialog;
    controlId = id;
    return true;
}

QWidget* CNumberEdit::edit() const
{
    return owner ? owner->item(controlId) : nullptr;
}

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
    const std::string shown = formatUserNumber("%.10G", value == 0 ? 0.0 : value);
    setEditText(field, gstr(shown.c_str()));
}
