/*
 * Builds the station list of a dialog and reads the choice back from it. fill() gathers the
 * stations into entries and then adds one row per entry in the same order, so selected() can use
 * the row number as the index. fill() must come first, and the dialog it was given must outlive
 * the calls to selected().
 */
#include "ui/dialogs/signOnStationChoice.h"

#include <algorithm>

#include "definition/gsignOnState.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "network/gsignOn.h"
#include "platform/qt/dialog.h"
#include "platform/qt/dropdown.h"
#include "resources/stringIds.h"

bool signedOnAtThisComputer()
{
    // The local record keeps level 0 while the user came from elsewhere.
    gmutexLock hold(localSecurityLevels().signOnLock);
    return isSignedOn() && localSecurityLevels().userLevel.load() > 0 && localSecurityLevels().place.length == 0;
}

void CSignOnStationChoice::fill(gdialog& dialog, uint32_t listId, scope which)
{
    owner = &dialog;
    id = listId;
    entries.clear();
    std::vector<gremoteStationRef> remote;
    for (const gremoteStationRef& ref : remoteStationTable().stations()) {
        if (getStationLinkState(ref.station) == gremoteStation::linkEnded)
            continue;
        // The computer's record gives this console a level only while its user is ours.
        if (which == scope::whereSignedOnHere && ref.station->levels.userLevel.load() <= 0)
            continue;
        remote.push_back(ref);
    }
    std::sort(remote.begin(), remote.end(), [](const gremoteStationRef& a, const gremoteStationRef& b) {
        return a.station->name.compareNoCase(b.station->name) < 0;
    });
    // With "beta" and "Alpha" linked and this computer included, the rows are 0 "(Locale)", 1
    // "Alpha", 2 "beta".
    if (which == scope::all || signedOnAtThisComputer())
        entries.emplace_back(localStation);
    for (gremoteStationRef& ref : remote)
        entries.push_back(ref);

    QWidget* list = dialog.item(listId);
    dropDownClear(list);
    for (const gremoteStationRef& ref : entries)
        dropDownAdd(list, ref.station == localStation ? gstr::loaded(stringId::localStationName) : ref.station->name);
    dropDownSetCurrent(list, entries.empty() ? -1 : 0);
}

gremoteStation* CSignOnStationChoice::selected() const
{
    // Before fill(), or with no row selected, the index is -1 and the result is null.
    const int32_t index = owner ? dropDownCurrent(owner->item(id)) : -1;
    return index >= 0 && index < count() ? entries[static_cast<size_t>(index)].station : nullptr;
}
