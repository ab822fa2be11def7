#include "ui/windows/linkClientWindows.h"

#include <memory>

#include "network/glinkEvent.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "screens/gscreen.h"

void openLinkedStationScreens(gremoteStationRef& reference)
{
    if (!reference.isRemote())
        return;
    gremoteStation& station = *reference.station;
    // Under the station lock: the link thread empties the tables under it, after it has closed
    // the windows that were open when it took it.
    station.withTables([&](gremoteStation::tables&) {
        if (getStationLinkState(&station) != gremoteStation::linkConnected ||
            station.linkEstablishments() != reference.linkGeneration)
            return;
        for (gscreen* screen : station.screensShownAtConnect())
            screen->show();
    });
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
