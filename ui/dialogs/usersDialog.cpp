/*
 * Edits the user accounts on a private copy of the table and exchanges it for the live one at OK.
 * The list's lines carry pointers to the copied records, originals ties each to its live account,
 * and current with currentIndex tells which record the fields show. commitCurrent moves the fields
 * into that record and must succeed before another is shown or the table is put in place. OnOK
 * works out the changes, swaps the tables under the sign-on lock, then saves and journals outside
 * it.
 */
#include "ui/dialogs/usersDialog.h"

#include <unordered_set>
#include <vector>

#include "base/gsyncObjects.h"
#include "definition/gsignOnState.h"
#include "network/goperatorJournal.h"
#include "network/gsignOn.h"
#include "platform/messagebox.h"
#include "ui/qt/fieldcontrols.h"
#include "resources/dialogs.h"
#include "resources/stringIds.h"
#include "ui/dialogs/changePasswordDialog.h"
#include "ui/dialogs/newPasswordDialog.h"
#include "ui/dialogs/newUserDialog.h"
#include "ui/windows/messageBoxes.h"

namespace {
constexpr int textBuiltInUndeletable = 110;
constexpr int textThatIsYou = 112;
constexpr int textDurationTooLong = 59487;
constexpr int textMinutesPastHour = 59488;
constexpr int textFirstLevel = 57753; // "Aucune", then the levels 2 to 4
enum : int {
    textCreatedBy = 60310,
    textCreated = 60311,
    textDeletedBy = 60312,
    textDeleted = 60313,
    textRenamedBy = 60314,
    textRenamed = 60315,
    textLevelChangedBy = 60316,
    textLevelChanged = 60317,
    textDurationChangedBy = 60318,
    textDurationChanged = 60319,
    textNoDuration = 60320,
    textHoursMinutes = 60321,
    textReallyDelete = 60324,
};
constexpr int levelCount = 4;
constexpr uint32_t hourMs = 3600000;
constexpr uint32_t minuteMs = 60000;

// Gives whole hours and two-digit minutes, dropping seconds: 3,900,000 ms gives 1 and 05. Zero has
// a text of its own.
gstr durationText(uint32_t ms)
{
    if (ms == 0)
        return gstr::loaded(textNoDuration);
    gstr hours, minutes, text;
    hours.appendUnsigned(ms / hourMs);
    const uint32_t m = ms / minuteMs % 60;
    if (m < 10)
        minutes.appendCharacter('0');
    minutes.appendUnsigned(m);
    text.appendFormat(gstr::loaded(textHoursMinutes), hours, minutes);
    return text;
}

// One journal line of the accounts' changes, written once the table is in place.
struct accountChange {
    gstr subject;
    int anonymous;
    int by;
    gstr first;
    gstr second;
    gstr third;
};

// What OK changes in the accounts, as the next shift reads it: the accounts deleted, then each
// one created or changed (name, level, session duration). copy is the table to be put in
// place, originals each of its records' account in the table now, self the copy whose level
// OK raises to the administrator's.
std::vector<accountChange> accountChanges(const guserTable& copy, const std::unordered_map<guser*, guser*>& originals,
                                          const guser* self)
{
    std::vector<accountChange> changes;
    std::unordered_set<const guser*> kept;
    // A live account that no remaining copy points to counts as deleted; deleteAccount brings this
    // about by erasing the copy from originals.
    for (const auto& entry : originals)
        kept.insert(entry.second);
    for (const guser* real : userTable().all())
        if (!kept.count(real))
            changes.push_back({real->name, textDeleted, textDeletedBy, {}, {}, {}});
    for (guser* entry : copy.all()) {
        // OnOK raises the level of self only after this comparison, so the raised level is used
        // here already.
        const int32_t level = entry == self ? userLevelAdministrator : entry->level;
        const auto found = originals.find(entry);
        // addAccount puts nothing in originals, which is how a new account is recognised.
        if (found == originals.end()) {
            changes.push_back(
                {entry->name, textCreated, textCreatedBy, userLevelName(level), durationText(entry->sessionDuration), {}});
            continue;
        }
        const guser& real = *found->second;
        // The rename is filed under the old name and comes first; the lines after it use the new
        // name. In each, the new value precedes the old.
        if (!(real.name == entry->name))
            changes.push_back({real.name, textRenamed, textRenamedBy, entry->name, {}, {}});
        if (real.level != level)
            changes.push_back(
                {entry->name, textLevelChanged, textLevelChangedBy, userLevelName(level), userLevelName(real.level), {}});
        if (real.sessionDuration != entry->sessionDuration)
            changes.push_back({entry->name,
                               textDurationChanged,
                               textDurationChangedBy,
                               durationText(entry->sessionDuration),
                               durationText(real.sessionDuration),
                               {}});
    }
    return changes;
}
}

CUsersDialog::CUsersDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddUsers), parent) {}

CUsersDialog::~CUsersDialog() = default;

bool CUsersDialog::OnInitDialog()
{
    hours.subclassDlgItem(idHours, *this);
    minutes.subclassDlgItem(idMinutes, *this);
    // Four characters allow up to 9999, the same limit as mostHours.
    limitEditText(item(idHours), 4);
    QWidget* levels = item(idLevel);
    for (int i = 0; i < levelCount; ++i)
        comboAdd(levels, gstr::loaded(textFirstLevel + i));

    users.subclassDlgItem(idUsers, *this);
    QWidget* list = item(idUsers);
    {
        // Held across the lookup and the copying, so that the signed-on account is matched against
        // the same table that is copied.
        gmutexLock hold(localSecurityLevels().signOnLock);
        // Only a sign-on at this keyboard gives the local operator a level.
        guser* signedOn = localSecurityLevels().userLevel.load() > 0 ? signedOnAccount() : nullptr;
        for (guser* real : userTable().all()) {
            auto* entry = new guser(*real);
            // A record the copy does not accept gets no line and no original, and is freed here
            // because nothing else holds it.
            if (!copy.enter(entry)) {
                delete entry;
                continue;
            }
            originals[entry] = real;
            if (real == signedOn)
                self = entry;
            // The record travels as the line's data, since line numbers shift when names are added
            // or changed.
            listAdd(list, entry->name, entry);
        }
    }
    // With no accounts, current stays null and currentIndex stays -1, which the other methods
    // check for.
    if (listCount(list) > 0) {
        listSetCurrent(list, 0);
        currentIndex = 0;
        showAccount(static_cast<guser*>(listData(list, 0)));
    }
    users.updateHorizontalExtent();
    return true;
}

void CUsersDialog::showAccount(guser* user)
{
    // A null user only clears current; the fields keep what they show.
    current = user;
    if (!user)
        return;
    setItemText(idName, user->name);
    const bool fixed = keepsAdministrator(user);
    const int32_t level = fixed ? userLevelAdministrator : user->level;
    comboSetCurrent(item(idLevel), level >= userLevelNone && level <= userLevelAdministrator ? level - 1 : -1);
    enableItem(idLevel, !fixed);
    enableItem(idLevelLabel, !fixed);
    if (user->sessionDuration != 0) {
        hours.setValue(user->sessionDuration / hourMs);
        minutes.setValue(user->sessionDuration / minuteMs % 60);
    } else {
        // No duration shows as two empty fields, which getValueOrZero reads back as zero.
        setItemText(idHours, gstr::emptyString);
        setItemText(idMinutes, gstr::emptyString);
    }
}

// Returns true when the fields are stored or no account is shown. On false the message has been
// given and the caller must stop, leaving the selection where it is.
bool CUsersDialog::commitCurrent()
{
    if (!current)
        return true;
    // The duration is checked before anything changes, so that a refusal leaves the entry whole.
    // Minutes past the hour are refused rather than carried: 2 h 99 would be kept as 3 h 39.
    if (minutes.getValueOrZero() > lastMinute) {
        gmessageBoxById(textMinutesPastHour, messageStyle::ok);
        selectEditText(item(idMinutes));
        return false;
    }
    // Computed in 64 bits because 9999 hours is 35,996,400,000 ms. The limit admits 1193 h 02
    // (4,294,920,000) and refuses 1193 h 03 (4,294,980,000).
    const uint64_t duration = uint64_t{hours.getValueOrZero()} * hourMs + uint64_t{minutes.getValueOrZero()} * minuteMs;
    if (duration > longestSession) {
        gmessageBoxById(textDurationTooLong, messageStyle::ok);
        selectEditText(item(idHours));
        return false;
    }
    QWidget* nameEdit = item(idName);
    const gstr typed = itemText(idName);
    if (isEditModified(nameEdit) && !typed.isEmpty()) {
        // The name may find the entry itself; that is neither a duplicate nor a rename, and only
        // the modified mark is cleared.
        guser* holder = copy.find(typed);
        if (holder && holder != current) {
            gmessageBoxById(stringId::duplicateUserName, messageStyle::ok);
            selectEditText(nameEdit);
            return false;
        }
        if (!holder) {
            QWidget* list = item(idUsers);
            // The entry leaves the list and the table under its old name and returns under the new
            // one, so that neither keeps it filed under the old. The name was just found free, so
            // the result of enter is not tested. The line number can change, hence the new
            // currentIndex.
            listRemove(list, currentIndex);
            copy.remove(current);
            current->name = typed;
            copy.enter(current);
            currentIndex = listAdd(list, current->name, current);
            listSetCurrent(list, currentIndex);
        }
        setEditModified(nameEdit, false);
    }
    // Accounts with a fixed level keep the one in their record, whatever the disabled list shows.
    if (!keepsAdministrator(current)) {
        const int level = comboCurrent(item(idLevel));
        if (level >= 0 && level < levelCount)
            current->level = level + 1;
    }
    // The cast loses nothing, as the duration was checked against longestSession.
    current->sessionDuration = static_cast<uint32_t>(duration);
    return true;
}

void CUsersDialog::selectionChanged()
{
    QWidget* list = item(idUsers);
    const int32_t chosen = listCurrent(list);
    // Also ends here when the selection was put back on the entry already shown.
    if (chosen < 0 || chosen == currentIndex)
        return;
    // A rename re-sorts the list: the choice is followed by its record, not its line.
    auto* target = static_cast<guser*>(listData(list, chosen));
    if (!commitCurrent()) {
        // Every refusal comes before the list is touched, so currentIndex still names the old
        // entry's line.
        listSetCurrent(list, currentIndex);
        return;
    }
    listSetCurrentByData(list, target);
    currentIndex = listCurrent(list);
    showAccount(target);
}

void CUsersDialog::addAccount()
{
    // Committed first, so that typed changes are not lost and the new user dialog sees the names
    // as they now stand.
    if (!commitCurrent())
        return;
    CNewUserDialog dialog(copy, this);
    if (dialog.doModal() != 1 || !dialog.createdUser())
        return;
    QWidget* list = item(idUsers);
    // The dialog was given the copy to work on; only the list line is added here.
    currentIndex = listAdd(list, dialog.createdUser()->name, dialog.createdUser());
    listSetCurrent(list, currentIndex);
    showAccount(dialog.createdUser());
}

void CUsersDialog::deleteAccount()
{
    if (!current)
        return;
    if (current->builtIn) {
        gmessageBoxById(textBuiltInUndeletable, messageStyle::ok);
        return;
    }
    // self must survive until OK, where its level is raised and the sign-on moves to it.
    if (current == self) {
        gmessageBoxById(textThatIsYou, messageStyle::ok);
        return;
    }
    gstr question;
    // Asks about the record's stored name, not one still being typed; uncommitted edits go with
    // the record.
    question.appendFormat(gstr::loaded(textReallyDelete), current->name);
    if (showMessage(question.c_str(), messageStyle::yesNo | messageStyle::iconQuestion) != messageAnswer::yes)
        return;
    QWidget* list = item(idUsers);
    // Every holder of the pointer lets go before the record is freed: the list, the copy and
    // originals, then current.
    listRemove(list, currentIndex);
    copy.remove(current);
    originals.erase(current);
    delete current;
    current = nullptr;
    const int32_t count = listCount(list);
    if (count == 0) {
        currentIndex = -1;
        return;
    }
    if (currentIndex >= count)
        currentIndex = count - 1;
    listSetCurrent(list, currentIndex);
    showAccount(static_cast<guser*>(listData(list, currentIndex)));
}

void CUsersDialog::changePassword()
{
    if (!current)
        return;
    // Both branches act on the copied record, so a password set here reaches the live table only
    // at OK.
    if (current == self) {
        CChangePasswordDialog dialog(*current, this);
        dialog.doModal();
        return;
    }
    CNewPasswordDialog dialog(this);
    if (dialog.doModal() == 1)
        current->setPassword(dialog.password());
}

// Stops at 0 and mostHours, unlike the minutes, which wrap. An empty field counts as 0.
void CUsersDialog::stepHours(int step)
{
    uint32_t value = hours.getValueOrZero();
    if (value > mostHours)
        value = mostHours;
    if (step > 0 && value < mostHours)
        ++value;
    else if (step < 0 && value > 0)
        --value;
    hours.setValue(value);
}

// Wraps without touching the hours: 59 steps up to 0 and 0 steps down to 59. A typed 75 is first
// brought to 59, so a step up gives 0.
void CUsersDialog::stepMinutes(int step)
{
    uint32_t value = minutes.getValueOrZero();
    if (value > lastMinute)
        value = lastMinute;
    if (step > 0)
        value = value == lastMinute ? 0 : value + 1;
    else
        value = value == 0 ? lastMinute : value - 1;
    minutes.setValue(value);
}

bool CUsersDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idUsers && code == notifySelectionChanged) {
        selectionChanged();
        return true;
    }
    if ((controlId == idHoursSpin || controlId == idMinutesSpin) && (code == notifySpinUp || code == notifySpinDown)) {
        const int step = code == notifySpinUp ? 1 : -1;
        controlId == idHoursSpin ? stepHours(step) : stepMinutes(step);
        return true;
    }
    // Only clicks reach the buttons' actions; everything else goes on to the base class.
    if (code == notifyClicked) {
        switch (controlId) {
        case idNew: addAccount(); return true;
        case idDelete: deleteAccount(); return true;
        case idChangePassword: changePassword(); return true;
        default: break;
        }
    }
    return gdialog::OnControlNotify(controlId, code);
}

void CUsersDialog::OnOK()
{
    if (!commitCurrent())
        return;
    // Read before the sign-on lock, which the name's reading takes.
    const gstr operatorName = signedOnName();
    std::vector<accountChange> changes;
    {
        gmutexLock hold(localSecurityLevels().signOnLock);
        // Must run before the swap, while userTable() still holds the accounts as they were.
        changes = accountChanges(copy, originals, self);
        // The account signed on now, here or from a link, goes on with its new record; one
        // deleted here while it signed on is signed off.
        guser* successor = nullptr;
        guser* signedOn = signedOnAccount();
        // Stays null when the signed-on account has no copy left, which is the deleted case.
        for (const auto& [entry, real] : originals)
            if (real == signedOn)
                successor = entry;
        // From here the edited records are the live ones and the copy holds the old, so pointers
        // to the old records are still valid for the rest of the block.
        userTable().swap(copy);
        if (self)
            self->level = userLevelAdministrator;
        if (signedOn)
            replaceSignedOnAccount(successor);
    }
    // Out of the sign-on lock: a failure's box waits for the operator, and followers link meanwhile.
    const bool stored = saveUsers();
    // Follows the save because each line also carries whether the save succeeded.
    for (const accountChange& c : changes)
        journalChangeBy(operatorName, c.subject, {.anonymous = c.anonymous, .by = c.by}, {c.first, c.second, c.third}, stored,
                        changeScope::console);
    // The edited records now belong to the live table, so the dialog drops its pointers to them
    // before it ends.
    originals.clear();
    self = nullptr;
    current = nullptr;
    endDialog(1);
}
