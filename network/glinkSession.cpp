#include "network/glinkSession.h"

#include <algorithm>
#include <string>

#include "base/fsocketError.h"
#include "network/glinkRequest.h"
#include "registers/gregister.h"

namespace {

// A question of a task to the peer, sent and answered as a link request under the task's
// number.
class taskLinkRequest : public glinkRequest {
public:
    taskLinkRequest(sclLinkRequest& asked, int32_t number) : glinkRequest(number, asked.code), asked(asked) {}
    void transmitState(gbyteStream& stream) override
    {
        glinkRequest::transmitState(stream);
        asked.writePayload(stream);
    }
    void onReply(gbyteStream& stream) override { asked.readAnswer(stream); }
    void onFailure() override { asked.failed(); }

private:
    sclLinkRequest& asked;
};

}

glinkSessionRegistry& linkSessions()
{
    static glinkSessionRegistry registry;
    return registry;
}

glinkSession::glinkSession(std::unique_ptr<_fsocketStream> accepted)
    : socketLink(std::move(accepted)), link(socketLink.get())
{
    uint16_t port = 0;
    if (!socketLink->socket.peerAddress(peer, port))
        peer = 0;
}

glinkSession::glinkSession(gbyteStream& stream) : link(&stream) {}

glinkSession::~glinkSession()
{
    state = dropped;
    for (glinkValueWatch& watch : watchList) {
        gmutexLock hold(watch.watched->subscribers.mutex);
        watch.entry->link.remove();
    }
    watchList.clear();
    glinkSessionRegistry& sessions = linkSessions();
    {
        gmutexLock hold(sessions.list.mutex);
        if (listLink.owner) {
            listLink.remove();
            --sessions.listed;
        }
    }
    {
        gsignOnSessionList& signOns = signOnSessions();
        gmutexLock hold(signOns.lock);
        std::erase(signOns.sessions, static_cast<gsignOnSession*>(this));
    }
    shutdownSocket();
    cancelLinkRequests(pending);
    taskCounter.waitForZero(gtimeout::forever);
    // Kinds 4 and 5 mark their stream below any peer's version; a kind-5 watcher thread must
    // be done with the session before it goes.
    if (link->version < 500) {
        ending = 1;
        watcherEnded.wait(gtimeout::forever);
    }
    {
        gmutexLock hold(sessions.allLock);
        std::erase(sessions.all, this);
    }
}

void glinkSession::writeFailed()
{
    state = dropped;
    shutdownSocket();
}

void glinkSession::closeSocket()
{
    shutdownSocket();
}

void glinkSession::shutdownSocket()
{
    if (socketLink)
        socketLink->socket.shutdown();
}

void glinkSession::boundReads(int32_t milliseconds)
{
    if (socketLink)
        socketLink->socket.setReceiveTimeout(milliseconds);
}

void glinkSession::signedOnAs(const gstr& name)
{
    userName = name;
    signedOnInHandshake = true;
}

void glinkSession::execute(sclLinkRequest& request, int32_t number)
{
    taskLinkRequest asked(request, number);
    asked.execute(*this);
}

void glinkSession::taskEnded()
{
    gmutexLock hold(mutex);
    --taskCounter;
}

gstr glinkSession::peerAddress()
{
    if (!socketLink)
        return gstr("");
    return gstr(addressText(peer).c_str());
}

gstr glinkSession::peerName()
{
    // The reverse look-up is bounded, and done once: the sign-on shows it as the user's place.
    std::call_once(peerNameLooked, [this] {
        std::string name = socketLink ? getHostName(peer) : std::string();
        peerComputerName = name.empty() ? peerAddress() : gstr(name.c_str());
    });
    return peerComputerName;
}
