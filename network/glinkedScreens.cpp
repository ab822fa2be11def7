#include "network/glinkedScreens.h"

#include <memory>

#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "network/gremoteStationTable.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "screens/gscreenWindows.h"

namespace {
// The screen a dialog asked for, at whichever station holds it now: this computer's open
// station (which only this thread closes), or a followed one.
void showWhereHeld(gscreen* screen)
{
    if (tableHoldsScreen(screenTable, screen)) {
        screen->show();
        return;
    }
    for (const gremoteStationRef& reference : remoteStationTable().stations())
        if (showLinkedScreen(reference, screen))
            return;
}
}

bool showLinkedScreen(const gremoteStationRef& reference, gscreen* screen)
{
    if (!reference.isRemote()) {
        screen->show();
        return true;
    }
    gremoteStation& station = *reference.station;
    gscreenPresenter* presenter = gscreenPresenter::current();
    std::unique_ptr<gscreenDialogRun> dialog;
    const bool held = station.withTables([&](gremoteStation::tables& tables) {
        if (!reference.linkedObjectsCurrent() || !tableHoldsScreen(tables.screens, screen))
            return false;
        // A document window opens and returns: nothing waits under the lock.
        if (screen->inMenu != gyesNo::no)
            screen->show();
        else if (presenter)
            dialog = presenter->prepareModal(*screen);
        return true;
    });
    if (!held)
        return false;
    if (gscreen* next = dialog ? dialog->run() : nullptr)
        showWhereHeld(next);
    return true;
}
