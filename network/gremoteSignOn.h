#pragma once
// A followed station's sign-on: the computer's action levels and the user signed on there, the
// requests sent from here and what the computer answered them, and the name and password its
// handshake last accepted.
#include <atomic>

#include "base/glockOrder.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "definition/gsignOnState.h"
#include "network/gremoteStationView.h"

class gremoteLink;

class gremoteSignOn {
public:
    using signOnSent = gremoteStationView::signOnSent;

    // The requests go out on the station's link.
    explicit gremoteSignOn(gremoteLink& link) : link(link) {}
    gremoteSignOn(const gremoteSignOn&) = delete;
    gremoteSignOn& operator=(const gremoteSignOn&) = delete;

    // The computer's action levels and signed-on user, for the checks of its screens.
    gsignOnState& levels() { return actionLevels; }
    const gsignOnState& levels() const { return actionLevels; }

    // To a peer of 511 and above: the password becomes the session key, then 55 and the name.
    // To an older one, which takes the password in clear: 19, the name and the password, only
    // when "Security\AllowClearTextSignOn" is 1. Posted on the link; notConnected while it is
    // down.
    signOnSent sendSignOnRequest(const gstr& userName, const gstr& password);
    // The key still waiting; null when none.
    gstr pendingSessionKey() const;
    // The computer tells two things of an accepted request: that it accepted it, and then the
    // record that names the user signed on from here. What waited for the sign-on (a command
    // the operator ran) is told (msgSignOnAnswer) only once both came, in whichever order, so
    // that it finds the user's level in the record. Link thread, each true when the other had
    // come since the request: then tell.
    bool signOnAcceptedCame();
    bool signOnRecordCame(const gstr& userName);
    // The computer refused the last sign-on from here because the user signed on there holds
    // a level equal or above (code 29): who held it then, and the name refused, are kept
    // until someone else holds it. Link thread; false when no request named a user.
    bool signOnOutranked(gstr& holder, gstr& refused);
    // The name of the last sign-on asked from here; null when none was.
    gstr lastSignOnName();
    // Whether a sign-on from here cannot pass now, and who holds the computer against it: its
    // built-in administrator (no level is above it; refused empty), or the user whose sign-on
    // refused the last one from here (refused: that name). Any thread.
    bool signOnHeldAgainstHere(gstr& holder, gstr& refused);
    // The operator asked from here to sign off there: the end of the sign-on from here that
    // the computer tells next is journaled as theirs. Any thread.
    void noteSignOffAsked();

    // ---- the handshake's sign-on ----
    // The name and password last accepted when this computer asked for them; tried first at
    // its next demand, and by the other connections to its address, for the rest of the run.
    void rememberUser(const gstr& userName, const gstr& password);
    // False while none was accepted.
    bool rememberedUser(gstr& userName, gstr& password) const;

private:
    // The link thread reads the records and journals this console's own sign-on there.
    friend class gremoteLink;
    // The key of the sign-on request that waits for the computer's challenge, taken by the one
    // answer it gets: false when none waits (null), so that a challenge nobody asked for is not
    // answered with a password given for another sign-on.
    bool takeSessionKey(gstr& key);
    gremoteLink& link;
    gsignOnState actionLevels{0, glockRank::stationSignOn};
    mutable gmutex sessionKeyLock{glockRank::sessionKey};
    gstr sessionKey;
    mutable gmutex rememberedUserLock{glockRank::rememberedUser};
    gstr rememberedName;
    gstr rememberedPassword;
    // The last sign-on request and which of its two answers came (under the levels' sign-on
    // lock).
    struct signOnRequest {
        gstr userName;
        bool accepted = false;
        bool recorded = false;
    } lastSignOnRequest;
    // Who held the computer when it last refused a sign-on from here for the level, and the
    // name refused; null once someone else holds it (under the levels' sign-on lock).
    gstr outrankedBy;
    gstr outrankedName;
    // This console's own sign-on there as the journal told it (under the levels' sign-on
    // lock): the user signed on from here (null: none), whether the operator asked here to
    // sign off, and an end the record told whose cause may still come (with its flag, read
    // without the lock at every message).
    struct ownSignOn {
        gstr name;
        bool signOffAsked = false;
        gstr endUntold;
    } fromHere;
    std::atomic<bool> ownEndUntold{false};
};
