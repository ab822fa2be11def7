// The open station's network register links as the link of their remote station comes and
// goes. The links' registers change only on the request-queue thread, through requests; here
// the remote registers take or drop their followers, on the link thread or the user-interface
// thread, under remoteLinksMutex, and only while the links are resolved.
#include <algorithm>

#include "network/glistRequest.h"
#include "network/gremoteRegisterLink.h"
#include "network/gremoteStation.h"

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
        linkWatchers.insert(linkWatchers.begin(), link);
        return;
    }
    registerLinks.insert(registerLinks.begin(), link);
    if (!registersLoaded)
        return;
    if (gregister* reg = registerTable.findElement(link->registerName))
        reg->addFollower(link);
}

void gremoteStation::attachNetworkObjects()
{
    gmutexLock hold(remoteLinksMutex);
    registersLoaded = true;
    if (!registerLinksResolved)
        return;
    for (gremoteRegisterLink* link : registerLinks) {
        if (gregister* reg = registerTable.findElement(link->registerName))
            reg->addFollower(link);
    }
    if (linkWatchers.empty())
        return;
    auto* request = new gstationAlarmsRequest(0, 0, 0);
    request->add(linkWatchers);
    request->queue(false);
}

void gremoteStation::releaseNetworkObjects(int32_t withRequest)
{
    gmutexLock hold(remoteLinksMutex);
    // On request the link goes, and its registers with it; at the open station's close they stay.
    if (withRequest)
        registersLoaded = false;
    if (!registerLinksResolved)
        return;
    clearRegisterLinks(registerTable);
    if (!withRequest) {
        linkWatchers.clear();
        registerLinks.clear();
        return;
    }
    // The lists stay: when the operator connects again, the same links follow again.
    if (registerLinks.empty())
        return;
    auto* request = new glinkErrorRequest(glinkErrorRequest::masked);
    request->add(registerLinks);
    request->queue(false);
}

void gremoteStation::markLinkLost()
{
    gmutexLock hold(remoteLinksMutex);
    registersLoaded = false;
    if (!registerLinksResolved)
        return;
    clearRegisterLinks(registerTable);
    if (registerLinks.empty())
        return;
    auto* request = new glinkErrorRequest(glinkErrorRequest::lost);
    request->add(registerLinks);
    request->queue(false);
}

void gremoteStation::collectLinkState(std::vector<std::unique_ptr<grequest>>& requests)
{
    gmutexLock hold(remoteLinksMutex);
    if (!linkWatchers.empty()) {
        auto request = std::make_unique<gstationAlarmsRequest>(alarmCount() != 0, unacknowledgedCount() != 0, 1);
        request->add(linkWatchers);
        requests.push_back(std::move(request));
    }
    if (registersLoaded)
        forEachRegister(registerTable, [&requests](gregister& reg) { reg.propagateToFollowers(requests); });
}
