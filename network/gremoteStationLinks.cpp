// The open station's network register links as the link of their remote station comes and
// goes. The links' registers change only on the request-queue thread, through requests; here
// the remote registers take or drop their followers, on the link thread or the user-interface
// thread, under remoteLinksMutex, and only while the links are resolved.
#include <algorithm>

#include "network/glistRequest.h"
#include "network/gremoteRegisterLink.h"
#include "network/gremoteStation.h"
#include "registers/gregister.h"

namespace {
template <typename visitor>
void forEachRegister(jhashTypedTable<gregister>& table, visitor visit)
{
    jhashIterator it(table);
    jhashKeyedObject* element = nullptr;
    while (it.get(element))
        visit(*jhashTypedTable<gregister>::elementOf(element));
}

void clearRegisterLinks(jhashTypedTable<gregister>& table)
{
    forEachRegister(table, [](gregister& reg) { reg.clearFollowers(); });
}
}

void gremoteStation::attachNetworkObject(gremoteRegisterLink* link)
{
    gmutexLock hold(remoteLinksMutex);
    if (link->registerName.isNull()) {
        stationFollowers.insert(stationFollowers.begin(), link);
        return;
    }
    registerFollowers.insert(registerFollowers.begin(), link);
    if (!registersLoaded)
        return;
    if (gregister* reg = registers().findElement(link->registerName))
        reg->addFollower(link);
}

void gremoteStation::attachNetworkObjects()
{
    gmutexLock hold(remoteLinksMutex);
    registersLoaded = true;
    if (!registerLinksResolved)
        return;
    for (gremoteRegisterLink* link : registerFollowers) {
        if (gregister* reg = registers().findElement(link->registerName))
            reg->addFollower(link);
    }
    if (stationFollowers.empty())
        return;
    auto* request = new gstationAlarmsRequest(0, 0, 0);
    request->add(stationFollowers);
    request->queue(grequestWait::senderGoesOn);
}

void gremoteStation::releaseNetworkObjects(releaseCause cause)
{
    const bool withRequest = cause == releaseCause::disconnectRequested;
    gmutexLock hold(remoteLinksMutex);
    // Registers that are not loaded let their links go when their link went, and the link
    // thread alone may be replacing them now.
    const bool loaded = registersLoaded;
    // On request the link goes, and its registers with it; at the open station's close they stay.
    if (withRequest)
        registersLoaded = false;
    if (!registerLinksResolved)
        return;
    if (loaded)
        clearRegisterLinks(registers());
    if (!withRequest) {
        stationFollowers.clear();
        registerFollowers.clear();
        return;
    }
    // The lists stay: when the operator connects again, the same links follow again.
    if (registerFollowers.empty())
        return;
    auto* request = new glinkErrorRequest(glinkErrorRequest::masked);
    request->add(registerFollowers);
    request->queue(grequestWait::senderGoesOn);
}

void gremoteStation::markLinkLost()
{
    gmutexLock hold(remoteLinksMutex);
    registersLoaded = false;
    if (!registerLinksResolved)
        return;
    clearRegisterLinks(registers());
    if (registerFollowers.empty())
        return;
    auto* request = new glinkErrorRequest(glinkErrorRequest::lost);
    request->add(registerFollowers);
    request->queue(grequestWait::senderGoesOn);
}

void gremoteStation::collectLinkState(std::vector<std::unique_ptr<grequest>>& requests)
{
    gmutexLock hold(remoteLinksMutex);
    if (!stationFollowers.empty()) {
        auto request = std::make_unique<gstationAlarmsRequest>(alarmCount() != 0, unacknowledgedCount() != 0, 1);
        request->add(stationFollowers);
        requests.push_back(std::move(request));
    }
    if (registersLoaded)
        forEachRegister(registers(), [&requests](gregister& reg) { reg.propagateToFollowers(requests); });
}
