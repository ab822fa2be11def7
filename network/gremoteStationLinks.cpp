// The open station's network register links as the link of their remote station comes and
// goes. The links' registers change only on the request-queue thread, through requests; here
// the remote registers take or drop their followers, on the link thread, under
// remoteLinksMutex, and only while the links are attached at all.
#include "definition/gstationAlarms.h"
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

void gremoteStation::attachNetworkObjects()
{
    gmutexLock hold(remoteLinksMutex);
    if (!registerLinksResolved)
        return;
    for (gremoteRegisterLink* link : registerLinks) {
        if (link->registerName.isNull())
            continue;
        if (gregister* reg = registers.findElement(link->registerName))
            reg->addFollower(link);
    }
    if (linkWatchers.empty())
        return;
    auto* request = new gstationAlarmRequest(0, 0, 0, true);
    request->add(linkWatchers);
    request->queue(false);
}

void gremoteStation::releaseNetworkObjects(int32_t withRequest)
{
    gmutexLock hold(remoteLinksMutex);
    if (!registerLinksResolved)
        return;
    linkWatchers.clear();
    clearRegisterLinks(registers);
    if (withRequest && !registerLinks.empty()) {
        auto* request = new glinkErrorRequest(glinkErrorRequest::masked);
        request->add(registerLinks);
        request->queue(false);
    }
    registerLinks.clear();
}

void gremoteStation::markLinkLost()
{
    gmutexLock hold(remoteLinksMutex);
    if (!registerLinksResolved)
        return;
    clearRegisterLinks(registers);
    if (registerLinks.empty())
        return;
    auto* request = new glinkErrorRequest(glinkErrorRequest::lost);
    request->add(registerLinks);
    request->queue(false);
}

void gremoteStation::collectLinkState(std::vector<std::unique_ptr<grequest>>& requests)
{
    if (!linkWatchers.empty()) {
        auto request = std::make_unique<gstationAlarmRequest>(alarmCount() != 0, unacknowledgedCount() != 0, 1, true);
        request->add(linkWatchers);
        requests.push_back(std::move(request));
    }
    forEachRegister(registers, [&requests](gregister& reg) { reg.propagateToFollowers(requests); });
}
