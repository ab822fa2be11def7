/*
 * Turns a bus address into text and back in the base the operator chose. hexMode is shared by the
 * key filter, the reader and the writer, so all three change base together. The range lowest to
 * highest is applied only by stepValue; getValue and setValue pass other numbers through.
 */
#include "ui/controls/uplinkAddressEdit.h"

#include <cstdio>
#include <limits>

#include "base/gsettings.h"
#include "platform/charclass.h"
#include "ui/qt/dialog.h"
#include "ui/qt/fieldcontrols.h"

namespace {
constexpr const gsetting& uplinkAddressHex = setting(gsettingPlace::profile, "UplinkAddressHex");

// -1 for anything but a digit of the base, which both ends the reading loop and refuses a typed
// key.
int digitValue(unsigned char c, int hexMode)
{
    if (hexMode)
        return asciiHexValue(c);
    return asciiIsDigit(c) ? c - '0' : -1;
}
}

// In decimal, "65x" sets value to 65 and answers 0, while "65" answers 1.
int readAddressText(const char* text, int hexMode, uint32_t& value)
{
    const char* p = text ? text : "";
    if (*p == '\0')
        return 0;
    // Clamped rather than wrapped, so that a long text never reads as a valid address.
    const uint64_t base = hexMode ? 16 : 10;
    constexpr uint64_t most = std::numeric_limits<uint32_t>::max();
    uint64_t n = 0;
    int digit = 0;
    // Once past the 32-bit limit n stays put, so the 64-bit sum cannot overflow, yet the remaining
    // digits are still consumed for the check of the end.
    for (; (digit = digitValue(static_cast<unsigned char>(*p), hexMode)) >= 0; ++p)
        n = n > most ? n : n * base + static_cast<uint64_t>(digit);
    value = static_cast<uint32_t>(n > most ? most : n);
    return *p == '\0' ? 1 : 0;
}

CUplinkAddressEdit::CUplinkAddressEdit() : hexMode(readSetting(uplinkAddressHex) != 0 ? 1 : 0) {}

CUplinkAddressEdit::~CUplinkAddressEdit() { writeSetting(uplinkAddressHex, hexMode); }

bool CUplinkAddressEdit::subclassDlgItem(uint32_t id, gdialog& dialog)
{
    // The filter asks the control for its base at each key: the radio buttons change it.
    if (!filterTypedCharacters(dialog.item(id), [this](unsigned char c) { return digitValue(c, hexMode) >= 0; }))
        return false;
    // Set only once the filter is in place: after a failure edit() stays null and getValue answers
    // 0. The filter holds this object's address, so the object must live as long as keys can reach
    // the edit.
    owner = &dialog;
    controlId = id;
    return true;
}

QWidget* CUplinkAddressEdit::edit() const { return owner ? owner->item(controlId) : nullptr; }

int CUplinkAddressEdit::getValue(uint32_t& value) const
{
    QWidget* field = edit();
    return field ? readAddressText(editText(field).c_str(), hexMode, value) : 0;
}

void CUplinkAddressEdit::setValue(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, hexMode ? "%02X" : "%u", value);
    if (QWidget* field = edit())
        setEditText(field, gstr(text));
}

void CUplinkAddressEdit::setHexMode(int mode)
{
    uint32_t value = 0;
    // Read in the old base before the switch: hexadecimal "41" is 65 and is rewritten as "65".
    const int readable = getValue(value);
    hexMode = mode ? 1 : 0;
    if (readable)
        setValue(value);
}

void CUplinkAddressEdit::stepValue(int32_t delta)
{
    uint32_t value = 0;
    int64_t stepped = lowest;
    // 64 bits keep the sum from wrapping: 0 moved by -1 is -1, which is then raised to 32.
    if (getValue(value))
        stepped = static_cast<int64_t>(value) + delta;
    if (stepped > static_cast<int64_t>(highest))
        stepped = highest;
    if (stepped < static_cast<int64_t>(lowest))
        stepped = lowest;
    setValue(static_cast<uint32_t>(stepped));
}
