/*
 * Answers questions about a remote station by forwarding each to what keeps the answer: the
 * station, its link, its sign-on, its computers or its settings. The view keeps no values between
 * calls, so two reads in a row may describe different moments. Only computerNames and
 * valuesInError take the station lock in this code. The free functions at the end pass the
 * operator's commands to the station.
 */
#include "network/gremoteStationView.h"

#include "base/glinkCode.h"
#include "network/gremoteStation.h"
#include "registers/gregisterErrors.h"

const gstr& gremoteStationView::name() const { return station->name; }

bool gremoteStationView::ended() const { return station->hasEnded(); }

int32_t gremoteStationView::connectedEntry() const { return station->link().connectedEntry(); }

int32_t gremoteStationView::tryEntry() const { return station->link().tryEntry(); }

bool gremoteStationView::staysDisconnected() const { return station->link().staysDisconnected(); }

glinkProgress gremoteStationView::linkProgress() const { return station->getLinkProgress(); }

int32_t gremoteStationView::linkEstablishments() const { return station->linkEstablishments(); }

int32_t gremoteStationView::peerVersion() const { return station->link().version; }

int32_t gremoteStationView::computerCount() const { return station->computers().computerCount(); }

std::vector<gstr> gremoteStationView::computerNames() const
{
    // Held until the list has been built for the return, so the names cannot change halfway
    // through the copy.
    gmutexLock hold(station->lock());
    return station->computers().computerNameList();
}

int32_t gremoteStationView::disconnectLevel() const { return station->settings().disconnectLevel; }

int32_t gremoteStationView::alarmCount() const { return station->alarmCount(); }

int32_t gremoteStationView::unacknowledgedCount() const { return station->unacknowledgedCount(); }

int32_t gremoteStationView::userLevel() const { return station->signOn().levels().userLevel.load(); }

int gremoteStationView::valuesInError() const
{
    // The link thread empties the register table under the lock when the link goes.
    if (!station->lock().lock(gtimeout(0)))
        return -1;
    // The answer is kept in a local because the lock, taken by hand above, must be given back
    // before returning; an early return between the two would leave it held.
    const bool inError = hasRegisterInError(station->registers());
    station->lock().release();
    return inError ? 1 : 0;
}

bool gremoteStationView::hasRuntimeDialog(const gruntimeDialog* dialog) const { return station->hasRuntimeDialog(dialog); }

void disconnectStation(gremoteStation& station, bool connectNow) { station.disconnect(connectNow); }

void removeAndForgetStation(gremoteStation& station)
{
    // The station is used again after this call, so the caller's hold on it must last through both
    // steps.
    station.remove();
    station.deleteSettings();
}

gremoteStationView::signOnSent sendStationSignOn(gremoteStation& station, const gstr& userName, const gstr& password)
{
    return station.signOn().sendSignOnRequest(userName, password);
}

bool sendStationSignOff(gremoteStation& station)
{
    // Noted first: the computer's answer may come before the post returns.
    station.signOn().noteSignOffAsked();
    // The whole message is this one code byte.
    return station.post([](gbyteStream& out) { out.writeByte(linkCode::signOff); });
}
