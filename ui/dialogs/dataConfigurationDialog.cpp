/*
 * Edits the site's own settings of one register at a time, chosen from a list. A selection change
 * settles pending edits, places the pages the register allows, and loads its values, which leaves
 * the dialog unmodified. Edits in the dialog or a page go through setModified, and applyChanges
 * collects all values into a registerSettings before it writes any of them. Messages and questions
 * let events through, so the station can close while one is up; code that goes on after one tests
 * stationClosed before it touches a register again.
 */
#include "ui/dialogs/dataConfigurationDialog.h"

#include <iterator>
#include <string>
#include <utility>

#include "base/jhash.h"
#include "network/gsignOn.h"
#include "platform/messagebox.h"
#include "ui/qt/fieldcontrols.h"
#include "registers/gregister.h"
#include "registers/gregisterRequests.h"
#include "registers/gregisterSupplement.h"
#include "registers/gregisterTable.h"
#include "resources/dialogs.h"
#include "screens/gscreen.h"
#include "ui/windows/applyChanges.h"
#include "ui/windows/messageBoxes.h"

namespace {
constexpr uint32_t idRegisterList = 1081;
constexpr uint32_t idNameCheck = 1306;
constexpr uint32_t idNameEdit = 1146;
constexpr uint32_t idPlaceholder = 1329;
constexpr uint32_t idApply = 1078;
constexpr uint32_t idRevert = 1164;
constexpr int textNoName = 141;
constexpr int textAskMask = 41133;
constexpr int textAskUnmask = 41134;

// What the register lets the operator configure besides its name.
struct allowedPages {
    bool messages = false;
    bool unit = false;
    bool precision = false;
    bool polarity = false;
};

allowedPages pagesOf(gregister& reg)
{
    // The last three flags can be true only when the register has a supplement. settingsOf and
    // applyChanges rely on this when they use the supplement pointer without a null test.
    allowedPages allowed;
    allowed.messages = isYes(reg.keepLogStrings);
    if (gregisterSupplement* s = reg.supplement.get()) {
        allowed.unit = s->canSetUnits() != 0;
        allowed.precision = s->canSetDecimals() != 0;
        allowed.polarity = s->canSetPolarity() != 0;
    }
    return allowed;
}

// The settings as the register holds them and as the dialog applies them; a null text is none.
struct registerSettings {
    gstr name;
    gstr onText;
    gstr offText;
    gstr units;
    uint32_t decimals = precisionNotConfigured;
    int32_t polarity = 0;
};

// Read under the register's data lock, which guards the supplement's settings too.
registerSettings settingsOf(gregister& reg, const allowedPages& allowed)
{
    registerSettings s;
    // The lock is held just for the copy, so the controls are filled from the snapshot after it is
    // released.
    gmutexLock lock(reg.dataMutex);
    s.name = reg.nameOverride;
    if (allowed.messages) {
        s.onText = reg.savedOnLogString;
        s.offText = reg.savedOffLogString;
    }
    gregisterSupplement* supplement = reg.supplement.get();
    if (allowed.unit)
        s.units = supplement->getUnits();
    if (allowed.precision) {
        const int32_t decimals = supplement->getDecimals();
        // A negative count means none is configured. For example -1 becomes precisionNotConfigured
        // here and applyChanges writes it back as -1, while 2 stays 2 both ways.
        s.decimals = decimals < 0 ? precisionNotConfigured : static_cast<uint32_t>(decimals);
    }
    if (allowed.polarity)
        s.polarity = supplement->getPolarity();
    return s;
}

// The text with "%s" the register's title, built by pieces so that no title overruns it.
gstr withTitle(int textId, const gstr& title)
{
    std::string text = gstr::loaded(textId).c_str();
    const std::string::size_type at = text.find("%s");
    // The first "%s" alone is replaced. A text without one is returned as it is, and a null title
    // leaves the place empty.
    if (at != std::string::npos)
        text.replace(at, 2, title.isNull() ? "" : title.c_str());
    return gstr(text.c_str());
}
}

CDataConfigurationDialog::CDataConfigurationDialog(gregister* initial, gwindow* parent)
    : CRegisterDialog(dialogTemplateOrEmpty(iddDataConfiguration), parent), initialRegister(initial), messages(*this),
      unit(*this), precision(*this), polarity(*this)
{
    // A refused apply keeps the modified flag and both buttons, so the operator can correct the
    // field and try again. The station test is needed besides the result, because applyChanges
    // also returns 1 once current is null.
    onCommand(idApply, [this] {
        if (applyChanges() && !stationClosed())
            clearModified();
    });
    onCommand(idRevert, [this] {
        if (modified && current)
            loadRegister();
    });
}

CDataConfigurationDialog::~CDataConfigurationDialog() = default;

bool CDataConfigurationDialog::OnInitRegisterDialog()
{
    // In the tab order where the placeholder is, after the name's edit (the placeholder takes
    // no focus): each page goes right after it, so the last placed comes first.
    CDataConfigurationPage* pages[] = {&messages, &unit, &precision, &polarity};
    // A page that cannot be made ends the set-up early, with the register list still unfilled.
    for (CDataConfigurationPage* page : pages)
        if (!page->create())
            return true;
    for (auto it = std::rbegin(pages); it != std::rend(pages); ++it)
        tabPageAfterItem(idNameEdit, **it);
    placeholder = itemRect(idPlaceholder);
    if (!registers.subclassDlgItem(idRegisterList, *this))
        return true;
    QWidget* list = registers.list();
    jhashIterator it(gregisterTable);
    jhashKeyedObject* e = nullptr;
    // The register pointer goes in as the line's data, from which onSelectionChange takes it back.
    while (it.get(e)) {
        gregister* reg = gregisterTable.elementOf(e);
        if (isYes(reg->keepSettings))
            listAdd(list, reg->getTitle(), reg);
    }
    if (listCount(list) == 0) {
        enableItem(idNameCheck, false);
        enableItem(idNameEdit, false);
    } else {
        // The line above the selected one shows first.
        listSetCurrentByData(list, initialRegister);
        onSelectionChange();
    }
    registers.updateHorizontalExtent();
    return true;
}

void CDataConfigurationDialog::OnStationClosing()
{
    // No pointer to a register may outlive the station. With current null and modified false,
    // loadRegister does nothing and applyChanges returns at once.
    current = nullptr;
    initialRegister = nullptr;
    currentIndex = -1;
    modified = false;
}

void CDataConfigurationDialog::OnDestroy()
{
    // The pages go before the dialog's window takes theirs with it.
    for (CDataConfigurationPage* page :
         {static_cast<CDataConfigurationPage*>(&messages), static_cast<CDataConfigurationPage*>(&unit),
          static_cast<CDataConfigurationPage*>(&precision), static_cast<CDataConfigurationPage*>(&polarity)})
        page->destroyWindow();
    CRegisterDialog::OnDestroy();
}

bool CDataConfigurationDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idRegisterList && code == notifySelectionChanged) {
        onSelectionChange();
        return true;
    }
    if (controlId == idNameCheck && code == notifyClicked) {
        // Clearing the check box disables the edit but leaves its text, so checking it again
        // brings back what was typed.
        enableItem(idNameEdit, isChecked(idNameCheck));
        setModified();
        return true;
    }
    if (controlId == idNameEdit && code == notifyEditChanged) {
        // Text put there by loadRegister is not an operator's change; the edit's own modified flag
        // tells the two apart.
        if (isEditModified(item(idNameEdit)))
            setModified();
        return true;
    }
    return CRegisterDialog::OnControlNotify(controlId, code);
}

void CDataConfigurationDialog::setModified()
{
    if (modified)
        return;
    modified = true;
    enableItem(idApply, true);
    enableItem(idRevert, true);
}

void CDataConfigurationDialog::clearModified()
{
    modified = false;
    // The edits' flags are cleared with the dialog's, or a later notification could count old
    // typing as a new change. The polarity page has no edit and so nothing to clear.
    setEditModified(item(idNameEdit), false);
    messages.clearModified();
    unit.clearModified();
    precision.clearModified();
    enableItem(idApply, false);
    enableItem(idRevert, false);
}

void CDataConfigurationDialog::onSelectionChange()
{
    QWidget* list = registers.list();
    const int32_t selected = listCurrent(list);
    // Selecting the current line again must not reload it, since that would drop pending changes.
    // At opening currentIndex is -1, so the first selected line passes.
    if (stationClosed() || selected < 0 || selected == currentIndex)
        return;
    // current and currentIndex still stand for the register being left, so an apply from here
    // writes to that one and not to the newly selected line.
    if (modified && !mayLeaveEntry(
                        list, currentIndex, [this] { return applyChanges() != 0; }, [this] { return stationClosed(); }))
        return;
    currentIndex = selected;
    current = static_cast<gregister*>(listData(list, selected));
    layPagesOut();
    loadRegister();
    // The area is redrawn once, after the pages have been moved and filled, so nothing of the
    // previous register's layout stays visible.
    redrawNow(&placeholder);
}

// From the placeholder's top-left corner down, each allowed page right under the one before.
void CDataConfigurationDialog::layPagesOut()
{
    const allowedPages allowed = pagesOf(*current);
    const std::pair<CDataConfigurationPage*, bool> order[] = {
        {&messages, allowed.messages}, {&unit, allowed.unit}, {&precision, allowed.precision}, {&polarity, allowed.polarity}};
    // With a placeholder top of 100, a messages page 60 high, no unit page and a precision page 30
    // high, messages starts at 100, precision at 160 and polarity at 190.
    int32_t top = placeholder.top;
    for (const auto& [page, shown] : order) {
        if (!shown) {
            // A hidden page takes no height, so the next one closes the gap.
            page->showWindow(swHide);
            continue;
        }
        const grect size = page->windowRect();
        page->moveWindow({placeholder.left, top, placeholder.left + size.width(), top + size.height()}, false);
        page->showWindow(swShowNoActivate);
        top += size.height();
    }
}

void CDataConfigurationDialog::loadRegister()
{
    if (!current)
        return;
    gregister& reg = *current;
    const allowedPages allowed = pagesOf(reg);
    const registerSettings s = settingsOf(reg, allowed);
    // A null name means the site gave none: the box is clear and the disabled edit shows the
    // register's title. The test is for null and not for empty.
    checkItem(idNameCheck, !s.name.isNull());
    enableItem(idNameEdit, !s.name.isNull());
    setItemText(idNameEdit, s.name.isNull() ? reg.getTitle() : s.name);
    if (allowed.messages) {
        gstr defaultOn, defaultOff;
        reg.getDefinedLogString(1, defaultOn);
        reg.getDefinedLogString(0, defaultOff);
        messages.fill(s.onText, s.offText, defaultOn, defaultOff);
    }
    if (allowed.unit)
        unit.fill(s.units);
    if (allowed.precision)
        precision.fill(s.decimals);
    if (allowed.polarity)
        polarity.setInverted(s.polarity);
    // This comes after the fills, so that notifications they may raise do not leave the dialog
    // marked as modified.
    clearModified();
}

int CDataConfigurationDialog::applyChanges()
{
    // Nothing to apply counts as done, so OK on an untouched dialog simply closes it.
    if (!modified || !current)
        return 1;
    gregister& reg = *current;
    const allowedPages allowed = pagesOf(reg);
    // The values start as none. A clear check box therefore needs no branch of its own: the null
    // name is written below and removes the override.
    registerSettings s;
    const bool named = isChecked(idNameCheck);
    if (named) {
        s.name = itemText(idNameEdit);
        if (s.name.isEmpty()) {
            gwarningBoxById(textNoName);
            focusItem(idNameEdit);
            return 0;
        }
        if (!acceptTextLength(*this, idNameEdit, s.name, longestRegisterName))
            return 0;
    }
    // Validation stops at the first refusal, so the operator sees one message at a time and the
    // register still has all its old values.
    if (allowed.messages && !messages.validate(s.onText, s.offText))
        return 0;
    if (allowed.unit && !unit.validate(s.units))
        return 0;
    if (allowed.precision && !precision.validate(s.decimals))
        return 0;
    if (allowed.polarity)
        s.polarity = polarity.inverted();
    if (stationClosed())
        return 0;

    // commitUserData releases the lock, after which the register stores and shows the change.
    reg.dataMutex.lock();
    // The lock was taken by hand and not through a gmutexLock, because commitUserData gives it up.
    // A return added between the two would leave the register locked.
    reg.setNameOverride(s.name);
    if (allowed.messages) {
        reg.setSavedOnLogString(s.onText);
        reg.setSavedOffLogString(s.offText);
    }
    // This may be null, but then pagesOf has allowed none of the three settings that use it.
    gregisterSupplement* supplement = reg.supplement.get();
    if (allowed.unit)
        supplement->setUnits(s.units);
    if (allowed.precision)
        supplement->setDecimals(s.decimals == precisionNotConfigured ? -1 : static_cast<int32_t>(s.decimals));
    if (allowed.polarity)
        supplement->setPolarity(s.polarity);
    reg.commitUserData();
    gscreen::postChangedScreens();

    // The question comes after the commit, so no lock is held while the operator thinks, and
    // answering No does not undo the new settings.
    if (isYes(reg.askMask))
        askAboutMask(reg);
    // The station may have closed during the question, and 0 then keeps callers from going on.
    return stationClosed() ? 0 : 1;
}

// A register whose name is no longer the site's may be masked, and one named again unmasked.
void CDataConfigurationDialog::askAboutMask(gregister& reg)
{
    const bool named = isChecked(idNameCheck);
    const bool masked = reg.operatorMasked != 0;
    // Named and masked asks to unmask; unnamed and unmasked asks to mask. In the other two cases
    // the mask already agrees with the name and nothing is asked.
    if (named == masked) {
        const maskState mask = named ? maskState::unmasked : maskState::masked;
        const gstr question = withTitle(named ? textAskUnmask : textAskMask, reg.getTitle());
        // The answer can come after the station has closed, when reg must no longer be used, so
        // the test follows the message.
        if (showMessage(question.c_str(), messageStyle::yesNo) == messageAnswer::yes && !stationClosed())
            (new grequestRegisterMask(reg, mask, registerNews::told, signedOnName()))->queue(grequestWait::senderWaits);
    }
}

void CDataConfigurationDialog::OnOK()
{
    if (applyChanges() && !stationClosed())
        endDialog(1);
}
