#include "ui/windows/levelGate.h"

#include <string>

#include "definition/gsignOnState.h"
#include "network/gsignOn.h"
#include "platform/messagebox.h"
#include "platform/qt/window.h"
#include "platform/textcodec.h"
#include "resources/menus.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/signOnCommands.h"

namespace {
enum : int {
    textLevelNames = 57752, // + the level, 1 "Aucune" to 4 "Administrateur"
    textNeedsLevelNobody = 59800,
    textNeedsLevelSignedOn = 59801,
    textNeedsLevelElsewhere = 59802,
    textSignOnNow = 59803,
    textNoAdministratorPassword = 59804,
    textNeedsLevelAtPort = 59812,
};

constexpr uint32_t mainMenu = 128;
constexpr int textThisCommand = 59813;

// The words of the main menu's item that runs the command ("Acquitter alarmes"), in «»,
// without its letter mark, key or dots; "Cette commande" when no item runs it.
bool findCommandWords(const gmenuTemplate& menu, uint32_t id, std::string& words)
{
    for (const gmenuTemplate& item : menu.items) {
        if (item.isPopup()) {
            if (findCommandWords(item, id, words))
                return true;
        } else if (!item.isSeparator() && item.command == id) {
            std::string text = item.text;
            text = text.substr(0, text.find('\t'));
            std::erase(text, '&');
            while (!text.empty() && (text.back() == '.' || text.back() == ' '))
                text.pop_back();
            words = text;
            return true;
        }
    }
    return false;
}

gstr commandWords(uint32_t id)
{
    std::string words;
    const gmenuTemplate* menu = findMenuTemplate(mainMenu);
    if (!menu || !findCommandWords(*menu, id, words) || words.empty())
        return gstr::loaded(textThisCommand);
    return gstr(utf8ToCp1252("«\u00a0" + words + "\u00a0»").c_str());
}

gstr levelName(int32_t level)
{
    if (level >= userLevelNone && level <= userLevelAdministrator)
        return gstr::loaded(textLevelNames + level);
    gstr number;
    number.appendInteger(level);
    return number;
}

// Asked after the operator agreed to sign on: the command runs when the level now suffices,
// else the refusal is told once more, without the offer.
void runAfterSignOn(gwindowHandle from, uint32_t commandId)
{
    gwindow* window = windowFromHandle(from);
    if (!window)
        return;
    const gcommandUi ui = window->queryCommand(commandId);
    if (!ui.enabled)
        return;
    if (ui.refusal.isNull())
        window->runCommand(commandId);
    else
        showMessage(ui.refusal.c_str(), messageStyle::ok | messageStyle::iconExclamation);
}

void tellRefusal(gwindow& from, uint32_t commandId, const gstr& why)
{
    gstr text = why;
    if (builtInUserNeedsPassword()) {
        text.append("\n\n");
        text.append(gstr::loaded(textNoAdministratorPassword));
    }
    text.append("\n\n");
    text.append(gstr::loaded(textSignOnNow));
    if (showMessage(text.c_str(), messageStyle::yesNo | messageStyle::iconExclamation) != messageAnswer::yes)
        return;
    const gwindowHandle handle = from.handle();
    if (runSignOnDialogs(CMainFrame::getMainFrame()))
        runAfterSignOn(handle, commandId);
}
}

void enableForLevel(gcommandUi& ui, bool possible, gsignOnState& levels, int32_t required)
{
    ui.enable(possible);
    if (possible && !levels.reaches(required))
        ui.refuse(levelRefusalText(levels, required, ui.id));
}

void enableForAction(gcommandUi& ui, bool possible, gsignOnState& levels, int32_t action)
{
    enableForLevel(ui, possible, levels, levels.actionLevel(action));
}

gstr levelRefusalText(gsignOnState& levels, int32_t required, uint32_t commandId)
{
    const gstr command = commandWords(commandId);
    gstr name, place;
    int32_t signedOnLevel = 0;
    {
        gmutexLock hold(levels.signOnLock);
        name = levels.userName;
        place = levels.place;
        signedOnLevel = levels.signedOnLevel;
    }
    gstr text;
    if (name.isNull())
        text.appendFormat(gstr::loaded(textNeedsLevelNobody), command, levelName(required));
    else if (&levels == &localSecurityLevels() && levels.userLevel.load() < userLevelNone)
        text.appendFormat(gstr::loaded(place.isEmpty() ? textNeedsLevelElsewhere : textNeedsLevelAtPort), command,
                          levelName(required), name, place);
    else
        text.appendFormat(gstr::loaded(textNeedsLevelSignedOn), command, levelName(required), name,
                          levelName(signedOnLevel > 0 ? signedOnLevel : levels.userLevel.load()));
    return text;
}

void installLevelRefusalTeller() { setCommandRefusalTeller(tellRefusal); }

void removeLevelRefusalTeller() { setCommandRefusalTeller({}); }
