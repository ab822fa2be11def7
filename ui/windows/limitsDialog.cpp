/*
 * Lets the operator edit the high and low limits of one analog register at a time. The list's
 * entries carry analog supplements, and selectRegister makes one of them current and loads its
 * limits through setValues. apply checks both edits before it queues anything, then waits for two
 * requests and journals the result. Each wait may see the station close, which clears current, so
 * callers test stationClosed() before they go on.
 */
#include "ui/windows/limitsDialog.h"

#include <cfloat>

#include "network/goperatorJournal.h"
#include "platform/messagebox.h"
#include "ui/qt/fieldcontrols.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterRequests.h"
#include "resources/dialogs.h"
#include "ui/windows/applyChanges.h"
#include "ui/windows/messageBoxes.h"
#include "ui/windows/settableRegisters.h"

namespace {
constexpr uint32_t idRegisterList = 1081;
constexpr uint32_t idLowEdit = 1099;
constexpr uint32_t idHighEdit = 1098;
constexpr uint32_t idLowLabel = 1178;
constexpr uint32_t idHighLabel = 1177;
constexpr uint32_t idApply = 1078;
constexpr uint32_t idRevert = 1164;
constexpr uint32_t idDefaults = 1175;
constexpr int textBadHighLimit = 57749;
constexpr int textBadLowLimit = 57750;
constexpr int textLowAboveHigh = 59806;
constexpr int textLimitsChangedBy = 59807;
constexpr int textNoLimit = 59808;
constexpr int textLimitsChanged = 59809;

// The register's analog supplement when it has one whose limits the operator may set; never
// gives a register without a class a supplement.
gregisterAnalogSupplement* settableLimits(gregister& reg)
{
    // The kind is tested first because the cast below is unchecked.
    if (!reg.supplement || reg.supplement->kind() != gregisterKind::analog)
        return nullptr;
    auto* analog = static_cast<gregisterAnalogSupplement*>(reg.supplement.get());
    return isYes(analog->limitsAllowed) ? analog : nullptr;
}

// The high limit comes first, and limitsInForce fills the pair by position; swapping the members
// would swap the limits.
struct limitPair {
    double high;
    double low;
};

// The limits in force, read under the supplement's lock.
limitPair limitsInForce(gregisterAnalogSupplement& supplement)
{
    gmutexLock lock(supplement.mutex);
    return {supplement.highLimit, supplement.lowLimit};
}

gstr limitText(double limit)
{
    // The extreme values stand for a missing limit and are put into words; other values get up to
    // ten significant digits.
    if (limit >= DBL_MAX || limit <= -DBL_MAX)
        return gstr::loaded(textNoLimit);
    return gstr(formatUserNumber("%.10G", limit).c_str());
}

// The journal keeps who changed an alarm's limits, and from what, once they are stored.
void journalLimits(gregisterAnalogSupplement& supplement, const limitPair& before, const limitPair& after, bool stored)
{
    // Applying unchanged limits writes no journal entry: 0 and 100 before and after returns here,
    // while a high limit lowered to 80 goes on.
    if (before.high == after.high && before.low == after.low)
        return;
    journalRegisterChange(supplement.owner, {.anonymous = textLimitsChanged, .by = textLimitsChangedBy},
                          {limitText(after.low), limitText(after.high), limitText(before.low), limitText(before.high)}, stored);
}
}

CLimitsDialog::CLimitsDialog(gregister* initial, gwindow* parent)
    : CRegisterDialog(dialogTemplateOrEmpty(iddLimits), parent), initialRegister(initial)
{
    onCommand(idApply, [this] {
        // apply also returns true when no register is shown, so current is tested again before it
        // is read.
        if (!apply() || stationClosed() || !current)
            return;
        // The fields show the limits in force as the console writes numbers, as the journal
        // does, rather than as they were typed.
        const limitPair limits = limitsInForce(*current);
        setValues(limits.high, limits.low, false);
    });
    onCommand(idRevert, [this] {
        if (!current)
            return;
        const limitPair limits = limitsInForce(*current);
        setValues(limits.high, limits.low, false);
    });
    onCommand(idDefaults, [this] {
        // The station file's limits are only put in the edits and flagged as modified; they take
        // effect once applied.
        if (current)
            setValues(current->maximum, current->minimum, true);
    });
}

CLimitsDialog::~CLimitsDialog() = default;

bool CLimitsDialog::OnInitRegisterDialog()
{
    if (!registers.subclassDlgItem(idRegisterList, *this) || !low.subclassDlgItem(idLowEdit, *this) ||
        !high.subclassDlgItem(idHighEdit, *this))
        return true;
    // The list stores this result as an untyped pointer that selectRegister casts back, so both
    // must use gregisterAnalogSupplement.
    const auto settable = [](gregister& reg) -> void* { return settableLimits(reg); };
    if (listSettableRegisters(registers.list(), initialRegister, settable)) {
        selectRegister();
    } else {
        for (uint32_t id : {idLowLabel, idHighLabel, idLowEdit, idHighEdit, idDefaults})
            enableItem(id, false);
    }
    registers.updateHorizontalExtent();
    return true;
}

void CLimitsDialog::OnStationClosing()
{
    // apply may be waiting on a request when this runs; it works through its own reference and
    // tests stationClosed() when the wait ends.
    current = nullptr;
    initialRegister = nullptr;
    currentIndex = -1;
    modified = false;
}

bool CLimitsDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idRegisterList && code == notifySelectionChanged) {
        selectRegister();
        return true;
    }
    if (code == notifyEditChanged && (controlId == idLowEdit || controlId == idHighEdit)) {
        editChanged(controlId == idLowEdit ? low : high);
        return true;
    }
    return CRegisterDialog::OnControlNotify(controlId, code);
}

void CLimitsDialog::editChanged(CNumberEdit& edit)
{
    // Only typing sets an edit's modify flag; the texts the dialog shows leave it clear.
    if (modified || !isEditModified(edit.edit()))
        return;
    modified = true;
    enableItem(idRevert, true);
    enableItem(idApply, true);
}

void CLimitsDialog::setValues(double highLimit, double lowLimit, bool flag)
{
    // Set before the texts, so that change notifications they cause meet the new state.
    modified = flag;
    enableItem(idApply, flag);
    enableItem(idRevert, flag);
    // No limit is shown as an empty edit, which apply turns back into DBL_MAX, so the value
    // survives showing and applying.
    if (highLimit >= DBL_MAX)
        setEditText(high.edit(), gstr(""));
    else
        high.setValue(highLimit);
    // Must follow the text, since setting a text clears the edit's modify flag.
    setEditModified(high.edit(), flag);
    if (lowLimit <= -DBL_MAX)
        setEditText(low.edit(), gstr(""));
    else
        low.setValue(lowLimit);
    setEditModified(low.edit(), flag);
}

void CLimitsDialog::selectRegister()
{
    QWidget* list = registers.list();
    const int selected = listCurrent(list);
    if (stationClosed() || selected < 0 || selected == currentIndex)
        return;
    // The edits still belong to the old register here, and so does current, which apply uses. If
    // apply refuses them, the dialog stays on that register.
    if (modified) {
        if (!mayLeaveEntry(
                list, currentIndex, [this] { return apply(); }, [this] { return stationClosed(); }))
            return;
    }
    currentIndex = selected;
    current = static_cast<gregisterAnalogSupplement*>(listData(list, selected));
    const limitPair limits = limitsInForce(*current);
    // Also clears the modified flag when the operator chose to leave without applying.
    setValues(limits.high, limits.low, false);
}

bool CLimitsDialog::apply()
{
    // With no register shown there is nothing to refuse, so OK can still close the dialog.
    if (!current)
        return true;
    // An empty edit skips getValue and keeps this preset, which means no limit.
    double highLimit = DBL_MAX;
    if (!editText(high.edit()).isEmpty() && !high.getValue(highLimit)) {
        gwarningBoxById(textBadHighLimit);
        selectEditText(high.edit());
        return false;
    }
    double lowLimit = -DBL_MAX;
    if (!editText(low.edit()).isEmpty() && !low.getValue(lowLimit)) {
        gwarningBoxById(textBadLowLimit);
        selectEditText(low.edit());
        return false;
    }
    // Limits the wrong way round would hold the register in alarm whatever its value.
    if (lowLimit > highLimit) {
        gstr text;
        text.appendFormat(gstr::loaded(textLowAboveHigh), limitText(lowLimit), limitText(highLimit));
        showMessage(text.c_str(), messageStyle::ok | messageStyle::iconExclamation);
        selectEditText(low.edit());
        return false;
    }
    // The station may close while the dialog waits: the supplement is not touched after that.
    gregisterAnalogSupplement& target = *current;
    // Read before the first request, since the journal needs the values being replaced.
    const limitPair before = limitsInForce(target);
    // The requests get the addresses of these locals, which is one reason to wait for them: a
    // request still running after the return could write to a dead stack frame.
    bool highStored = false, lowStored = false;
    (new grequestAnalogLimit(target, grequestAnalogLimit::highLimit, highLimit, &highStored))->queue(grequestWait::senderWaits);
    if (stationClosed())
        return false;
    (new grequestAnalogLimit(target, grequestAnalogLimit::lowLimit, lowLimit, &lowStored))->queue(grequestWait::senderWaits);
    if (stationClosed())
        return false;
    // The limits are read back from the supplement, so the journal tells what is in force rather
    // than what was typed.
    journalLimits(target, before, limitsInForce(target), highStored && lowStored);
    return true;
}

void CLimitsDialog::OnOK()
{
    // A refused edit keeps the dialog open with its text selected for correction.
    if (apply() && !stationClosed())
        endDialog(1);
}
