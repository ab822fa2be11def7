#pragma once
// Sign-on and sign-off: at most one user is signed on to this console, owned by the local
// operator, by a serial-bus port or by a link session of another console. The owner and the
// user's level decide what the local operator may do (localSecurityLevels: its level is 0
// while someone elsewhere is signed on, 1 while nobody is).
//
// Every operation runs under the sign-on lock (the security levels record's mutex); signOn's
// callers hold it, the others take it. Lock order: sign-on lock, the session registry's lock, one connection's (base/glockOrder.h).
// Link sessions learn of every change by code: 24 someone else is signed on, 25 this session
// is, 26 nobody is. A refused password is answered at once for the first three tries of an
// origin, then later and later (gsignOnGuard), without holding the lock while it waits; a bus
// port, which cannot wait, is refused at once until its delay has passed.
#include <cstdint>
#include <vector>

#include "base/gbyteStream.h"
#include "base/glinkCode.h"
#include "base/glinkConnection.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "network/guser.h"

// A link session as the sign-on sees it; the link server's sessions implement it.
// Codes are posted to it (glinkConnection::post) while it is logged on.
class gsignOnSession : public virtual glinkConnection {
public:
    ~gsignOnSession() override = default;
    // The peer's computer name (the place of its sign-on) and address (the origin of guesses).
    virtual gstr peerName() = 0;
    virtual gstr peerAddress() = 0;
};

// What sign-on needs of the windows: installed by the main window; tests install a recorder.
class gsignOnWindows {
public:
    virtual ~gsignOnWindows() = default;
    // Posted to the user-interface thread: the caller may hold the sign-on lock.
    virtual void postInformationBox(const gstr& text) = 0;
    // Every screen checks its controls against the new local level.
    virtual void updateControlAccess() = 0;
    // The window of every serial port closes.
    virtual void closePortWindows() = 0;
    static void install(gsignOnWindows* windows);
    // Only when it is the one installed.
    static void remove(gsignOnWindows* windows);
};

// A serial-bus port's own sign-on record: its level is the port's "UserLevel", its name the
// one the device gives at each sign-on.
class gbusSignOnPort {
public:
    gbusSignOnPort(const gstr& portName, int32_t level);
    gstr portName;
    guser user;
};

// How a local sign-on ended.
enum class localSignOnResult {
    refused,   // unknown name or wrong password (the operator was warned)
    cancelled, // the operator declined to force someone out
    signedOn,
    signedOnDefault, // signed on with the built-in user's default password: ask for a new one
};

localSignOnResult signOnLocal(const gstr& name, const gstr& password);

// The built-in user's default password cannot be typed: while it is still in force, nobody can
// sign on with a level. The person at the machine gives the built-in user its first password
// (at the start, before the first sign-on, or on the command line). Both take the sign-on lock.
bool builtInUserNeedsPassword();
enum class firstPasswordResult {
    set,        // given and saved
    alreadySet, // the built-in user has a password of its own: nothing changed
    tooShort,   // fewer than five characters: nothing changed
    notSaved,   // in force for this run, but the accounts could not be saved (told already)
};
firstPasswordResult setBuiltInUserFirstPassword(const gstr& password);
// From a link session (session not null) or the local operator (null). True when signed on.
bool signOnWithDigest(const gstr& name, const uint8_t* digest, gsignOnSession* session, bool force);
// A link session's sign-on request, as signOnWithDigest does it, with its end told apart:
// refused (27 sent, counted and delayed for the peer's address), declined (another answer
// sent: sign-on not allowed here, or held by someone the rules keep) or signed on.
enum class sessionSignOnResult { refused, declined, signedOn };
sessionSignOnResult signOnFromSession(const gstr& name, const uint8_t* digest, gsignOnSession& session, bool force);
// The 32-bit word the challenge answers for a name: the user's digest word, or for an unknown
// name the word derived from it (takes the sign-on lock).
uint32_t challengeWordFor(const gstr& name);
// The signed-on user's level while the session owns the current sign-on, else 0 (takes the
// sign-on lock).
int32_t signOnLevelOf(gsignOnSession& session);
// The signed-on user's name while the session owns the current sign-on, else null (takes the
// sign-on lock).
gstr signOnNameOf(gsignOnSession& session);
// The level of the account of that name, 0 for none (takes the sign-on lock).
int32_t accountLevel(const gstr& name);
// A bus port's device: refused (the bus's NAK "USR") while another owner outranks the port;
// from its fourth refusal on, also while that refusal's delay runs, without being tried or
// journaled (the port's thread answers every frame at once, so it never waits).
// The bus carries no password: the built-in user's name is refused there.
bool signOnSerialBus(const gstr& name, gbusSignOnPort& port);
// Who is signed on, as a bus port tells its master: the user's name and where from.
struct gsignOnOrigin {
    enum where { nobody, local, unnamed, thisPort, elsewhere };
    where from = nobody;
    gstr name;
    gstr place; // elsewhere: the other bus port's name or the peer computer's
};
gsignOnOrigin signOnOriginFor(const gbusSignOnPort& port);
// The rules of who may take the sign-on over. The caller holds the sign-on lock; owner is
// null for the local operator, the bus port's marker (busOwner) for a bus port. The local
// operator who would force out a user signed on from elsewhere is asked first, with the lock
// released (nobody waits for a person inside it): without force the sign-on is declined and
// question, when given, is what to ask; force is the operator's yes.
bool signOn(guser& user, gsignOnSession* owner, bool force, const gstr& name, gbusSignOnPort* port = nullptr,
            const char** question = nullptr);
gsignOnSession* busOwner();
// Ends the sign-on when the owner (and for a bus, the port) holds it. True when it did.
bool signOff(gsignOnSession* owner, gbusSignOnPort* port);
// The console ends: the journal says that whoever is signed on here left with it, or the next
// shift would read a session still open. The sign-on itself is left as it is; its end as its
// link or port closes is not journaled again.
void journalSignOnAsConsoleEnds();
// The session duration has passed (under the sign-on lock, user-interface thread).
void autoSignOff();
void restartAutoSignOff();
// Codes 24, 25 or 26 to every session the registry lists for the sign-on.
void notifySignOnState();

// The sign-on record in its link form (the content of code 25): name, the place for peers of
// 517 and later, the level, the acknowledge and control levels, the automatic sign-off time.
void writeSignOnRecord(gbyteStream& stream);

// The challenge of the link: the client sends the name, the server the salt and the user's
// digest word (for an unknown name, a word derived from the name, the same at each asking),
// the client the digest of its password. Each step flushes.
void sendSignOnChallenge(gstr& name, uint8_t* answer, gbyteStream& stream);
void answerSignOnChallenge(const gstr& name, const gstr& password, gbyteStream& stream);
bool checkUserDigest(const gstr& name, const uint8_t* digest);
// The sign-on that a server demands while a connection opens: true for a user's name and
// digest. A refusal is journaled (at the pace of the peer's address, gpeerJournal.h) and counted
// for that address with the refusals of its sessions, and returns once the delay it earned has
// passed.
bool verifyLinkUser(const gstr& name, const uint8_t* digest, const gstr& peerAddress);
// The signed-on user as the handshake ends: 24, the name and, for peers of 517 and later, the
// bus port's name (null for any other sign-on); 26 while nobody is signed on.
void writeSignedOnUser(gbyteStream& stream);

// True while the bus port's record holds the sign-on (takes the sign-on lock).
bool busPortHoldsSignOn(const gbusSignOnPort& port);

// The users dialog replaces the table of accounts at once, under the sign-on lock that its
// caller holds. signedOnAccount is the table's record of the user signed on (here or from a
// link); null for nobody and for a serial-bus port, whose record is its own. After the swap
// the sign-on goes on with the successor, the same account's new record (its name told to the
// link sessions when it changed); null, for an account deleted meanwhile, signs its user off.
guser* signedOnAccount();
void replaceSignedOnAccount(guser* successor);

// For tests and the sign-on dialogs.
bool isSignedOn();
gstr signedOnName();
uint32_t signOnCount();
// Forgets every sign-on and refusal, and the pace and budget of peers' lines (tests).
void resetSignOn();
