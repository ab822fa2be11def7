/*
 * Reads and writes an unsigned 32-bit number in a dialog's edit. The control keeps the dialog and
 * the id, not the widget, and looks the field up at each call. Reading goes through
 * readUnsignedText, whose value can be usable even when it answers false.
 */
#include "ui/controls/integerEdit.h"

#include <cstdio>
#include <limits>

#include "ui/qt/dialog.h"
#include "ui/qt/fieldcontrols.h"

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}

bool readUnsignedText(const char* text, uint32_t& value)
{
    value = 0;
    const char* p = text ? text : "";
    while (isBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    const char* digits = p;
    // Read in 64 bits and clamped, so that no text wraps round to a small number.
    uint64_t n = 0;
    constexpr uint64_t most = std::numeric_limits<uint32_t>::max();
    // Once n exceeds the limit it stops growing. The largest value it can reach is 4294967295 * 10
    // + 9, far inside 64 bits.
    for (; *p >= '0' && *p <= '9'; ++p)
        n = n > most ? n : n * 10 + static_cast<uint64_t>(*p - '0');
    if (p == digits)
        return false;
    // "-0" is accepted as 0; "-5" and "-0x" are refused, with value still 0.
    if (negative)
        return n == 0 && *p == '\0';
    value = static_cast<uint32_t>(n > most ? most : n);
    return *p == '\0';
}

bool CIntegerEdit::subclassDlgItem(uint32_t id, gdialog& dialog)
{
    if (!filterTypedCharacters(dialog.item(id), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return false;
    owner = &dialog;
    controlId = id;
    return true;
}

QWidget* CIntegerEdit::edit() const { return owner ? owner->item(controlId) : nullptr; }

bool CIntegerEdit::getValue(uint32_t& value) const
{
    value = 0;
    QWidget* field = edit();
    return field && readUnsignedText(editText(field).c_str(), value);
}

uint32_t CIntegerEdit::getValueOrZero() const
{
    uint32_t value = 0;
    // The answer is ignored on purpose: "12ab" is refused as a whole but leaves 12 in value.
    getValue(value);
    return value;
}

void CIntegerEdit::setValue(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    if (QWidget* field = edit())
        setEditText(field, gstr(text));
}
