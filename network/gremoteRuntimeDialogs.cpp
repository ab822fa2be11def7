/*
 * Keeps a station's run-time dialogs as bare pointers under a lock of their own, and posts dialog
 * requests to the main window. The pointers are compared and never followed here, so the list can
 * be asked about a dialog that is already deleted.
 */
#include "network/gremoteRuntimeDialogs.h"

#include <algorithm>
#include <memory>

#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"

void gremoteStation::registerRuntimeDialog(const gruntimeDialog* dialog)
{
    gmutexLock hold(runtimeDialogLock);
    if (dialog && std::find(runtimeDialogs.begin(), runtimeDialogs.end(), dialog) == runtimeDialogs.end())
        runtimeDialogs.push_back(dialog);
}

void gremoteStation::withdrawRuntimeDialog(const gruntimeDialog* dialog)
{
    gmutexLock hold(runtimeDialogLock);
    // A dialog that is null or not listed matches nothing, so the list stays as it was.
    runtimeDialogs.erase(std::remove(runtimeDialogs.begin(), runtimeDialogs.end(), dialog), runtimeDialogs.end());
}

bool gremoteStation::hasRuntimeDialog(const gruntimeDialog* dialog) const
{
    gmutexLock hold(runtimeDialogLock);
    return dialog && std::find(runtimeDialogs.begin(), runtimeDialogs.end(), dialog) != runtimeDialogs.end();
}

bool gpostRuntimeDialog(uint32_t message, gremoteStation* station, gruntimeDialog* dialog)
{
    // The payload owns the counted station reference, while the dialog travels as a plain number
    // and stays its owner's.
    return postToMainWindow(
        message, 0, static_cast<int64_t>(reinterpret_cast<intptr_t>(dialog)),
        std::make_unique<gpayload<std::unique_ptr<gremoteStationRef>>>(std::make_unique<gremoteStationRef>(station)));
}
