/*
 * Opens a screen from a station name and a screen name, looking first in this computer's own table
 * and then among the linked stations of the installed directory. The names are stored while the
 * definition is parsed, and run looks them up anew at each call, so a station or screen that is
 * gone by then ends in a message box. The directory is one shared pointer that install swaps and
 * run reads.
 */
#include "screens/gstationScreenWindow.h"

#include <utility>

#include "base/gstationPath.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "platform/messagebox.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"

namespace {
gstationDirectory* installedDirectory = nullptr;

int parseNameOnce(const gstr& value, gstr& field)
{
    // Tested before the value is read, so a second STATION line answers givenTwice even when its
    // value is malformed.
    if (!field.isEmpty())
        return setter::givenTwice;
    gstr name;
    if (!name.interpret(value.c_str()) || name.isEmpty())
        return setter::badValue;
    // Stored only once the item has proved good; after a bad value the field is still empty and
    // isComplete keeps failing.
    field = std::move(name);
    return setter::accepted;
}

void tell(int textId, uint32_t icon, const gstr& first, const gstr& second = gstr())
{
    gstr text;
    text.appendFormat(gstr::loaded(textId), first, second);
    showMessage(text.c_str(), messageStyle::ok | icon);
}
}

gstationDirectory* gstationDirectory::current() { return installedDirectory; }

gstationDirectory* gstationDirectory::install(gstationDirectory* directory)
{
    // Nothing is deleted here: the directory stays the caller's, who can put the returned one back
    // later.
    return std::exchange(installedDirectory, directory);
}

gstr gstationScreenWindow::localStationName()
{
    const gstr file = gstationPath::fileName();
    const char* text = file.c_str();
    int32_t end = file.length;
    // Cuts at the last dot only: "pompe.old.stn" gives "pompe.old". Index 0 is not examined, so
    // ".stn" stays whole, and an empty file name skips the loop and gives an empty name.
    for (int32_t i = file.length - 1; i > 0; --i)
        if (text[i] == '.') {
            end = i;
            break;
        }
    return gstr(text, end);
}

int gstationScreenWindow::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwSTATION: return parseNameOnce(value, stationName);
    case kwSCREEN: return parseNameOnce(value, screenName);
    default: return gwindowDefinition::setAttribute(token, value);
    }
}

int gstationScreenWindow::isComplete()
{
    return !stationName.isEmpty() && !screenName.isEmpty() && gwindowDefinition::isComplete();
}

void gstationScreenWindow::run()
{
    const gstr local = localStationName();
    if (!local.isEmpty() && local.compareNoCase(stationName) == 0) {
        gscreen* screen = screenTable.findElement(screenName);
        if (!screen) {
            tell(textNoScreen, messageStyle::iconStop, stationName, screenName);
            return;
        }
        screen->show();
        return;
    }

    gstationDirectory* directory = gstationDirectory::current();
    // The reference lives until run returns, so the station stays counted after its lock is
    // released, while its screen is being shown.
    const gremoteStationRef held = directory ? directory->find(stationName) : gremoteStationRef();
    if (!held.station) {
        tell(textNoStation, messageStyle::iconStop, stationName);
        return;
    }
    gscreen* screen = nullptr;
    // The boxes are shown after the lock is released: the link thread needs it meanwhile.
    const bool linked = held.station->withTables([&](const gremoteStation::constTables& tables) {
        // Asked in the same hold of the lock as the lookup, so the answer still applies when the
        // table is searched. directory cannot be null here, since held.station came from it.
        if (directory->linkState(*held.station) != 0)
            return false;
        screen = tables.screens.findElement(screenName);
        return true;
    });
    // Must come before the test of screen, which is null in this case too and would report a
    // missing screen instead of a broken link.
    if (!linked) {
        tell(textLinkDown, messageStyle::iconExclamation, stationName);
        return;
    }
    if (!screen) {
        tell(textNoScreen, messageStyle::iconStop, stationName, screenName);
        return;
    }
    screen->show();
}
