/*
 * Holds the controls and checks of the four setting pages, which know nothing of registers and
 * deal in plain values. A page is created first, then filled, and validated when the dialog
 * applies. For texts, a check box decides between a value and none, and none travels as a null
 * gstr, distinct from an empty one; the shared helpers keep that rule for the messages and unit
 * pages. Operator changes go to the owning dialog through setModified, while an edit's modified
 * flag keeps text set by the program from counting as one.
 */
#include "ui/dialogs/dataConfigurationPages.h"

#include "platform/messagebox.h"
#include "ui/qt/fieldcontrols.h"
#include "resources/dialogs.h"
#include "ui/dialogs/dataConfigurationDialog.h"
#include "ui/windows/messageBoxes.h"

namespace {
constexpr uint32_t iddLogMessagesPage = 1554;
constexpr uint32_t iddUnitPage = 1555;
constexpr uint32_t iddPrecisionPage = 1556;
constexpr uint32_t iddPolarityPage = 1558;

constexpr uint32_t idOnCheck = 1318;
constexpr uint32_t idOnEdit = 1319;
constexpr uint32_t idOffCheck = 1320;
constexpr uint32_t idOffEdit = 1321;
constexpr uint32_t idUnitCheck = 1322;
constexpr uint32_t idUnitEdit = 1323;
constexpr uint32_t idPrecisionCheck = 1324;
constexpr uint32_t idPrecisionEdit = 1325;
constexpr uint32_t idPrecisionSpin = 1327;
constexpr uint32_t idPrecisionLabel = 1328;
constexpr uint32_t idPolarityCheck = 1326;

constexpr int textNoLogMessage = 157;
constexpr int textNoUnit = 156;
constexpr int textBadPrecision = 139;
constexpr int textPrecisionTooLarge = 33010;

constexpr int textTooLong = 59805;

// The edit's text when its check box is set (empty or too long: refused after the message,
// the focus on the edit), else null.
bool checkedText(gdialog& page, uint32_t checkId, uint32_t editId, int emptyText, int32_t longest, gstr& out)
{
    // Null is the answer for a clear box, and it also stays there after a refusal, since the text
    // is moved out only once it has passed both tests.
    out = gstr();
    if (!page.isChecked(checkId))
        return true;
    gstr text = page.itemText(editId);
    if (text.isEmpty()) {
        gwarningBoxById(emptyText);
        page.focusItem(editId);
        return false;
    }
    if (!acceptTextLength(page, editId, text, longest))
        return false;
    out = std::move(text);
    return true;
}

// The check box set when the value exists; the edit enabled with it and showing the value, or
// else what stands in for it; the edit's modified flag clear.
void fillChecked(gdialog& page, uint32_t checkId, uint32_t editId, const gstr& value, const gstr& otherwise)
{
    // An empty text that is not null still counts as a value: the box is set and the edit enabled.
    page.checkItem(checkId, !value.isNull());
    page.enableItem(editId, !value.isNull());
    page.setItemText(editId, value.isNull() ? otherwise : value);
    // Setting the text is not typing, so the flag is cleared for editChanged to recognise what the
    // operator does next.
    setEditModified(page.item(editId), false);
}
}

bool acceptTextLength(gdialog& dialog, uint32_t editId, const gstr& text, int32_t longest)
{
    // One byte is one character in the system's code page.
    if (text.length <= longest)
        return true;
    // For a name of 85 characters against a limit of 80, the message is given "85" and "80" in
    // that order.
    gstr given, most, message;
    given.appendInteger(text.length);
    most.appendInteger(longest);
    message.appendFormat(gstr::loaded(textTooLong), given, most);
    showMessage(message.c_str(), messageStyle::ok | messageStyle::iconExclamation);
    dialog.focusItem(editId);
    // With the whole text selected, the operator can type a replacement straight away.
    selectEditText(dialog.item(editId));
    return false;
}

// CDataConfigurationPage ----------------------------------------------------------------------

CDataConfigurationPage::CDataConfigurationPage(uint32_t templateId, CDataConfigurationDialog& owner)
    : gdialog(dialogTemplateOrEmpty(templateId), &owner), owner(owner)
{}

bool CDataConfigurationPage::create() { return createModeless(); }

void CDataConfigurationPage::checkClicked(uint32_t checkId, std::initializer_list<uint32_t> governed)
{
    // The box already has its new state when the click is notified, so the controls simply follow
    // it.
    for (uint32_t id : governed)
        enableItem(id, isChecked(checkId));
    owner.setModified();
}

void CDataConfigurationPage::editChanged(uint32_t editId)
{
    if (isEditModified(item(editId)))
        owner.setModified();
}

// CLogMessagesPage ----------------------------------------------------------------------------

CLogMessagesPage::CLogMessagesPage(CDataConfigurationDialog& owner) : CDataConfigurationPage(iddLogMessagesPage, owner) {}

void CLogMessagesPage::fill(const gstr& onText, const gstr& offText, const gstr& defaultOn, const gstr& defaultOff)
{
    fillChecked(*this, idOnCheck, idOnEdit, onText, defaultOn);
    fillChecked(*this, idOffCheck, idOffEdit, offText, defaultOff);
}

bool CLogMessagesPage::validate(gstr& onText, gstr& offText)
{
    // The second text is not looked at when the first is refused, so one message shows and the
    // focus stays on the first faulty edit. offText is then left as the caller passed it.
    return checkedText(*this, idOnCheck, idOnEdit, textNoLogMessage, longestLogMessage, onText) &&
           checkedText(*this, idOffCheck, idOffEdit, textNoLogMessage, longestLogMessage, offText);
}

void CLogMessagesPage::clearModified()
{
    setEditModified(item(idOnEdit), false);
    setEditModified(item(idOffEdit), false);
}

bool CLogMessagesPage::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if ((controlId == idOnCheck || controlId == idOffCheck) && code == notifyClicked) {
        // Each box governs the edit beside it alone, so one text can be configured while the other
        // keeps its default.
        checkClicked(controlId, {controlId == idOnCheck ? idOnEdit : idOffEdit});
        return true;
    }
    if ((controlId == idOnEdit || controlId == idOffEdit) && code == notifyEditChanged) {
        editChanged(controlId);
        return true;
    }
    return CDataConfigurationPage::OnControlNotify(controlId, code);
}

// CUnitPage -----------------------------------------------------------------------------------

CUnitPage::CUnitPage(CDataConfigurationDialog& owner) : CDataConfigurationPage(iddUnitPage, owner) {}

// There is no default unit to show, so the disabled edit is left empty.
void CUnitPage::fill(const gstr& units) { fillChecked(*this, idUnitCheck, idUnitEdit, units, gstr("")); }

bool CUnitPage::validate(gstr& units) { return checkedText(*this, idUnitCheck, idUnitEdit, textNoUnit, longestUnit, units); }

void CUnitPage::clearModified() { setEditModified(item(idUnitEdit), false); }

bool CUnitPage::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idUnitCheck && code == notifyClicked) {
        checkClicked(controlId, {idUnitEdit});
        return true;
    }
    if (controlId == idUnitEdit && code == notifyEditChanged) {
        editChanged(controlId);
        return true;
    }
    return CDataConfigurationPage::OnControlNotify(controlId, code);
}

// CPrecisionPage ------------------------------------------------------------------------------

CPrecisionPage::CPrecisionPage(CDataConfigurationDialog& owner) : CDataConfigurationPage(iddPrecisionPage, owner) {}

bool CPrecisionPage::create()
{
    // Making the page and attaching its number edit can raise change notifications. While this is
    // set they are consumed without reaching the dialog, which would otherwise look modified
    // before the operator did anything.
    creating = true;
    const bool made = CDataConfigurationPage::create() && decimalsEdit.subclassDlgItem(idPrecisionEdit, *this);
    creating = false;
    return made;
}

void CPrecisionPage::fill(uint32_t decimals)
{
    const bool configured = decimals != precisionNotConfigured;
    checkItem(idPrecisionCheck, configured);
    for (uint32_t id : {idPrecisionEdit, idPrecisionSpin, idPrecisionLabel})
        enableItem(id, configured);
    // The 0 merely fills the disabled edit when nothing is configured. validate looks at the check
    // box first and never takes it for a precision of 0.
    decimalsEdit.setValue(configured ? decimals : 0);
    setEditModified(decimalsEdit.edit(), false);
}

bool CPrecisionPage::validate(uint32_t& decimals)
{
    decimals = precisionNotConfigured;
    if (!isChecked(idPrecisionCheck))
        return true;
    uint32_t value = 0;
    // precisionNotConfigured fits in the edit's type but means none, so typing 4294967295 is
    // refused as unreadable instead of silently removing the setting.
    const bool readable = decimalsEdit.getValue(value) && value != precisionNotConfigured;
    if (!readable || value > precisionLargest) {
        // An edit without a readable number gets the bad precision message and 40000 the too large
        // one, while 0 and 32767 are both accepted.
        gwarningBoxById(readable ? textPrecisionTooLarge : textBadPrecision);
        selectEditText(decimalsEdit.edit());
        return false;
    }
    decimals = value;
    return true;
}

void CPrecisionPage::clearModified() { setEditModified(decimalsEdit.edit(), false); }

// The spin button moves within its range from the edit's number; a step that would leave it
// changes nothing.
void CPrecisionPage::step(int32_t by)
{
    // The sum is made in 64 bits so that a step below zero shows as negative: 0 and -1 give -1,
    // which is refused, where unsigned arithmetic would wrap to a huge number. At 32767 a step up
    // gives 32768 and is refused too. Text that is no number counts as 0, so a step up from it
    // gives 1.
    const int64_t next = static_cast<int64_t>(decimalsEdit.getValueOrZero()) + by;
    if (next < 0 || next > precisionLargest)
        return;
    decimalsEdit.setValue(static_cast<uint32_t>(next));
    // The number was set by the program and not typed, so the dialog is told directly instead of
    // through editChanged.
    owner.setModified();
}

bool CPrecisionPage::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idPrecisionCheck && code == notifyClicked) {
        checkClicked(controlId, {idPrecisionEdit, idPrecisionSpin, idPrecisionLabel});
        return true;
    }
    if (controlId == idPrecisionEdit && code == notifyEditChanged) {
        // The notification is consumed either way; creating decides only whether it may count as a
        // change.
        if (!creating)
            editChanged(controlId);
        return true;
    }
    if (controlId == idPrecisionSpin && (code == notifySpinUp || code == notifySpinDown)) {
        step(code == notifySpinUp ? 1 : -1);
        return true;
    }
    return CDataConfigurationPage::OnControlNotify(controlId, code);
}

// CPolarityPage -------------------------------------------------------------------------------

CPolarityPage::CPolarityPage(CDataConfigurationDialog& owner) : CDataConfigurationPage(iddPolarityPage, owner) {}

int32_t CPolarityPage::inverted() const { return isChecked(idPolarityCheck) ? 1 : 0; }

// Any value other than 0 sets the box, but inverted gives back just 0 or 1, so a stored 5 would be
// applied as 1.
void CPolarityPage::setInverted(int32_t inverse) { checkItem(idPolarityCheck, inverse != 0); }

bool CPolarityPage::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idPolarityCheck && code == notifyClicked) {
        // The box governs no other control, so checkClicked is not needed and the change is
        // reported directly.
        owner.setModified();
        return true;
    }
    return CDataConfigurationPage::OnControlNotify(controlId, code);
}
