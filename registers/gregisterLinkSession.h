#pragma once
// The connections of linked computers as the registers see them: the link server keeps one
// session per connected computer and installs its session list at start-up. Until a server is
// installed, the registers have nobody to send to.
//
// A register writes a whole message and its flush holding the session's mutex, so messages of
// different threads never interleave on one stream. A write that throws ends that session only:
// its state becomes dropped and its socket is closed; the register goes on with the others.
#include <atomic>
#include <cstdint>
#include <functional>

#include "base/gqueue.h"
#include "base/gsyncObjects.h"

class gbyteStream;

class gregisterLinkSession {
public:
    // What the session's peer receives.
    enum : int32_t {
        dropped = 0,
        loggedOn = 1,    // broadcasts to every logged-on computer
        following = -1,  // subscriber messages of the registers it follows
    };

    virtual ~gregisterLinkSession() = default;

    gmutex mutex;
    // Changed under the mutex; read without it only as a hint.
    std::atomic<int32_t> state{dropped};

    // The session's stream; its version is the peer's protocol version.
    virtual gbyteStream& stream() = 0;
    // Closes the socket after a failed write (the session's mutex is held); the server then
    // treats the session as ended.
    virtual void closeSocket() = 0;
};

// The server's list of sessions.
class gregisterLinkSessions {
public:
    virtual ~gregisterLinkSessions() = default;
    // Calls visit for each session in turn, holding the list's mutex throughout.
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

// Writes one message on a session and flushes it, under the session's mutex, when the session
// is in the wanted state. A write that throws a stream error drops the session and closes its
// socket. True when the message went out.
bool writeToSession(gregisterLinkSession& session, int32_t wantedState,
                    const std::function<void(gbyteStream&)>& write);
