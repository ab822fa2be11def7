/*
 * Edits the delay of one bistate supplement at a time: selectRegister takes it from the list's
 * item data and showDelay puts its delay in the edit. The edit's modify flag tells whether a
 * change is still to be settled before another register is shown. The Apply button, OK and leaving
 * a changed entry share apply, which checks the number, queues a request, waits for it and
 * journals the result. The station may close during that wait, so stationClosed is asked before
 * the supplement is used again.
 */
#include "ui/windows/reactionDelaysDialog.h"

#include <cmath>

#include "network/goperatorJournal.h"
#include "platform/locale.h"
#include "ui/qt/fieldcontrols.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterRequests.h"
#include "resources/dialogs.h"
#include "ui/windows/applyChanges.h"
#include "ui/windows/messageBoxes.h"
#include "ui/windows/settableRegisters.h"

namespace {
constexpr uint32_t idRegisterList = 1081;
constexpr uint32_t idDelayEdit = 1071;
constexpr uint32_t idDelayLabel = 1176;
constexpr uint32_t idSecondsLabel = 1293;
constexpr uint32_t idApply = 1078;
constexpr uint32_t idRevert = 1164;
constexpr uint32_t idDefault = 1175;
constexpr uint32_t idOk = 1;
constexpr int textBadDelay = 123;
constexpr int textDelayChangedBy = 59282;
constexpr int textDelayChanged = 59283;

// The register's bistate supplement when it has one whose delay the operator may set; never
// gives a register without a class a supplement.
gregisterBistateSupplement* settableDelay(gregister& reg)
{
    // The kind must be checked before the static_cast below, which checks nothing itself.
    if (!reg.supplement || reg.supplement->kind() != gregisterKind::bistate)
        return nullptr;
    auto* bistate = static_cast<gregisterBistateSupplement*>(reg.supplement.get());
    return bistate->canSetDelay() ? bistate : nullptr;
}

gstr delaySecondsText(int32_t milliseconds)
{
    // Ten significant digits keep every millisecond up to the longest delay, as in 2147482.999.
    return gstr(formatUserNumber("%.10G", (milliseconds > 0 ? milliseconds : 0) * 0.001).c_str());
}

// As for an alarm's limits: who changed the delay, and from what, once it is stored.
void journalDelay(gregisterBistateSupplement& supplement, int32_t before, int32_t after, bool stored)
{
    // Nothing is journalled when the delay in force did not change.
    if (before != after)
        journalRegisterChange(supplement.owner, {.anonymous = textDelayChanged, .by = textDelayChangedBy},
                              {delaySecondsText(after), delaySecondsText(before)}, stored);
}
}

bool CReactionDelaysDialog::delayMilliseconds(double seconds, int32_t& milliseconds)
{
    // Written so that a NaN fails too.
    if (!(seconds >= 0 && seconds <= longestDelaySeconds))
        return false;
    // The range check above keeps the product at 2147483000 or less, which fits the int32_t it is
    // cast to.
    double scaled = seconds * 1000;
    const double nearest = std::round(scaled);
    // 0.0124 s gives 12.4, too far from 12 to be noise, so it is rounded up to 13 ms. The fmax
    // keeps a tolerance of 1e-9 when the nearest millisecond is 0.
    if (std::fabs(scaled - nearest) <= 1e-9 * std::fmax(1.0, nearest))
        scaled = nearest;
    milliseconds = static_cast<int32_t>(std::ceil(scaled));
    return true;
}

CReactionDelaysDialog::CReactionDelaysDialog(gregister* initial, gwindow* parent)
    : CRegisterDialog(dialogTemplateOrEmpty(iddReactionDelays), parent), initialRegister(initial)
{
    onCommand(idApply, [this] {
        if (!apply() || stationClosed())
            return;
        // Clearing the flag marks the entry as settled, so that selecting another register does
        // not ask about it.
        setEditModified(delay.edit(), false);
        enableItem(idApply, false);
        enableItem(idRevert, false);
    });
    onCommand(idRevert, [this] {
        if (!current)
            return;
        showDelay(current->getEffectiveDelay());
        enableItem(idApply, false);
        enableItem(idRevert, false);
        enableItem(idOk, true);
    });
    onCommand(idDefault, [this] {
        if (!current)
            return;
        showDelay(current->getFileDelay());
        // showDelay has just cleared the flag. It is set again because the default is only shown,
        // not applied; without it, leaving the register would drop the change unasked.
        setEditModified(delay.edit(), true);
        enableItem(idApply, true);
        enableItem(idRevert, true);
        enableItem(idOk, true);
    });
}

CReactionDelaysDialog::~CReactionDelaysDialog() = default;

bool CReactionDelaysDialog::OnInitRegisterDialog()
{
    if (!registers.subclassDlgItem(idRegisterList, *this) || !delay.subclassDlgItem(idDelayEdit, *this))
        return true;
    // The pointer becomes void* as a gregisterBistateSupplement*, the type selectRegister casts it
    // back to; the two must stay the same.
    const auto settable = [](gregister& reg) -> void* { return settableDelay(reg); };
    if (listSettableRegisters(registers.list(), initialRegister, settable)) {
        selectRegister();
    } else {
        for (uint32_t id : {idDelayLabel, idSecondsLabel, idDelayEdit, idDefault})
            enableItem(id, false);
    }
    registers.updateHorizontalExtent();
    return true;
}

void CReactionDelaysDialog::OnStationClosing()
{
    // With current null, apply, Revert and Default no longer touch a supplement.
    current = nullptr;
    initialRegister = nullptr;
    currentIndex = -1;
}

bool CReactionDelaysDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idRegisterList && code == notifySelectionChanged) {
        selectRegister();
        return true;
    }
    if (controlId == idDelayEdit && code == notifyEditChanged) {
        editChanged();
        return true;
    }
    return CRegisterDialog::OnControlNotify(controlId, code);
}

void CReactionDelaysDialog::editChanged()
{
    const bool typed = isEditModified(delay.edit());
    const bool hasText = !editText(delay.edit()).isEmpty();
    if (typed)
        enableItem(idRevert, true);
    // Apply needs a typed change and some text, while OK needs only text, since an unchanged delay
    // may be confirmed. An emptied edit can still be reverted.
    enableItem(idApply, typed && hasText);
    enableItem(idOk, hasText);
}

void CReactionDelaysDialog::showDelay(int32_t milliseconds)
{
    delay.setValue(static_cast<uint32_t>(milliseconds) * 0.001);
    setEditModified(delay.edit(), false);
}

void CReactionDelaysDialog::selectRegister()
{
    QWidget* list = registers.list();
    const int selected = listCurrent(list);
    // Selecting the same entry again returns here, so a delay being typed is not overwritten.
    if (stationClosed() || selected < 0 || selected == currentIndex)
        return;
    if (isEditModified(delay.edit())) {
        // current and currentIndex still name the register being left, so apply acts on that one;
        // they move on only once leaving is allowed.
        if (!mayLeaveEntry(
                list, currentIndex, [this] { return apply(); }, [this] { return stationClosed(); }))
            return;
        enableItem(idApply, false);
        enableItem(idRevert, false);
        enableItem(idOk, true);
    }
    currentIndex = selected;
    current = static_cast<gregisterBistateSupplement*>(listData(list, selected));
    showDelay(current->getEffectiveDelay());
}

bool CReactionDelaysDialog::apply()
{
    // No register shown counts as success, so OK can close a dialog whose list is empty.
    if (!current)
        return true;
    double seconds = 0;
    int32_t milliseconds = 0;
    if (!delay.getValue(seconds) || !delayMilliseconds(seconds, milliseconds)) {
        gwarningBoxById(textBadDelay);
        selectEditText(delay.edit());
        return false;
    }
    // The station may close while the dialog waits: the supplement is not touched after that.
    gregisterBistateSupplement& target = *current;
    // Read before the request is queued, because the journal needs the old delay.
    const int32_t before = target.getEffectiveDelay();
    // The request is given the address of this local, so the queue call must go on waiting for it.
    bool stored = false;
    (new grequestBistateDelay(target, milliseconds, &stored))->queue(grequestWait::senderWaits);
    if (stationClosed())
        return false;
    // The delay is read back from the supplement, so the journal gives what is in force rather
    // than what was typed.
    journalDelay(target, before, target.getEffectiveDelay(), stored);
    return true;
}

void CReactionDelaysDialog::OnOK()
{
    // apply also returns true once the closing station has cleared current, hence the second test.
    if (apply() && !stationClosed())
        endDialog(1);
}
