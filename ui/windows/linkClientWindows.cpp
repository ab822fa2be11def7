#include "ui/windows/linkClientWindows.h"

#include <memory>
#include <vector>

#include "network/glinkEvent.h"
#include "network/glinkedScreens.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "screens/gscreen.h"

void openLinkedStationScreens(gremoteStationRef& reference)
{
    if (!reference.isRemote())
        return;
    gremoteStation& station = *reference.station;
    // The list is taken under the station lock, the screens shown after it: each is looked at
    // again under it as its window is made, and a dialog runs with the lock free, so that the
    // link goes on reading and keeping itself alive while the operator reads.
    const std::vector<gscreen*> shown = station.withTables([&](gremoteStation::tables&) {
        return reference.linkedObjectsCurrent() ? station.screensShownAtConnect() : std::vector<gscreen*>();
    });
    for (gscreen* screen : shown)
        if (!showLinkedScreen(reference, screen))
            return;
}

bool handleLinkClientMessage(gwindowMessage& message)
{
    if (message.message == msgOpenLinkedScreens) {
        if (auto* station = dynamic_cast<gpayload<std::unique_ptr<gremoteStationRef>>*>(message.payload.get());
            station && station->value)
            openLinkedStationScreens(*station->value);
        return true;
    }
    if (message.message == msgLinkEvent) {
        if (auto* event = dynamic_cast<gpayload<std::unique_ptr<glinkEvent>>*>(message.payload.get()); event && event->value)
            event->value->process();
        return true;
    }
    if (message.message == msgSignOnConflict) {
        if (auto* conflict = dynamic_cast<gpayload<std::unique_ptr<gsignOnConflict>>*>(message.payload.get());
            conflict && conflict->value)
            conflict->value->ask();
        return true;
    }
    return false;
}
