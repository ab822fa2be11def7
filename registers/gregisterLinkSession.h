#pragma once
// The connections of linked computers as the registers see them: the link server keeps one
// session per connected computer and installs its session list at start-up. Until a server is
// installed, the registers have nobody to send to.
//
// A register posts each message to a session (glinkConnection::post) in the state it is for:
// broadcasts to logged-on sessions, a followed register's messages to its subscribers. A
// message a session refuses ends that session only; the register goes on with the others.
#include <cstdint>
#include <functional>

#include "base/glinkConnection.h"
#include "base/gqueue.h"
#include "base/gsyncObjects.h"

class gbyteStream;

// A session is a connection to the registers: they need nothing of it but post() and its state.
using gregisterLinkSession = glinkConnection;

// The server's list of sessions.
class gregisterLinkSessions {
public:
    virtual ~gregisterLinkSessions() = default;
    // Calls visit for each session in turn, holding the list's lock throughout.
    virtual void forEachSession(const std::function<void(gregisterLinkSession&)>& visit) = 0;

    static gregisterLinkSessions* current();
    // Null removes it; returns the previous one.
    static gregisterLinkSessions* install(gregisterLinkSessions* sessions);
};

// A session that follows one register: an entry of the register's subscribers queue, made and
// removed by the server under that queue's mutex.
class gregisterSubscription {
public:
    explicit gregisterSubscription(gregisterLinkSession& session) : session(session) {}

    gqueueObject link{this};
    gregisterLinkSession& session;
};
