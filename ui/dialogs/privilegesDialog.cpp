/*
 * Edits the user level that each operator action requires, with one combo box per action. Opening
 * the dialog copies the record's levels into the lists, the defaults button changes only what the
 * lists show, and OK carries the choices back into the record, stores them and journals each
 * difference. The lists, the record's levels and the default levels share one index order, which
 * must stay the same in all of them.
 */
#include "ui/dialogs/privilegesDialog.h"

#include <string>

#include "base/gsyncObjects.h"
#include "network/goperatorJournal.h"
#include "network/gsignOn.h"
#include "ui/qt/fieldcontrols.h"
#include "platform/textcodec.h"
#include "resources/dialogs.h"

namespace {
constexpr int textFirstLevel = 57753; // "Aucune", then the levels 2 to 4
constexpr int levelCount = 4;
enum : int {
    textLevelChangedBy = 60322,
    textLevelChanged = 60323,
};

// The action as the dialog names it: the words of the label before its level list, without
// the letter mark and the colon ("Acquitter alarmes").
gstr actionWords(uint32_t listId)
{
    const gdialogTemplate& dialog = dialogTemplateOrEmpty(iddPrivileges);
    std::string words;
    // Starts at 1 because the label is taken from the control just before the list. If no control
    // has this id, the result is empty text.
    for (size_t i = 1; i < dialog.controls.size(); ++i)
        if (dialog.controls[i].id == listId) {
            words = dialog.controls[i - 1].text;
            break;
        }
    std::erase(words, '&');
    // The endings are removed in this order, each as often as it occurs: "Alarmes :" loses its
    // colon first and then the space that stood before it.
    for (const std::string end : {":", "\u00a0", " "})
        while (words.size() >= end.size() && words.compare(words.size() - end.size(), end.size(), end) == 0)
            words.erase(words.size() - end.size());
    return gstr(utf8ToCp1252(words).c_str());
}
}

CPrivilegesDialog::CPrivilegesDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddPrivileges), parent) {}

CPrivilegesDialog::~CPrivilegesDialog() = default;

bool CPrivilegesDialog::OnInitDialog()
{
    std::array<int32_t, gsignOnState::actionCount> levels{};
    const gsignOnState& record = localSecurityLevels();
    for (size_t i = 0; i < levelLists.size(); ++i) {
        const int32_t level = record.actionLevel(static_cast<int32_t>(i));
        levels[i] = level;
        QWidget* list = item(levelLists[i]);
        for (int k = 0; k < levelCount; ++k)
            comboAdd(list, gstr::loaded(textFirstLevel + k));
        // A level above the administrator's closes the action to everyone: the list says so,
        // and keeps it while nobody chooses another.
        if (level > userLevelAdministrator)
            comboAdd(list, userLevelName(level));
    }
    showLevels(levels);
    return true;
}

void CPrivilegesDialog::showLevels(const std::array<int32_t, gsignOnState::actionCount>& levels)
{
    for (size_t i = 0; i < levels.size(); ++i) {
        const int32_t level = levels[i];
        QWidget* list = item(levelLists[i]);
        int32_t at = -1;
        // Level 1 is entry 0 and level 4 is entry 3. Level 5 selects entry 4, provided
        // OnInitDialog added that fifth entry; level 0 selects nothing.
        if (level >= userLevelNone && level <= userLevelAdministrator)
            at = level - 1;
        else if (level > userLevelAdministrator && comboCount(list) > levelCount)
            at = levelCount;
        comboSetCurrent(list, at);
    }
}

bool CPrivilegesDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idDefaults && code == notifyClicked) {
        showLevels(gsignOnState::defaultLevels);
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

void CPrivilegesDialog::OnOK()
{
    gsignOnState& record = localSecurityLevels();
    // Read before the sign-on lock, which the name's reading takes.
    const gstr operatorName = signedOnName();
    std::array<int32_t, gsignOnState::actionCount> before{};
    bool stored = false;
    {
        // The lock covers both the changes and the write to the settings; the block ends before
        // journaling starts.
        gmutexLock hold(record.signOnLock);
        for (size_t i = 0; i < levelLists.size(); ++i) {
            before[i] = record.actionLevel(static_cast<int32_t>(i));
            const int chosen = comboCurrent(item(levelLists[i]));
            // Entry 2 stores level 3. No selection (-1) and the fifth entry (4) both fail this
            // test, so the record keeps the level it had.
            if (chosen >= 0 && chosen < levelCount)
                record.levels[i] = chosen + 1;
        }
        stored = writeSecurityLevels(record);
    }
    // Levels are compared rather than selections, so an action set to the level it already had
    // makes no journal entry. Whether the settings were written goes along with each entry.
    for (size_t i = 0; i < levelLists.size(); ++i) {
        const int32_t after = record.actionLevel(static_cast<int32_t>(i));
        if (after != before[i])
            journalChangeBy(operatorName, actionWords(levelLists[i]), {.anonymous = textLevelChanged, .by = textLevelChangedBy},
                            {userLevelName(after), userLevelName(before[i])}, stored, changeScope::console);
    }
    endDialog(1);
}
