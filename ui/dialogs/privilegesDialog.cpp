#include "ui/dialogs/privilegesDialog.h"

#include "base/gsyncObjects.h"
#include "platform/qt/fieldcontrols.h"
#include "resources/dialogs.h"

namespace {
constexpr int textFirstLevel = 57753; // "Aucune", then the levels 2 to 4
constexpr int levelCount = 4;
}

CPrivilegesDialog::CPrivilegesDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddPrivileges), parent) {}

CPrivilegesDialog::~CPrivilegesDialog() = default;

bool CPrivilegesDialog::OnInitDialog()
{
    for (uint32_t id : levelLists)
        for (int i = 0; i < levelCount; ++i)
            comboAdd(item(id), gstr::loaded(textFirstLevel + i));
    std::array<int32_t, gsignOnState::actionCount> levels{};
    const gsignOnState& record = localSecurityLevels();
    for (int32_t action = 0; action < gsignOnState::actionCount; ++action)
        levels[static_cast<size_t>(action)] = record.actionLevel(action);
    showLevels(levels);
    return true;
}

void CPrivilegesDialog::showLevels(const std::array<int32_t, gsignOnState::actionCount>& levels)
{
    for (size_t i = 0; i < levels.size(); ++i) {
        const int32_t level = levels[i];
        comboSetCurrent(item(levelLists[i]), level >= userLevelNone && level <= userLevelAdministrator ? level - 1 : -1);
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
    {
        gmutexLock hold(record.signOnLock);
        for (size_t i = 0; i < levelLists.size(); ++i) {
            const int chosen = comboCurrent(item(levelLists[i]));
            if (chosen >= 0 && chosen < levelCount)
                record.levels[i] = chosen + 1;
        }
        writeSecurityLevels(record);
    }
    endDialog(1);
}
