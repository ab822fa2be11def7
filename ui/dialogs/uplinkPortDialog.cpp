/*
 * Carries a bus port's settings into dialog controls and back. OnInitDialog turns each stored
 * value into the index of a list line or radio button and keeps those indexes as fallbacks.
 * chosenSettings does the reverse, so the two mappings must change together. OnOK checks the
 * address first, then passes the chosen settings to the port and closes only if it opened.
 */
#include "ui/dialogs/uplinkPortDialog.h"

#include <cstdio>

#include "drivers/gqlbusPort.h"
#include "ui/qt/fieldcontrols.h"
#include "ui/qt/waitcursor.h"
#include "resources/dialogs.h"
#include "ui/windows/messageBoxes.h"

namespace {
constexpr uint32_t idRate = 1159;
// Each row is reached as first id plus index, so its ids must stay consecutive and in the order of
// the stored values.
constexpr uint32_t idSevenBits = 1344;  // then 8
constexpr uint32_t idNoParity = 1346;   // then even, odd
constexpr uint32_t idOneStopBit = 1349; // then 2
constexpr uint32_t idNoFlow = 1351;     // then RTS/CTS, XON/XOFF, DTR/DSR
constexpr uint32_t idAddress = 1164;
constexpr uint32_t idHex = 1355;
constexpr uint32_t idDecimal = 1356;
constexpr uint32_t idSpin = 1358;
constexpr uint32_t idLevel = 1069;
constexpr int textBadHexAddress = 159;
constexpr int textBadDecimalAddress = 160;
constexpr int textCannotOpen = 32900;
constexpr int textFirstLevel = 57753; // "Aucune", then the levels 2 to 4
constexpr int levelCount = 4;

// The index of the checked button of a row of radio buttons with consecutive ids.
int checkedOf(const gdialog& d, uint32_t first, int count, int otherwise)
{
    for (int i = 0; i < count; ++i)
        if (d.isChecked(first + static_cast<uint32_t>(i)))
            return i;
    return otherwise;
}

// Sets every button of the row, clearing the others too; an index outside the row leaves none
// checked.
void checkOneOf(gdialog& d, uint32_t first, int count, int index)
{
    for (int i = 0; i < count; ++i)
        d.checkItem(first + static_cast<uint32_t>(i), i == index);
}
}

CUplinkPortDialog::CUplinkPortDialog(gqlbusPort& port, gwindow* parent)
    : gdialog(dialogTemplateOrEmpty(iddUplinkPort), parent), busPort(port)
{}

CUplinkPortDialog::~CUplinkPortDialog() = default;

bool CUplinkPortDialog::OnInitDialog()
{
    gbusPortSettings s;
    busPort.readSettings(s);
    for (size_t i = 0; i < rates.size(); ++i)
        if (rates[i] == s.baud)
            rateIndex = static_cast<int>(i);
    // Anything but 7 counts as 8 data bits, and an unknown parity, stop bit count or flow falls
    // back to the row's first button.
    wordSizeIndex = s.dataBits == 7 ? 0 : 1;
    parityIndex = s.parity >= 0 && s.parity <= 2 ? s.parity : 0;
    stopBitsIndex = s.stopBits == 2 ? 1 : 0;
    flowIndex = s.flow >= 0 && s.flow <= 3 ? s.flow : 0;
    levelIndex = s.userLevel >= 1 && s.userLevel <= levelCount ? s.userLevel - 1 : 0;

    QWidget* rateList = item(idRate);
    // The list keeps the order of rates, because chosenSettings uses the selected line as an index
    // into that array.
    for (int32_t rate : rates) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", rate);
        comboAdd(rateList, gstr(text));
    }
    comboSetCurrent(rateList, rateIndex);
    checkOneOf(*this, idSevenBits, 2, wordSizeIndex);
    checkOneOf(*this, idNoParity, 3, parityIndex);
    checkOneOf(*this, idOneStopBit, 2, stopBitsIndex);
    checkOneOf(*this, idNoFlow, 4, flowIndex);
    QWidget* levels = item(idLevel);
    for (int i = 0; i < levelCount; ++i)
        comboAdd(levels, gstr::loaded(textFirstLevel + i));
    comboSetCurrent(levels, levelIndex);

    if (address.subclassDlgItem(idAddress, *this))
        address.setValue(s.address);
    // The buttons follow the mode the edit is already in; only a click changes it.
    checkItem(idHex, address.isHexMode() != 0);
    checkItem(idDecimal, address.isHexMode() == 0);
    return true;
}

bool CUplinkPortDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if ((controlId == idHex || controlId == idDecimal) && code == notifyClicked) {
        address.setHexMode(isChecked(idHex) ? 1 : 0);
        return true;
    }
    if (controlId == idSpin && (code == notifySpinUp || code == notifySpinDown)) {
        address.stepValue(code == notifySpinUp ? 1 : -1);
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

gbusPortSettings CUplinkPortDialog::chosenSettings() const
{
    gbusPortSettings s;
    const int rate = comboCurrent(item(idRate));
    // Without a valid selection the rate found by OnInitDialog is used, so the array index stays
    // in range.
    s.baud = rates[static_cast<size_t>(rate >= 0 && rate < static_cast<int>(rates.size()) ? rate : rateIndex)];
    s.dataBits = checkedOf(*this, idSevenBits, 2, wordSizeIndex) + 7;
    s.parity = checkedOf(*this, idNoParity, 3, parityIndex);
    s.stopBits = checkedOf(*this, idOneStopBit, 2, stopBitsIndex) + 1;
    s.flow = checkedOf(*this, idNoFlow, 4, flowIndex);
    const int level = comboCurrent(item(idLevel));
    s.userLevel = (level >= 0 && level < levelCount ? level : levelIndex) + 1;
    uint32_t value = 0;
    // A value above 0xff becomes 0 instead of being cut to its low byte, which would turn 300 into
    // 44.
    s.address = address.getValue(value) ? static_cast<uint8_t>(value <= 0xff ? value : 0) : 0;
    return s;
}

void CUplinkPortDialog::OnOK()
{
    uint32_t value = 0;
    // Tested on the full value, before chosenSettings can turn an unreadable or oversized address
    // into 0.
    if (!address.getValue(value) || value < CUplinkAddressEdit::lowest || value > CUplinkAddressEdit::highest) {
        gwarningBoxById(address.isHexMode() ? textBadHexAddress : textBadDecimalAddress);
        selectEditText(address.edit());
        return;
    }
    const gbusPortSettings s = chosenSettings();
    int opened = 0;
    {
        // The block ends the wait cursor's life before an error box can open.
        gwaitCursor busy;
        opened = busPort.open(s, 1);
    }
    if (!opened) {
        gerrorBoxById(textCannotOpen);
        return;
    }
    endDialog(1);
}
