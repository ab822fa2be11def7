#include "ui/windows/levelGate.h"

#include <string>

#include "definition/gsignOnState.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "network/gremoteStationTable.h"
#include "network/gremoteStationView.h"
#include "network/gsignOn.h"
#include "platform/messagebox.h"
#include "ui/qt/window.h"
#include "platform/textcodec.h"
#include "resources/menus.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/signOnCommands.h"

namespace {
enum : int {
    textNeedsLevelNobody = 59800,
    textNeedsLevelSignedOn = 59801,
    textNeedsLevelElsewhere = 59802,
    textSignOnNow = 59803,
    textNoAdministratorPassword = 59804,
    textNeedsLevelAtPort = 59812,
    textStationNobodyFromHere = 60330,
    textStationSomeoneElse = 60331,
    textStationSignedOnBelow = 60332,
    textSignOnAtStation = 60333,
    textSignOnAtStationNow = 60334,
    textStationHeldAtTop = 60404,
    textStationHeldAgainstName = 60405,
    textClosedHere = 60663,
    textClosedAtStation = 60664,
};

// The followed station whose record is levels, held while the reference lives; null for this
// computer's (or one gone).
gremoteStationRef stationOfLevels(const gsignOnState& levels)
{
    if (&levels == &localSecurityLevels())
        return {};
    for (const gremoteStationRef& ref : remoteStationTable().stations())
        if (&ref.station->signOn().levels() == &levels)
            return ref;
    return {};
}

// A followed station of that name, held while the reference lives; null when none is.
gremoteStationRef stationNamed(const gstr& name)
{
    for (const gremoteStationRef& ref : remoteStationTable().stations())
        if (gremoteStationView(*ref.station).name() == name)
            return ref;
    return {};
}

// The last refusal told for a followed station's record: running that command asks for a
// sign-on there, not here. It keeps the station's name, not a reference: a reference would
// keep a station the operator removes, and the console's end, waiting. User-interface thread.
struct stationRefusal {
    uint32_t commandId = 0;
    gstr text;
    gstr stationName;    // null: this computer's record
    bool closed = false; // a level above the administrator's: no sign-on gives it
};
stationRefusal& lastStationRefusal()
{
    static stationRefusal refusal;
    return refusal;
}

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

// A followed station's command needs a sign-on at that station, with an account it knows: this
// console's accounts, and its administrator's missing password, have nothing to do with it.
void tellStationRefusal(gwindow& from, uint32_t commandId, const gstr& why, gremoteStation* station)
{
    const gstr stationName = gremoteStationView(*station).name();
    gstr text = why;
    text.append("\n\n");
    // Whoever holds the station there with a level nobody from here passes: no sign-on to offer.
    gstr holder, refused;
    if (station->signOn().signOnHeldAgainstHere(holder, refused)) {
        if (refused.isNull())
            text.appendFormat(gstr::loaded(textStationHeldAtTop), holder, stationName);
        else
            text.appendFormat(gstr::loaded(textStationHeldAgainstName), holder, stationName, refused);
        showMessage(text.c_str(), messageStyle::ok | messageStyle::iconExclamation);
        return;
    }
    text.appendFormat(gstr::loaded(textSignOnAtStation), stationName);
    text.append("\n\n");
    text.appendFormat(gstr::loaded(textSignOnAtStationNow), stationName);
    if (showMessage(text.c_str(), messageStyle::yesNo | messageStyle::iconExclamation) != messageAnswer::yes)
        return;
    const gwindowHandle handle = from.handle();
    if (runStationSignOnDialog(CMainFrame::getMainFrame(), station))
        runAfterSignOn(handle, commandId);
}

void tellRefusal(gwindow& from, uint32_t commandId, const gstr& why)
{
    stationRefusal& told = lastStationRefusal();
    if (told.closed && told.commandId == commandId && told.text == why) {
        showMessage(why.c_str(), messageStyle::ok | messageStyle::iconExclamation);
        return;
    }
    if (!told.stationName.isNull() && told.commandId == commandId && told.text == why) {
        const gremoteStationRef station = stationNamed(told.stationName);
        told.stationName = gstr();
        if (station.station) {
            tellStationRefusal(from, commandId, why, station.station);
            return;
        }
    }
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
    if (!possible || levels.reaches(required))
        return;
    ui.refuse(levelRefusalText(levels, required, ui.id));
    // Running the command asks the command's state just before it tells the refusal: the
    // teller knows this way whose sign-on is missing.
    stationRefusal& told = lastStationRefusal();
    const gremoteStationRef station = stationOfLevels(levels);
    told.commandId = ui.id;
    told.text = ui.refusal;
    told.stationName = station.station ? gremoteStationView(*station.station).name() : gstr();
    // A followed station's level is its word only with a sign-on from here.
    told.closed = required > userLevelAdministrator && (!station.station || levels.userLevel.load() > 0);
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
    // No sign-on gives a level above the administrator's: the refusal names the level alone.
    const bool closed = required > userLevelAdministrator;
    gstr closedLevelText;
    closedLevelText.appendInteger(required);
    if (const gremoteStationRef station = stationOfLevels(levels); station.station) {
        // A followed station's record: its user level is this console's sign-on there (0 for
        // none), its name whoever is signed on there, from here or not. The station tells its
        // levels only with a sign-on from here: without one, what the record holds is not its
        // word, and no level is named.
        const gstr stationName = gremoteStationView(*station.station).name();
        const int32_t here = levels.userLevel.load();
        if (closed && here > 0) {
            // The link carries any level above the administrator's as one value: no number.
            text.appendFormat(gstr::loaded(textClosedAtStation), command, stationName);
            return text;
        }
        if (name.isNull())
            text.appendFormat(gstr::loaded(textStationNobodyFromHere), command, stationName);
        else if (here <= 0)
            text.appendFormat(gstr::loaded(textStationSomeoneElse), command, stationName, name);
        else
            text.appendFormat(gstr::loaded(textStationSignedOnBelow), command, userLevelName(required), stationName, name,
                              userLevelName(signedOnLevel > 0 ? signedOnLevel : here));
        return text;
    }
    if (closed)
        text.appendFormat(gstr::loaded(textClosedHere), command, closedLevelText);
    else if (name.isNull())
        text.appendFormat(gstr::loaded(textNeedsLevelNobody), command, userLevelName(required));
    else if (&levels == &localSecurityLevels() && levels.userLevel.load() < userLevelNone)
        text.appendFormat(gstr::loaded(place.isEmpty() ? textNeedsLevelElsewhere : textNeedsLevelAtPort), command,
                          userLevelName(required), name, place);
    else
        text.appendFormat(gstr::loaded(textNeedsLevelSignedOn), command, userLevelName(required), name,
                          userLevelName(signedOnLevel > 0 ? signedOnLevel : levels.userLevel.load()));
    return text;
}

void installLevelRefusalTeller() { setCommandRefusalTeller(tellRefusal); }

void removeLevelRefusalTeller() { setCommandRefusalTeller({}); }
