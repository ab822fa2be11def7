#pragma once
// What the screen list box and the screen selector share about the screens they list.
#include "base/gstr.h"
#include "base/jhash.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "screens/gscreen.h"

// The text a screen is listed under: its title, else its name.
inline gstr screenEntryText(const gscreen& screen) { return screen.title.isNull() ? screen.name : screen.title; }

// Runs use with the screens of the station shown: a followed station's under its lock (its link
// thread deletes them when the link fails, before the windows hear of it); null for this
// computer's own station.
template <typename useType>
decltype(auto) withShownScreens(const gremoteStationRef& shown, useType&& use)
{
    if (!shown.isRemote())
        return use(static_cast<const jhashBuckets*>(nullptr));
    return shown.station->withTables(
        [&](const gremoteStation::constTables& tables) { return use(static_cast<const jhashBuckets*>(&tables.screens)); });
}
