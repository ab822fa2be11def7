/*
 * Edits a private copy of one register's calibration and hands it over on request. Selecting a
 * register loads the copy from its active calibration; the buttons then change the copy and its
 * list of points, fit the curve again and refresh the preview, while the register keeps its own
 * curve until applyTo. The entries of the point list carry pointers into the copy's chain, so list
 * and chain must change together. Messages and the wait in applyTo leave time for the station to
 * close, which is why stationClosed is tested again after them.
 */
#include "ui/dialogs/calibrationDialog.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/grequest.h"
#include "base/gwindowMessages.h"
#include "base/jhash.h"
#include "base/gyesNo.h"
#include "definition/gstationLock.h"
#include "network/goperatorJournal.h"
#include "platform/messagebox.h"
#include "ui/qt/fieldcontrols.h"
#include "ui/qt/qtlayer.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterRequests.h"
#include "registers/gregisterTable.h"
#include "resources/dialogs.h"
#include "ui/windows/applyChanges.h"
#include "ui/windows/plotWindow.h"

namespace {
enum : int {
    textNotANumber = 57747,
    textPositiveOnly = 57757,
    textFarBeyondKnown = 59810,
    textCalibrationChangedBy = 60300,
    textCalibrationChanged = 60301,
    textNoPoint = 60302,
    textOnePoint = 60303,
    textPoints = 60304,
    textPoint = 60305,
};
// How far beyond what the register knows a calibrated value may lie before the operator is
// asked whether it is a typing slip.
constexpr double farBeyondFactor = 1000;
constexpr uint32_t valuesTimer = timerCalibrationValues;
constexpr uint32_t valuesPeriodMs = 100;

// Throws instead of falling back to an empty template; this happens while the constructor prepares
// its base class, so no dialog without controls ever comes to exist.
const gdialogTemplate& calibrationTemplate()
{
    const gdialogTemplate* t = findDialogTemplate(167);
    if (!t)
        throw gresourceException("dialog template 167 is missing");
    return *t;
}

// The largest magnitude among the values the register knows: the edited points, the value the
// curve gives now and its limits (in force and the station file's); at least 1.
double knownMagnitude(gregisterAnalogSupplement& supplement, const gcalibration& copy, double currentValue)
{
    std::vector<double> known{currentValue};
    for (const gregisterCalibrationPoint* p = copy.points.first; p; p = p->next)
        known.push_back(p->calibrated);
    {
        // Only the supplement's limits need the lock: the points come from the dialog's own copy.
        gmutexLock lock(supplement.mutex);
        known.insert(known.end(), {supplement.lowLimit, supplement.highLimit, supplement.minimum, supplement.maximum});
    }
    double largest = 1;
    // An infinite or DBL_MAX limit would keep setPoint's question from ever being asked, so such
    // values don't count. With points at 20 and 150, a current value of 90 and limits from -50 to
    // 400, the result is 400.
    for (double v : known)
        if (std::isfinite(v) && std::fabs(v) < DBL_MAX)
            largest = std::max(largest, std::fabs(v));
    return largest;
}

gstr numberText(double v) { return gstr(formatUserNumber("%.10G", v).c_str()); }

// The curve as the next shift reads it in the journal: what each raw value becomes. A single
// point is said to hold every value at its own, which is what it does.
gstr curveText(const gcalibration& calibration)
{
    const gregisterCalibrationPoint* first = calibration.points.first;
    if (!first)
        return gstr::loaded(textNoPoint);
    gstr text;
    if (!first->next) {
        text.appendFormat(gstr::loaded(textOnePoint), numberText(first->raw()), numberText(first->calibrated));
        return text;
    }
    gstr list;
    for (const gregisterCalibrationPoint* p = first; p; p = p->next) {
        if (p != first)
            list.append("\xa0; ");
        list.appendFormat(gstr::loaded(textPoint), numberText(p->raw()), numberText(p->calibrated));
    }
    gstr count;
    count.appendInteger(calibration.pointCount());
    text.appendFormat(gstr::loaded(textPoints), count, list);
    return text;
}

// A point's entry: its raw and calibrated values as the user writes numbers, apart by a tab.
gstr pointText(const gregisterCalibrationPoint& p)
{
    // %G keeps six significant digits, so two different points can read alike in the list;
    // setPoint compares the stored raw values, not this text.
    const std::string text = formatUserNumber("%G", p.raw()) + "\t" + formatUserNumber("%G", p.calibrated);
    return gstr(text.c_str());
}

}

CCalibrationDialog::CCalibrationDialog(gregister* initial, gwindow* parent)
    : CRegisterDialog(calibrationTemplate(), parent), initialRegister(initial)
{
    onCommand(idSetPoint, [this] { setPoint(); });
    onCommand(idDeletePoints, [this] { deletePoints(); });
    // Applying waits for the recalibration, and the station may close meanwhile; the modified
    // state is cleared only if it is still open.
    onCommand(idApply, [this] {
        apply();
        if (!stationClosed())
            setModified(false);
    });
    onCommand(idRevert, [this] { revert(); });
    onCommand(idDefault, [this] { takeDefault(); });
    // The plot is given the edited copy, so points not applied yet show in it too.
    onCommand(idGraph, [this] {
        copy.fitPolynomial();
        CCalibrationPlotDialog plot(copy, this);
        plot.doModal();
    });
}

bool CCalibrationDialog::OnInitRegisterDialog()
{
    modified = false;
    current = nullptr;
    currentIndex = -1;
    copy.clearPoints();
    rawEdit.subclassDlgItem(idRawValue, *this);
    currentEdit.subclassDlgItem(idCurrentValue, *this);
    newEdit.subclassDlgItem(idNewValue, *this);
    registerList.subclassDlgItem(idRegisterList, *this);
    QWidget* points = item(idPointList);
    // Deleting is offered while at least one point is selected; the search stops at the first one
    // found.
    listAllowSeveral(points, [this] {
        bool any = false;
        for (int32_t i = 0; i < listCount(item(idPointList)) && !any; ++i)
            any = listSelected(item(idPointList), i);
        enableItem(idDeletePoints, any);
    });
    // The calibrated value of an entry starts in the middle of the list.
    listSetTabStop(points, points ? points->width() / 2 : 0);
    // Each column's title stands over where its values start.
    const grect list = itemRect(idPointList);
    const int32_t left = list.left + listContentsLeft(points);
    for (auto [column, at] : {std::pair{idRawColumn, left}, std::pair{idCalibratedColumn, left + list.width() / 2}}) {
        grect title = itemRect(column);
        // The right edge is set first, while left still gives the title's old width: a title 60
        // wide going to 200 ends up from 200 to 260.
        title.right = at + title.width();
        title.left = at;
        moveItem(column, title);
    }
    // While the new value has the focus, Enter sets the point; elsewhere it is OK, the button of
    // id 1.
    watchFocus(item(idNewValue), [this](bool focus) { setDefaultId(focus ? uint32_t{idSetPoint} : 1u); });

    QWidget* registers = item(idRegisterList);
    // Stays null when no register was asked for or when the one asked for is not listed.
    gregisterAnalogSupplement* initial = nullptr;
    {
        gmutexLock lock(stationLock);
        jhashIterator it(gregisterTable);
        gobject* element = nullptr;
        while (it.get(element)) {
            gregister* reg = jhashTypedTable<gregister>::elementOf(element);
            gregisterAnalogSupplement* analog = reg->getAnalogSupplement();
            if (!analog || !isYes(analog->calibrationAllowed))
                continue;
            gstr name;
            reg->getDisplayName(name, gstr("^1"));
            // The entry carries the analog supplement, not the register; selectRegister casts it
            // back to exactly that type.
            listAdd(registers, name, analog);
            if (reg == initialRegister)
                initial = analog;
        }
    }
    const int32_t count = listCount(registers);
    // Without a register to calibrate, the timer is not started and current stays null, which
    // makes the editing methods return at once.
    if (count == 0) {
        for (uint32_t id : {idRawLabel, idPointsLabel, idCurrentLabel, idNewLabel, idRawValue, idCurrentValue, idNewValue,
                            idPointList, idSetPoint, idDeletePoints, idGraph, idDefault})
            enableItem(id, false);
        listShowOnFace(points, true);
    } else {
        listSetCurrentByData(registers, initial);
        selectRegister();
        setTimer(valuesTimer, valuesPeriodMs);
    }
    registerList.updateHorizontalExtent();
    return true;
}

// Drops what points into the station before it goes: with current null, later commands and timer
// ticks find nothing to work on.
void CCalibrationDialog::OnStationClosing()
{
    killTimer(valuesTimer);
    current = nullptr;
    initialRegister = nullptr;
    copy.clearPoints();
}

bool CCalibrationDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (stationClosed())
        return CRegisterDialog::OnControlNotify(controlId, code);
    if (controlId == idRegisterList && code == notifySelectionChanged) {
        selectRegister();
        return true;
    }
    if (controlId == idNewValue && code == notifyEditChanged) {
        enableItem(idSetPoint, !itemText(idNewValue).isEmpty());
        return true;
    }
    return CRegisterDialog::OnControlNotify(controlId, code);
}

void CCalibrationDialog::OnTimer(uint32_t timerId)
{
    if (timerId == valuesTimer && current && !stationClosed())
        showValues();
}

void CCalibrationDialog::selectRegister()
{
    QWidget* registers = item(idRegisterList);
    const int32_t selected = listCurrent(registers);
    if (selected < 0 || stationClosed())
        return;
    // With edits pending, choosing the register already shown keeps them. Without edits, the same
    // choice loads the register's active calibration afresh.
    if (modified && current) {
        if (selected == currentIndex)
            return;
        // Tells whether the dialog can go on: the station may have closed during the wait in
        // applyTo.
        const auto applyShown = [this] {
            applyTo(*current);
            return !stationClosed();
        };
        // Up to here copy, current and currentIndex still belong to the previous register, so
        // returning leaves its edits whole.
        if (!mayLeaveEntry(registers, currentIndex, applyShown, [this] { return stationClosed(); }))
            return;
        setModified(false);
    }
    currentIndex = selected;
    current = static_cast<gregisterAnalogSupplement*>(listData(registers, selected));
    {
        // The lock is held just for copying; the fit is then computed on the private copy.
        gmutexLock lock(current->mutex);
        copy = current->active;
    }
    copy.fitPolynomial();
    listShowOnFace(item(idPointList), false);
    fillPoints();
    showValues();
    enableItem(idSetPoint, false);
    setItemText(idNewValue, gstr(""));
}

// Each entry keeps a pointer to a point of the copy's chain. Assigning copy can leave those
// pointers stale, so selectRegister, revert and takeDefault refill the list after it, before
// anything reads its entries.
void CCalibrationDialog::fillPoints()
{
    QWidget* points = item(idPointList);
    listClear(points);
    for (gregisterCalibrationPoint* p = copy.points.first; p; p = p->next)
        listAdd(points, pointText(*p), p);
    enableItem(idDeletePoints, false);
}

void CCalibrationDialog::showValues()
{
    if (!current)
        return;
    // A register that holds no raw value yet is shown at raw 0.
    double raw = 0;
    {
        gmutexLock lock(current->mutex);
        if (!current->raw.empty())
            raw = current->raw[0];
    }
    rawEdit.setValue(raw);
    // The edited copy computes this value, so it shows the effect of edits before they are
    // applied.
    currentEdit.setValue(copy.apply(raw));
}

// The edit is touched after the message only if the station did not close while it was open.
void CCalibrationDialog::refuseNewValue(int textId)
{
    showMessage(gstr::loaded(textId).c_str(), messageStyle::ok);
    if (!stationClosed())
        selectEditText(item(idNewValue));
}

void CCalibrationDialog::setPoint()
{
    if (!current)
        return;
    double value = 0;
    if (!newEdit.getValue(value)) {
        refuseNewValue(textNotANumber);
        return;
    }
    // The store refuses a logarithmic curve's value that is not above 0: so does the dialog.
    if (copy.logFlag && !(value > 0)) {
        refuseNewValue(textPositiveOnly);
        return;
    }
    double raw = 0;
    // The raw value is read from its edit, not from the register, so the point goes to the value
    // shown even if the register has moved since.
    rawEdit.getValue(raw);
    // A value out of all proportion is most often a slip of the keyboard (an exponent, a
    // digit too many): the curve through it would turn every reading into nonsense.
    const double known = knownMagnitude(*current, copy, copy.apply(raw));
    // With 400 as the largest known magnitude, anything beyond 400000 on either side of zero needs
    // a yes; 400000 itself passes. As the known magnitude is at least 1, values up to 1000 are
    // never questioned.
    if (std::fabs(value) > farBeyondFactor * known) {
        gstr name, text;
        current->owner.getDisplayName(name, gstr("^1"));
        text.appendFormat(gstr::loaded(textFarBeyondKnown), gstr(formatUserNumber("%.10G", value).c_str()), name,
                          gstr(formatUserNumber("%.10G", known).c_str()));
        if (showMessage(text.c_str(), messageStyle::yesNo | messageStyle::iconExclamation) != messageAnswer::yes) {
            if (!stationClosed())
                selectEditText(item(idNewValue));
            return;
        }
        if (stationClosed())
            return;
    }
    QWidget* points = item(idPointList);
    listSelectNone(points);
    const int32_t count = listCount(points);
    int32_t insertAt = count;
    bool replaced = false;
    // The list runs by ascending raw value. With points at 10, 20 and 30, raw 25 stops at 30 and
    // goes in at index 2, raw 40 passes them all and goes to the end at 3, and raw 20 replaces
    // that point's calibrated value in place.
    for (int32_t i = 0; i < count; ++i) {
        auto* p = static_cast<gregisterCalibrationPoint*>(listData(points, i));
        if (p->raw() == raw) {
            p->calibrated = value;
            listSetText(points, i, pointText(*p));
            listSelect(points, i, true);
            replaced = true;
            break;
        }
        if (p->raw() > raw) {
            insertAt = i;
            break;
        }
    }
    if (!replaced) {
        // The chain owns the point once insert accepts it; a refused one is still ours to delete,
        // and the list is left as it was.
        auto* p = new gregisterCalibrationPoint(raw, value);
        // The chain and the list keep one order, so the point lands at insertAt.
        if (!copy.points.insert(p)) {
            delete p;
            return;
        }
        listInsert(points, insertAt, pointText(*p), p);
        listSelect(points, insertAt, true);
    }
    enableItem(idDeletePoints, true);
    copy.fitPolynomial();
    showValues();
    setModified(true);
    enableItem(idSetPoint, false);
    setItemText(idNewValue, gstr(""));
}

void CCalibrationDialog::deletePoints()
{
    if (!current)
        return;
    QWidget* points = item(idPointList);
    // Going backwards, a removal doesn't shift the entries still to be visited. The point is
    // deleted first, while its entry can still give the pointer.
    for (int32_t i = listCount(points) - 1; i >= 0; --i)
        if (listSelected(points, i)) {
            delete static_cast<gregisterCalibrationPoint*>(listData(points, i));
            listRemove(points, i);
        }
    // The points left, chained again in list order.
    const int32_t left = listCount(points);
    // The old links may lead to deleted points, so the chain is rebuilt from the list without
    // following them. link is the place where the next pointer goes: with B deleted from A, B, C,
    // first becomes A, A's next becomes C and C's next null. If no point is left, first stays
    // null.
    copy.points.first = nullptr;
    gregisterCalibrationPoint** link = &copy.points.first;
    for (int32_t i = 0; i < left; ++i) {
        auto* p = static_cast<gregisterCalibrationPoint*>(listData(points, i));
        *link = p;
        link = &p->next;
    }
    *link = nullptr;
    copy.fitPolynomial();
    setModified(true);
    showValues();
}

// Hands the copy to the register in a fixed order: keep the old curve, set the new one, write the
// journal, then queue the recalibration and wait for it.
void CCalibrationDialog::applyTo(gregisterAnalogSupplement& supplement)
{
    copy.fitPolynomial();
    gcalibration before;
    {
        gmutexLock lock(supplement.mutex);
        // Taken before setCalibration replaces it: the journal needs the old curve for comparison
        // and for its text.
        before = supplement.active;
    }
    const bool stored = supplement.setCalibration(copy);
    // Said before the values it changes, which the journal shows next.
    if (!before.samePoints(copy))
        journalRegisterChange(supplement.owner, {.anonymous = textCalibrationChanged, .by = textCalibrationChangedBy},
                              {curveText(copy), curveText(before)}, stored);
    // The values follow the new curve before the dialog goes on; a closing station ends the
    // wait with the request not run.
    (new grequestRecalibrate(supplement))->queue(grequestWait::senderWaits);
}

// Does not look at modified, so OK hands over an unedited copy as well; when its points equal the
// active ones, no journal line is written.
void CCalibrationDialog::apply()
{
    if (current && !stationClosed())
        applyTo(*current);
}

void CCalibrationDialog::revert()
{
    if (!current)
        return;
    {
        gmutexLock lock(current->mutex);
        copy = current->active;
    }
    copy.fitPolynomial();
    setModified(false);
    fillPoints();
    showValues();
}

void CCalibrationDialog::takeDefault()
{
    if (!current)
        return;
    // Only the copy changes here; the register keeps its curve until Apply or OK.
    copy = current->fileCalibration;
    copy.fitPolynomial();
    fillPoints();
    showValues();
    // Set even when the file's points equal the active ones, so the default can be applied or
    // reverted like an edit.
    setModified(true);
}

// Keeps the flag and both buttons in step; setting modified alone would leave them showing the
// wrong state.
void CCalibrationDialog::setModified(bool on)
{
    modified = on;
    enableItem(idApply, on);
    enableItem(idRevert, on);
}

void CCalibrationDialog::OnOK()
{
    apply();
    // If the station closed during the wait, the dialog isn't ended from here.
    if (!stationClosed())
        endDialog(1);
}
