/*
 * Signs a user on here or at a linked station. signOn() sends the local case through signOnHere()
 * and the remote one through signOnAt(), which either reports at once or calls startWaiting(). The
 * wait ends through remoteAnswer(), a lost link noticed by the timer, Cancel or destruction, and
 * each of these goes through stopWaiting(). A non-null station in pending is what marks the wait,
 * and the timer checks that station's link against the count kept beside it.
 */
#include "ui/dialogs/stationSignOnDialog.h"

#include "network/gremoteStationView.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "platform/messagebox.h"
#include "platform/textcodec.h"
#include "resources/dialogs.h"
#include "resources/stringIds.h"
#include "ui/controls/stationComboBox.h"
#include "ui/dialogs/administratorPasswordDialog.h"
#include "ui/dialogs/signOnDialog.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/messageBoxes.h"

namespace {
// The peer version from which a remote sign-on is answered.
constexpr int32_t answeredSignOnVersion = 511;

// The pattern is UTF-8 and is converted to Windows-1252 before it is filled in; ^1 takes the
// station's name.
void tellStation(const char* utf8Pattern, const gstr& stationName)
{
    gstr text;
    text.appendFormat(gstr(utf8ToCp1252(utf8Pattern).c_str()), stationName, gstr());
    showMessage(text.c_str(), messageStyle::ok | messageStyle::iconInformation);
}
}

CStationSignOnDialog::CStationSignOnDialog(gwindow* parent) : CSignOnFieldsDialog(dialogTemplateOrEmpty(iddStationSignOn), parent)
{}

CStationSignOnDialog::~CStationSignOnDialog() { stopWaiting(); }

bool CStationSignOnDialog::OnInitDialog()
{
    auto* made = new CStationComboBox;
    // Only a list that took the template's place is kept; otherwise it is deleted here and
    // stations stays null, which makes signOn() return without a request.
    if (replaceItem(idStation, made)) {
        stations = made;
        stations->fill(1, 0);
        if (initialStation.station)
            stations->selectStation(initialStation.station);
    } else {
        delete made;
    }
    fields.attach();
    if (QWidget* name = item(CSignOnFields::idName))
        name->setFocus();
    return true;
}

void CStationSignOnDialog::OnCancel()
{
    stopWaiting();
    gdialog::OnCancel();
}

void CStationSignOnDialog::signOn()
{
    if (fields.isBusy() || isWaiting())
        return;
    const gstr name = fields.name();
    const gstr password = fields.password();
    // The counted reference keeps the station readable while the boxes and dialogs below run.
    gremoteStationRef station(stations ? stations->getSelectedStation() : nullptr);
    if (!station.station)
        return;
    fields.setBusy(true);
    if (station.station == localStation) {
        // Its default password cannot be typed: this console's administrator gets its first
        // one here, the moment someone signs on as it at this console, and then signs on with it.
        if (builtInUserNeedsPassword() && name == gstr(builtInUserName)) {
            offerAdministratorPassword(this);
            fields.setBusy(false);
            fields.reset();
            return;
        }
        const bool signedOn = signOnHere(name, password, this);
        fields.setBusy(false);
        if (signedOn)
            endDialog(1);
        else
            fields.reset();
        return;
    }
    signOnAt(station.station, name, password);
    // Busy covers the sending only; during the wait isWaiting() turns further requests away.
    fields.setBusy(false);
}

void CStationSignOnDialog::signOnAt(gremoteStation* station, const gstr& name, const gstr& password)
{
    using signOnSent = gremoteStationView::signOnSent;
    // This value also stands when the link is down and nothing is sent, so both cases share one
    // warning.
    signOnSent sent = signOnSent::notConnected;
    int32_t peerVersion = 0;
    if (getStationLinkState(station) == gremoteStationView::linkConnected) {
        peerVersion = gremoteStationView(*station).peerVersion();
        sent = sendStationSignOn(*station, name, password);
    }
    if (sent == signOnSent::notConnected) {
        gwarningBoxById(stringId::stationNotConnected);
        fields.reset();
        return;
    }
    if (sent == signOnSent::refusedHere) {
        tellStation("^1 ne prend le mot de passe qu'en clair et les réglages de sécurité de cet ordinateur "
                    "ne le permettent pas (AllowClearTextSignOn)\u00a0: rien n'a été envoyé.",
                    gremoteStationView(*station).name());
        fields.reset();
        return;
    }
    if (peerVersion < answeredSignOnVersion) {
        // Such a peer never answers: whether the user is signed on there shows in its record.
        tellStation("La demande d'entrée a été envoyée à ^1.", gremoteStationView(*station).name());
        endDialog(1);
        return;
    }
    startWaiting(station);
}

void CStationSignOnDialog::startWaiting(gremoteStation* station)
{
    pending = station;
    pendingSerial = gremoteStationView(*station).linkEstablishments();
    enableWindow(false);
    waitCursor = std::make_unique<gwaitCursor>();
    setTimer(waitTimer, waitCheckMs);
    if (CMainFrame* frame = CMainFrame::getMainFrame())
        frame->waitingSignOnDialog = this;
}

void CStationSignOnDialog::stopWaiting()
{
    // Calling this twice does no harm: destruction follows Cancel, and the second call finds
    // nothing to do.
    if (!isWaiting())
        return;
    killTimer(waitTimer);
    // The destructor may come here when the window is gone.
    if (exists())
        enableWindow(true);
    waitCursor.reset();
    pending = nullptr;
    if (CMainFrame* frame = CMainFrame::getMainFrame())
        if (frame->waitingSignOnDialog == this)
            frame->waitingSignOnDialog = nullptr;
}

void CStationSignOnDialog::remoteAnswer(uint64_t accepted)
{
    if (!isWaiting())
        return;
    // The wait ends first, so that the fields are enabled again when reset() moves the focus to
    // the name.
    stopWaiting();
    if (accepted)
        endDialog(1);
    else
        fields.reset();
}

void CStationSignOnDialog::OnTimer(uint32_t timerId)
{
    if (timerId != waitTimer || !isWaiting())
        return;
    // The state before the serial: a link is counted before it is marked up, so a link seen up
    // here is never an earlier one than the serial read after it.
    const bool linked = getStationLinkState(pending.station) == gremoteStationView::linkConnected;
    // Asked at count 3, a link that dropped and came back stands at 4: it is up, but it is not the
    // link the request went over.
    const bool sameLink = linked && gremoteStationView(*pending.station).linkEstablishments() == pendingSerial;
    if (!sameLink)
        linkLost();
}

void CStationSignOnDialog::linkLost()
{
    // The box runs its own event loop; a timer still set would tick there and open a second box
    // for the same loss.
    stopWaiting();
    gwarningBoxById(stringId::stationNotConnected);
    fields.reset();
}
