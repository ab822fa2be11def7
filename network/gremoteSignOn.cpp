/*
 * Follows a sign-on from here through its request, the two answers that confirm it and a refusal
 * by a user of equal or higher level. Sending starts a fresh record of the request; each
 * confirming answer then sets its own flag and reports whether the other had already come. The
 * sign-on state, the waiting session key and the remembered credentials each have their own lock,
 * and no method here holds two of them at once.
 */
#include "network/gremoteSignOn.h"

#include "base/glinkCode.h"
#include "base/plogKind.h"
#include "network/gnetworkSecurity.h"
#include "network/gremoteLink.h"
#include "network/guser.h"

gremoteSignOn::signOnSent gremoteSignOn::sendSignOnRequest(const gstr& userName, const gstr& password)
{
    {
        // The record is reset before anything is written, so a quick answer finds this request's
        // flags and not those of the one before.
        gmutexLock hold(actionLevels.signOnLock);
        lastSignOnRequest = {userName, false, false};
    }
    const int32_t peerVersion = link.version;
    if (peerVersion >= 511) {
        {
            // Stored before the name is posted, because the challenge that takes the key may
            // arrive as soon as the name is out.
            gmutexLock hold(sessionKeyLock);
            sessionKey = password;
        }
        const bool posted = link.post([&](gbyteStream& out) {
            out.writeByte(linkCode::signOnChallenge);
            userName.writeTo(out);
        });
        return posted ? signOnSent::written : signOnSent::notConnected;
    }
    // An older peer takes the password in clear: only where this computer allows it.
    if (!clearTextSignOnAllowed())
        return signOnSent::refusedHere;
    const bool posted = link.post([&](gbyteStream& out) {
        out.writeByte(linkCode::signOn);
        userName.writeTo(out);
        password.writeTo(out);
    });
    return posted ? signOnSent::written : signOnSent::notConnected;
}

bool gremoteSignOn::signOnAcceptedCame()
{
    gmutexLock hold(actionLevels.signOnLock);
    lastSignOnRequest.accepted = true;
    // If the record came first, signOnRecordCame returned false and this returns true; in the
    // other order it is the reverse.
    return lastSignOnRequest.recorded;
}

bool gremoteSignOn::signOnRecordCame(const gstr& userName)
{
    gmutexLock hold(actionLevels.signOnLock);
    // A record of another user is the sign-on this one replaces, not its answer.
    if (lastSignOnRequest.userName.isNull() || lastSignOnRequest.userName.compareNoCase(userName) != 0 ||
        lastSignOnRequest.recorded)
        return false;
    lastSignOnRequest.recorded = true;
    return lastSignOnRequest.accepted;
}

bool gremoteSignOn::signOnOutranked(gstr& holder, gstr& refused)
{
    gmutexLock hold(actionLevels.signOnLock);
    // With signedOnLevel above 0 the holder is null, and signOnHeldAgainstHere then has no refusal
    // to match.
    holder = actionLevels.signedOnLevel > 0 ? gstr() : actionLevels.userName;
    refused = lastSignOnRequest.userName;
    if (refused.isNull())
        return false;
    outrankedBy = holder;
    outrankedName = refused;
    return true;
}

gstr gremoteSignOn::lastSignOnName()
{
    gmutexLock hold(actionLevels.signOnLock);
    return lastSignOnRequest.userName;
}

bool gremoteSignOn::signOnHeldAgainstHere(gstr& holder, gstr& refused)
{
    gmutexLock hold(actionLevels.signOnLock);
    // Only someone else's sign-on there holds it against this console.
    if (actionLevels.userName.isEmpty() || actionLevels.userLevel.load() > 0)
        return false;
    holder = actionLevels.userName;
    refused = gstr();
    // The built-in name holds the computer without any earlier refusal, so refused stays null.
    if (holder == gstr(builtInUserName))
        return true;
    // A kept refusal counts only against the same holder: if A refused the sign-on and B holds the
    // computer now, the answer is false.
    if (outrankedBy.isNull() || !(outrankedBy == holder))
        return false;
    refused = outrankedName;
    return true;
}

void gremoteSignOn::noteSignOffAsked()
{
    gmutexLock hold(actionLevels.signOnLock);
    // With nobody signed on from here this clears the mark, so that it cannot be charged to a
    // later sign-on.
    fromHere.signOffAsked = !fromHere.name.isNull();
}

bool gremoteSignOn::takeSessionKey(gstr& key)
{
    gmutexLock hold(sessionKeyLock);
    if (sessionKey.isNull())
        return false;
    key = sessionKey;
    // Copied and cleared under one lock, so one key answers at most one challenge.
    sessionKey = gstr();
    return true;
}

gstr gremoteSignOn::pendingSessionKey() const
{
    gmutexLock hold(sessionKeyLock);
    return sessionKey;
}

void gremoteSignOn::rememberUser(const gstr& userName, const gstr& password)
{
    gmutexLock hold(rememberedUserLock);
    rememberedName = userName;
    rememberedPassword = password;
}

bool gremoteSignOn::rememberedUser(gstr& userName, gstr& password) const
{
    gmutexLock hold(rememberedUserLock);
    if (rememberedName.length == 0)
        return false;
    userName = rememberedName;
    password = rememberedPassword;
    return true;
}
