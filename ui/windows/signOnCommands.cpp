#include "ui/windows/signOnCommands.h"

#include <memory>

#include "network/gremoteStationView.h"
#include "network/gremoteStationTable.h"
#include "definition/gsignOnState.h"
#include "network/gsignOn.h"
#include "ui/qt/window.h"
#include "ui/dialogs/administratorPasswordDialog.h"
#include "ui/dialogs/signOffDialog.h"
#include "ui/dialogs/signOnDialog.h"
#include "ui/dialogs/stationSignOnDialog.h"
#include "ui/windows/mainFrame.h"

namespace {
// A user signed on at this keyboard: the local record keeps level 0 while the user came from
// another computer, and a serial-bus port's sign-on has its port as its place.
bool signedOnAtThisComputer()
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    return isSignedOn() && localSecurityLevels().userLevel.load() > 0 && localSecurityLevels().place.length == 0;
}

constexpr int signOffChoiceText = 57736; // "&Sortir..."
constexpr int signOffText = 57737;       // "&Sortir"

struct remoteSignOns {
    bool stationsExist = false;
    bool signedOnAtOne = false;
};

remoteSignOns lookAtRemoteStations()
{
    remoteSignOns found;
    for (const gremoteStationRef& ref : remoteStationTable().stations()) {
        if (getStationLinkState(ref.station) == gremoteStationView::linkEnded)
            continue;
        found.stationsExist = true;
        if (gremoteStationView(*ref.station).userLevel() > 0) {
            found.signedOnAtOne = true;
            break;
        }
    }
    return found;
}
}

bool runSignOnDialogs(gwindow* parent)
{
    // A console that follows stations signs on at them with their accounts: its own
    // administrator's first password waits until someone signs on here as it.
    if (lookAtRemoteStations().stationsExist)
        return runStationSignOnDialog(parent, nullptr);
    const bool firstPassword = builtInUserNeedsPassword() && offerAdministratorPassword(parent);
    CSignOnDialog dialog(parent);
    if (firstPassword)
        dialog.presetName(gstr(builtInUserName));
    return dialog.doModal() == 1;
}

bool runStationSignOnDialog(gwindow* parent, gremoteStation* station)
{
    CStationSignOnDialog dialog(parent);
    if (station)
        dialog.presetStation(station);
    return dialog.doModal() == 1;
}

void bindSignOnCommands(gcommandTarget& frame)
{
    // Whether "Sortir" leads to the dialog: it follows the remote stations at each update, and
    // the item's text changes with it.
    auto toDialog = std::make_shared<bool>(false);
    frame.onCommand(idSignOn, [] { runSignOnDialogs(CMainFrame::getMainFrame()); });
    frame.onUpdate(idSignOn, [](gcommandUi& ui) { ui.enable(true); });
    frame.onCommand(idSignOff, [toDialog] {
        if (*toDialog) {
            CSignOffDialog dialog(CMainFrame::getMainFrame());
            dialog.doModal();
        } else {
            signOff(nullptr, nullptr);
        }
    });
    frame.onUpdate(idSignOff, [toDialog](gcommandUi& ui) {
        const remoteSignOns remote = lookAtRemoteStations();
        ui.enable(signedOnAtThisComputer() || remote.signedOnAtOne);
        // Set each time, not only on a change: the menu's own text promises a choice that
        // does not exist while no remote station does.
        ui.setText(gstr::loaded(remote.stationsExist ? signOffChoiceText : signOffText));
        *toDialog = remote.stationsExist;
    });
}
