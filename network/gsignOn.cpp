/*
 * Holds the console's single current sign-on and decides who may take, keep or lose it: the local
 * operator, a link session or a serial bus port. Names with digests go through signOnChecked,
 * which verifies the account, puts the take-over question and applies the delay after a refusal;
 * signOn then ranks the newcomer against the present user and makes the switch. One state under
 * the sign-on lock holds user, owner, port, place and end time, and changes of user are mirrored
 * in localSecurityLevels() and told to the listening sessions. signOn, restartAutoSignOff,
 * notifySignOnState and autoSignOff do not take the lock themselves but rely on their caller for
 * it.
 */
#include "network/gsignOn.h"

#include <cstring>

#include "base/fsocketError.h"
#include "base/gdateTime.h"
#include "base/gdigest.h"
#include "base/glockOrder.h"
#include "base/gregistryKey.h"
#include "base/plog.h"
#include "network/glinkSessionRegistry.h"
#include "network/gpeerJournal.h"
#include "network/gnetworkSecurity.h"
#include "network/gsessionTimer.h"
#include "network/gsignOnGuard.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/textcodec.h"
#include "definition/gsignOnState.h"

namespace {

constexpr int32_t placeVersion = gsignOnState::placeVersion;
// From this stream version on a digest travels as raw bytes; below it, the same bytes go as a
// gstr.
constexpr int32_t rawDigestVersion = 511;
// Sessions below this version are told of a local take-over with the general signOnTakenOver code.
constexpr int32_t localTakeOverVersion = 502;

// Shows the sign-on to the session timer. The queries read state() without locking, because
// armSessionTimer and sessionTimerProc hold lock() around them.
class sessionTimerLink : public gsessionSignOn {
public:
    gmutex& lock() override { return localSecurityLevels().signOnLock; }
    bool isSignedOn() override;
    uint32_t sessionDuration() override;
    uint32_t signOnCount() override;
    // The leading :: picks the free function; without it the member would call itself without end.
    void autoSignOff() override { ::autoSignOff(); }
};

// Guarded by the sign-on lock.
struct signOnState {
    // Null when nobody is signed on. It points into the user table, or at the user that a bus port
    // owns.
    guser* user = nullptr;
    gsignOnSession* owner = nullptr; // null: local (or nobody)
    // Every bus port shares the owner busOwner(), so this is what tells which port holds the
    // sign-on.
    gbusSignOnPort* port = nullptr;
    gstr place; // the peer's name or the bus port's
    // Raised by each sign-on that goes through and left alone by sign-offs. The session timer and
    // the take-over question compare it with a noted value to see whether the user changed.
    uint32_t count = 0;
    gdateTime end;                // the automatic sign-off time; invalid: none
    bool leftWithConsole = false; // the exit journaled this sign-on's end already
    gsignOnWindows* windows = nullptr;
    gsignOnGuard guard;
    sessionTimerLink timerLink;

    signOnState() { gsessionSignOn::install(&timerLink); }
};

signOnState& state()
{
    static signOnState s;
    return s;
}

// The marker owner of bus sign-ons: never in the session list.
class busMarker : public gsignOnSession {
public:
    gbyteStream& stream() override { return none; }
    void closeSocket() override {}
    gstr peerName() override { return gstr(); }
    gstr peerAddress() override { return gstr(); }

private:
    gmemoryStream none;
};

gstr french(const char* utf8) { return gstr(utf8ToCp1252(utf8).c_str()); }

constexpr int outrankedRefusalText = 60406;

// A line of a sign-on or sign-off that `by` made: a link session's are its peer's requests,
// written within its address's budget like the others (gpeerJournal.h); the local operator's
// and a bus port's, and the session timer's (null), always.
void journalLine(gsignOnSession* by, const char* utf8Pattern, const gstr& first, const gstr& second = gstr())
{
    gstr text;
    text.appendFormat(french(utf8Pattern), first, second);
    if (by && by != busOwner())
        journalPeerAction(peerAddressOf(by->peerAddress()), text);
    else
        plog::write(text, plogKind::ordinary, plogWindow::shown, plogReach::local);
}

void journalSignOn(const guser& user, gsignOnSession* owner)
{
    signOnState& s = state();
    if (!owner)
        journalLine(owner, "^1 entré", user.name);
    else if (owner == busOwner())
        journalLine(owner, "^1 entré à partir du port série ^2", user.name, s.place);
    else
        journalLine(owner, "^1 entré à partir d'un ordinateur à distance", user.name);
}

// Reads the name from the state, so it must run before s.user is replaced or cleared.
void journalSignOff(gsignOnSession* by)
{
    signOnState& s = state();
    if (s.user && !s.leftWithConsole)
        journalLine(by, "^1 sorti", s.user->name);
}

// The user signed on elsewhere, put out by the sign-on that the next line tells: a bare
// "sorti" there read as if that user had left, or as if the newcomer had.
void journalForcedOut(gsignOnSession* by)
{
    signOnState& s = state();
    if (!s.user || s.leftWithConsole)
        return;
    // The branches go by s.owner, the origin of the user being put out; by, the newcomer, only
    // settles how the line is journaled.
    if (!s.owner)
        journalLine(by, "^1 forcé de sortir\u00a0: il était entré au poste local", s.user->name);
    else if (s.owner == busOwner())
        journalLine(by, "^1 forcé de sortir\u00a0: il était entré à partir du port série ^2", s.user->name, s.place);
    else
        journalLine(by, "^1 forcé de sortir\u00a0: il était entré à partir d'un ordinateur à distance", s.user->name);
}

// Writes a code (and what follows it) to a running session and flushes. A session whose
// stream fails stops running; false then, or when it was not running.
template <class writer>
bool sendCode(gsignOnSession& session, uint8_t code, writer&& more)
{
    return session.post(glinkConnection::loggedOn, [&](gbyteStream& stream) {
        stream.writeByte(code);
        more(stream);
    });
}

bool sendCode(gsignOnSession& session, uint8_t code)
{
    return sendCode(session, code, [](gbyteStream&) {});
}

// Null before a window installs itself and after it removes itself, so each use tests it first.
gsignOnWindows* windows() { return state().windows; }

void updateControls()
{
    if (gsignOnWindows* w = windows())
        w->updateControlAccess();
}

void closePortWindowsIfAsked()
{
    if (gsignOnWindows* w = windows())
        w->closePortWindows();
}

void warnRefused()
{
    showMessage(utf8ToCp1252("Le nom d'usager et le mot de passe ne sont pas valides.").c_str(),
                messageStyle::ok | messageStyle::iconExclamation);
}

// How many times the take-over question is put to the local operator about users from
// elsewhere who change while it shows, and what he is told after the last.
constexpr int takeOverQuestions = 3;
const char changedAtEveryQuestion[] = "Un autre usager est entré à partir d'un ordinateur à distance pendant chaque "
                                      "question\u00a0: personne n'a été forcé de sortir. Entrez de nouveau pour forcer la "
                                      "sortie de l'usager présent.";

bool askLocal(const char* utf8)
{
    return showMessage(utf8ToCp1252(utf8).c_str(), messageStyle::okCancel | messageStyle::iconExclamation) == messageAnswer::ok;
}

// The key under which the guard keeps its refusals: the local keyboard has one, each peer address
// its own. verifyLinkUser builds the same "peer " key, so refusals from one address meet in one
// place.
std::string originOf(gsignOnSession* session)
{
    if (!session)
        return "local";
    return std::string("peer ") + session->peerAddress().c_str();
}

// The word an unknown name gets: from a secret of this installation and the name, so that it
// is the same at every asking and tells nothing of which names exist.
uint32_t unknownNameWord(const gstr& name)
{
    // The callers already hold the sign-on lock, so this lock is taken inside it; taking them the
    // other way round would break that order.
    static gmutex lock{glockRank::unknownNames};
    static uint8_t secret[16];
    static bool haveSecret = false;
    {
        gmutexLock hold(lock);
        if (!haveSecret) {
            gregistryKey security(gstr("Security"));
            // A stored value that is absent or of another length is replaced: 16 random bytes,
            // drawn as four words, are written back so that the words stay the same in later runs.
            if (security.readBinary(gstr("NameSecret"), secret, sizeof secret) != static_cast<int32_t>(sizeof secret)) {
                for (size_t i = 0; i < sizeof secret; i += 4) {
                    uint32_t w = randomWord();
                    std::memcpy(secret + i, &w, 4);
                }
                security.writeBinary(gstr("NameSecret"), secret, sizeof secret);
            }
            haveSecret = true;
        }
    }
    // The secret can be read without the lock here, because nothing writes it once haveSecret is
    // set.
    gsha1Digest d;
    uint8_t out[20];
    d.update(secret, sizeof secret);
    if (name.length > 0)
        d.update(reinterpret_cast<const uint8_t*>(name.data), static_cast<uint32_t>(name.length));
    d.final(out);
    // The first four digest bytes, high byte first: 12 34 56 78 gives 0x12345678.
    return static_cast<uint32_t>(out[0]) << 24 | static_cast<uint32_t>(out[1]) << 16 | static_cast<uint32_t>(out[2]) << 8 |
           out[3];
}

bool isDefaultDigest(const guser& user) { return user.builtIn && user.hasPassword(builtInDefaultPassword()); }

// refused means a wrong name or digest, and it alone is counted by the guard and delayed; declined
// means that they were right but the sign-on did not go through.
enum class checkedSignOn { refused, declined, signedOn };

checkedSignOn signOnChecked(const gstr& name, const uint8_t* digest, gsignOnSession* session, bool force);

}

bool sessionTimerLink::isSignedOn() { return state().user != nullptr; }

// With nobody signed on the answer is 0, which the timer treats like a session without end: it is
// not armed.
uint32_t sessionTimerLink::sessionDuration()
{
    signOnState& s = state();
    return s.user ? s.user->sessionDuration : 0;
}

uint32_t sessionTimerLink::signOnCount() { return state().count; }

void gsignOnWindows::install(gsignOnWindows* w)
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    state().windows = w;
}

void gsignOnWindows::remove(gsignOnWindows* w)
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    // A window going late does not remove a newer one that has installed itself meanwhile.
    if (state().windows == w)
        state().windows = nullptr;
}

// The port owns the user that signOn makes current, so it must end its sign-on before it goes
// away. The level is fixed here; the name comes with each sign-on.
gbusSignOnPort::gbusSignOnPort(const gstr& portName, int32_t level) : portName(portName), user(false) { user.level = level; }

gsignOnSession* busOwner()
{
    // One marker stands for all the ports and is recognised by its address alone.
    static busMarker marker;
    return &marker;
}

bool busPortHoldsSignOn(const gbusSignOnPort& port)
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    const signOnState& s = state();
    return s.user && s.owner == busOwner() && s.port == &port;
}

// Null for a bus sign-on as well, since that user belongs to its port and not to the user table.
// The caller holds the sign-on lock.
guser* signedOnAccount()
{
    signOnState& s = state();
    return s.user && s.owner != busOwner() ? s.user : nullptr;
}

// Puts another object behind the current sign-on without signing on again: owner, count, place and
// end time stay, and no line is journaled. A null successor ends the sign-on through signOff. A
// bus sign-on is left alone.
void replaceSignedOnAccount(guser* successor)
{
    signOnState& s = state();
    if (!signedOnAccount() || successor == s.user)
        return;
    if (!successor) {
        signOff(s.owner, s.port);
        return;
    }
    // Compared before s.user is replaced, while the former name can still be read through it.
    const bool renamed = !(successor->name == s.user->name);
    s.user = successor;
    if (renamed) {
        localSecurityLevels().userName = successor->name;
        notifySignOnState();
    }
}

bool isSignedOn()
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    return state().user != nullptr;
}

gstr signedOnName()
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    signOnState& s = state();
    return s.user ? s.user->name : gstr();
}

uint32_t signOnCount()
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    return state().count;
}

// Empties the state without journaling or sending any code. The count is kept, so that a value
// noted earlier cannot match a later sign-on by accident.
void resetSignOn()
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    signOnState& s = state();
    s.user = nullptr;
    s.owner = nullptr;
    s.port = nullptr;
    s.place = gstr();
    s.end = gdateTime::invalid;
    s.leftWithConsole = false;
    s.guard.forget();
    linkSessions().forgetPacedLines();
    // The state is built only once, so its constructor will not install the timer link a second
    // time; this call does.
    gsessionSignOn::install(&s.timerLink);
    localSecurityLevels().clear();
}

// ---- the record and the codes ----

void writeSignOnRecord(gbyteStream& stream)
{
    // The record keeps a time only for a local sign-on; the owner of any other hears its own.
    gsignOnState& record = localSecurityLevels();
    // A separate record is written because the time must be that of the running sign-on, while the
    // shared one holds an invalid time for a peer or a bus port.
    gsignOnState sent(0);
    sent.setFromSession(record.userName, record.place, record.signedOnLevel, state().end, false);
    // setFromSession is given no action levels, so these two are copied over one by one.
    sent.levels[actionAcknowledge] = record.levels[actionAcknowledge].load();
    sent.levels[actionControl] = record.levels[actionControl].load();
    sent.writeTo(stream);
}

void notifySignOnState()
{
    signOnState& s = state();
    // What a listener hears depends on who it is: when session A owns the sign-on, A gets
    // yourSignOn with the record and session B gets otherSignedOn with the user's name.
    linkSessions().forEachSignOnListener([&](gsignOnSession& session) {
        if (!s.user)
            sendCode(session, linkCode::nobodySignedOn);
        else if (&session == s.owner)
            sendCode(session, linkCode::yourSignOn, [](gbyteStream& out) { writeSignOnRecord(out); });
        else
            sendCode(session, linkCode::otherSignedOn, [&](gbyteStream& out) {
                s.user->name.writeTo(out);
                // For a sign-on that is not from a bus port the place goes out empty rather than
                // left out, so that the layout depends on the version alone.
                if (out.version >= placeVersion)
                    (s.owner == busOwner() ? s.place : gstr()).writeTo(out);
            });
    });
}

namespace {

gdateTime clockTime()
{
    gdateTime now;
    now.setFromSeconds(fileTimeToSeconds(static_cast<uint64_t>(gclock::current().now())));
    return now;
}

}

// To be called after s.user has changed either way. With nobody signed on, or a duration of 0, the
// end stays invalid and the timer is only killed; 600000 ms starting at 10:00 gives an end at
// 10:10.
void restartAutoSignOff()
{
    signOnState& s = state();
    s.end = gdateTime::invalid;
    if (s.user && s.user->sessionDuration > 0)
        s.end = clockTime().addMilliseconds(s.user->sessionDuration);
    // This takes the sign-on lock again while callers such as signOff hold it, so the lock must
    // let the same thread in twice.
    armSessionTimer();
}

// ---- signing on and off ----

bool signOn(guser& user, gsignOnSession* owner, bool force, const gstr& name, gbusSignOnPort* port, const char** question)
{
    // The caller holds the sign-on lock. Each false return comes before anything in the state has
    // changed, so the present user stays; past the last of them the sign-on goes through.
    signOnState& s = state();
    const bool local = owner == nullptr;
    const bool bus = owner == busOwner();
    bool forcedOut = false;
    if (s.user) {
        if (owner == s.owner) {
            // Within one owner the user may change freely, but all ports share an owner, so a
            // different port must outrank the present one: level 3 on one port is turned down
            // against level 3 on another, and level 4 passes.
            if (bus && port != s.port && user.level <= s.user->level)
                return false;
        } else if (user.level > s.user->level) {
            // Outranking is not enough for a peer: without force it is only told of the conflict,
            // and nobody is put out. A bus port needs no force here.
            if (!local && !bus && !force) {
                sendCode(*owner, linkCode::signOnConflict, [&](gbyteStream& out) {
                    user.name.writeTo(out);
                    if (out.version >= rawDigestVersion)
                        out.writeBytes(user.digest, guser::digestSize);
                    else
                        gstr(reinterpret_cast<const char*>(user.digest), guser::digestSize).writeTo(out);
                });
                return false;
            }
            // A question is handed back only where a yes would change the outcome; the caller then
            // comes again with force set.
            if (local && !force) {
                if (question)
                    *question = "Quelqu'un avec une autorisation inférieure est déjà entré à partir d'un ordinateur "
                                "à distance. Il sera forcé de sortir si vous entrez.";
                return false;
            }
        } else {
            // Here the newcomer's level is equal or lower. Force helps neither a bus port nor a
            // peer; only the local operator can still pass, by confirming.
            if (bus)
                return false;
            if (!local) {
                // Told to both consoles' journals: the follower's operator learns from its own why
                // the sign-on cannot pass while this user stays.
                gstr line("");
                line.appendFormat(gstr::loaded(outrankedRefusalText), user.name, owner->peerAddress(), s.user->name);
                journalPeerRefusal(peerAddressOf(owner->peerAddress()), peerLine::signOnOutranked, line, plogKind::ordinary);
                sendCode(*owner, linkCode::signOnOutranked);
                return false;
            }
            if (!force) {
                if (question)
                    *question = "Quelqu'un avec une autorisation égale ou supérieure est déjà entré à partir d'un "
                                "ordinateur à distance. Il sera forcé de sortir si vous entrez.";
                return false;
            }
        }
        // A change within the same owner skips this block and gets the ordinary sign-off line
        // further down. The forced-out line needs the former user and owner, so it is written
        // before either is replaced.
        if (owner != s.owner) {
            journalForcedOut(owner);
            forcedOut = true;
            if (!s.owner) {
                if (gsignOnWindows* w = windows())
                    w->postInformationBox(french("Quelqu'un avec une autorisation supérieure vient d'entrer à partir d'un "
                                                 "ordinateur à distance. Vous avez été forcé de sortir."));
            } else if (s.owner != busOwner()) {
                gsignOnSession* previous = s.owner;
                // Only a take-over from this console's keyboard has a code of its own; a peer or a
                // bus port that takes over sends the general one.
                bool localTakeOver = local && previous->stream().version >= localTakeOverVersion;
                sendCode(*previous, localTakeOver ? linkCode::localSignOnTookOver : linkCode::signOnTakenOver);
            }
            s.owner = nullptr;
        }
    }
    // Sent ahead of notifySignOnState, so that the peer learns its request was accepted before the
    // yourSignOn record reaches it.
    if (!local && !bus)
        sendCode(*owner, linkCode::signOnAccepted, [](gbyteStream&) {});
    // Noted before the record is rewritten, to tell at the end whether local access has changed.
    int32_t previousLocal = localSecurityLevels().userLevel.load();
    // The port windows may stay only for a local user who reaches the diagnostics level. With that
    // level at 3, a local user of level 3 keeps them, while a local user of level 2, or any peer,
    // has them asked to close.
    if (!local || user.level < localSecurityLevels().levels[actionDiagnostics].load())
        closePortWindowsIfAsked();
    if (!forcedOut)
        journalSignOff(owner);
    // Set only after the sign-off line: when the same port signs on again, s.user is this very
    // object, and the line would otherwise tell the new name as the one that left.
    if (bus)
        user.name = name;
    s.user = &user;
    s.leftWithConsole = false;
    s.owner = owner;
    s.port = bus ? port : nullptr;
    s.place = bus && port ? port->portName : (!local ? owner->peerName() : gstr());
    journalSignOn(user, owner);
    // Raised before restartAutoSignOff, because arming the timer notes this count and the expiry
    // signs off only when it still matches.
    ++s.count;
    restartAutoSignOff();
    // Only a bus sign-on has a place to tell: a peer's computer shows itself. Only a local one
    // has a time (now, for a user who is never signed off), which is how readers of the record
    // tell it from the others.
    gdateTime recordTime = !local ? gdateTime::invalid : s.end == gdateTime::invalid ? clockTime() : s.end;
    localSecurityLevels().setFromSession(user.name, bus ? s.place : gstr(), user.level, recordTime, false);
    // Access at this console follows a local sign-on only, so a peer's or a port's user counts as
    // 0 here.
    localSecurityLevels().userLevel = local ? user.level : 0;
    notifySignOnState();
    if (localSecurityLevels().userLevel.load() != previousLocal)
        updateControls();
    return true;
}

namespace {

checkedSignOn signOnChecked(const gstr& name, const uint8_t* digest, gsignOnSession* session, bool force)
{
    signOnState& s = state();
    std::string origin = originOf(session);
    uint32_t delayStart = 0;
    uint32_t delay = 0;
    // The local operator is asked whether to force out a user from elsewhere with the lock
    // released, then everything is looked at again with the answer: the sessions that wait for
    // the lock go on meanwhile. The answer is for the user it was about: when another signed on
    // meanwhile, the question is asked again, about that one; a user who changes at every
    // question leaves the sign-on undone after the last one, and nobody forced out.
    int questions = 0;
    uint32_t askedAbout = 0; // the sign-on count when the question was put
    // An undisturbed take-over makes two trips: the first comes back with the question, the second
    // signs on with confirmed set. The break is reached only for a wrong name or digest; the other
    // ways out return.
    for (bool confirmed = false;;) {
        const char* question = nullptr;
        bool gaveUp = false;
        {
            gmutexLock hold(localSecurityLevels().signOnLock);
            // Looked up anew on each trip, since the table may have changed while the question was
            // showing and an older pointer need not hold any more.
            guser* user = userTable().find(name);
            bool good = user && std::memcmp(user->digest, digest, guser::digestSize) == 0;
            // The default password is for this console's own keyboard only.
            if (good && session && isDefaultDigest(*user))
                good = false;
            if (!good)
                break;
            s.guard.succeeded(origin);
            // Asked after the digest, so that signOnNotAllowed goes only to a peer that gave a
            // right one. The local operator is not subject to it.
            if (session && AllowSignOn.load() == 0) {
                sendCode(*session, linkCode::signOnNotAllowed);
                return checkedSignOn::declined;
            }
            // A count of 7 when the question was put and 8 now means that somebody else signed on,
            // so the yes is void. It is asked again, unless three questions have been put already.
            // A mere sign-off leaves the count, and the yes, as they were.
            if (confirmed && s.count != askedAbout) {
                confirmed = false;
                gaveUp = questions == takeOverQuestions;
            }
            if (!gaveUp) {
                if (signOn(*user, session, session ? force : confirmed, gstr(), nullptr, &question))
                    return checkedSignOn::signedOn;
                // A session gets no question: signOn has already sent it the code that says why.
                if (!question || confirmed)
                    return checkedSignOn::declined;
                // Read in the same hold of the lock as the failed signOn, so it belongs to the
                // user the question describes.
                askedAbout = s.count;
            }
        }
        if (gaveUp) {
            showMessage(utf8ToCp1252(changedAtEveryQuestion).c_str(), messageStyle::ok | messageStyle::iconExclamation);
            return checkedSignOn::declined;
        }
        if (!askLocal(question))
            return checkedSignOn::declined;
        ++questions;
        confirmed = true;
    }
    {
        gmutexLock hold(localSecurityLevels().signOnLock);
        // Counted before the line is journaled, so the delay runs from the refusal itself.
        delayStart = gclock::current().tickCount();
        delay = s.guard.refused(origin);
        gstr line;
        if (session) {
            line.appendFormat(french("Refus d'entrée de «\u00a0^1\u00a0» à partir de ^2"), name, session->peerAddress());
            journalPeerRefusal(peerAddressOf(session->peerAddress()), peerLine::signOnRefused, line, plogKind::ordinary);
        } else {
            line.appendFormat(french("Refus d'entrée de «\u00a0^1\u00a0» au poste local"), name, gstr());
            plog::write(line, plogKind::ordinary, plogWindow::shown, plogReach::local);
        }
    }
    // The wait comes before the answer, and outside the lock: others sign on meanwhile.
    gsignOnGuard::wait(delay, delayStart);
    if (session)
        sendCode(*session, linkCode::signOnRefused);
    else
        warnRefused();
    return checkedSignOn::refused;
}

}

// Folds refused and declined into false; signOnFromSession keeps them apart.
bool signOnWithDigest(const gstr& name, const uint8_t* digest, gsignOnSession* session, bool force)
{
    return signOnChecked(name, digest, session, force) == checkedSignOn::signedOn;
}

sessionSignOnResult signOnFromSession(const gstr& name, const uint8_t* digest, gsignOnSession& session, bool force)
{
    switch (signOnChecked(name, digest, &session, force)) {
    case checkedSignOn::refused: return sessionSignOnResult::refused;
    case checkedSignOn::declined: return sessionSignOnResult::declined;
    case checkedSignOn::signedOn: break;
    }
    return sessionSignOnResult::signedOn;
}

uint32_t challengeWordFor(const gstr& name)
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    guser* user = userTable().find(name);
    // The word is needed to compute a digest, so an answer without one would tell that the name
    // has no account.
    return user ? user->digestWord : unknownNameWord(name);
}

// Gives 0 unless this very session owns the current sign-on, even when somebody else is signed on.
int32_t signOnLevelOf(gsignOnSession& session)
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    signOnState& s = state();
    return s.user && s.owner == &session ? s.user->level : 0;
}

gstr signOnNameOf(gsignOnSession& session)
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    signOnState& s = state();
    return s.user && s.owner == &session ? s.user->name : gstr();
}

int32_t accountLevel(const gstr& name)
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    const guser* user = userTable().find(name);
    return user ? user->level : 0;
}

localSignOnResult signOnLocal(const gstr& name, const gstr& password)
{
    // An unknown name goes the way of a wrong password, waits included.
    uint8_t digest[guser::digestSize];
    // Gives an unknown name a defined digest to carry into signOnChecked, which looks the name up
    // again and refuses it.
    std::memset(digest, 0xff, sizeof digest);
    bool builtInDefault = false;
    {
        gmutexLock hold(localSecurityLevels().signOnLock);
        if (guser* user = userTable().find(name)) {
            // The same salt, word and password go in here as in answerSignOnChallenge, so a typed
            // password and a peer's answer compare with the stored digest alike.
            digestWithWords(userSalt(), user->digestWord, password.data, password.length, digest);
            // Noted now because signOnChecked does not say which account it accepted; it matters
            // only if the sign-on then goes through.
            builtInDefault = user->builtIn && isDefaultDigest(*user) && std::memcmp(user->digest, digest, guser::digestSize) == 0;
        }
    }
    // Force is false because signOnChecked ignores it without a session and goes by the operator's
    // own answer.
    switch (signOnChecked(name, digest, nullptr, false)) {
    case checkedSignOn::refused: return localSignOnResult::refused;
    case checkedSignOn::declined: return localSignOnResult::cancelled;
    case checkedSignOn::signedOn: break;
    }
    return builtInDefault ? localSignOnResult::signedOnDefault : localSignOnResult::signedOn;
}

bool builtInUserNeedsPassword()
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    for (const guser* user : userTable().all())
        if (user->builtIn)
            return isDefaultDigest(*user);
    return false;
}

firstPasswordResult setBuiltInUserFirstPassword(const gstr& password)
{
    if (password.length < shortestUserPassword)
        return firstPasswordResult::tooShort;
    {
        gmutexLock hold(localSecurityLevels().signOnLock);
        guser* builtIn = nullptr;
        for (guser* user : userTable().all())
            if (user->builtIn)
                builtIn = user;
        // A first password can be given only while the default one stands; once it differs, later
        // calls end here.
        if (!builtIn || !isDefaultDigest(*builtIn))
            return firstPasswordResult::alreadySet;
        builtIn->setPassword(password);
    }
    // Saved with the lock released. The running table has the new password by now, so notSaved
    // speaks of the stored copy only.
    if (!saveUsers())
        return firstPasswordResult::notSaved;
    plog::write(french("Mot de passe de l'administrateur du système donné"), plogKind::ordinary, plogWindow::shown,
                plogReach::local);
    return firstPasswordResult::set;
}

bool signOnSerialBus(const gstr& name, gbusSignOnPort& port)
{
    signOnState& s = state();
    std::string origin = std::string("bus ") + port.portName.c_str();
    gmutexLock hold(localSecurityLevels().signOnLock);
    // The port thread answers each frame before it reads the next, so a refusal is never
    // delayed: a try inside the delay is refused unseen (the device gets the same NAK) and
    // neither counted nor journaled, which keeps a device that polls from filling the journal.
    if (s.guard.holding(origin))
        return false;
    // A bus sign-on brings a name but no digest, and its level comes from the port. The built-in
    // user's name is turned down in any letter case, and the test comes first so that signOn is
    // not even tried.
    if (name.compareNoCase(gstr(builtInUserName)) != 0 && signOn(port.user, busOwner(), true, name, &port)) {
        s.guard.succeeded(origin);
        return true;
    }
    journalLine(busOwner(), "Refus d'entrée de «\u00a0^1\u00a0» à partir du port série ^2", name, port.portName);
    s.guard.refused(origin);
    return false;
}

gsignOnOrigin signOnOriginFor(const gbusSignOnPort& port)
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    signOnState& s = state();
    gsignOnOrigin o;
    if (!s.user)
        return o;
    o.name = s.user->name;
    // The owner is tested before the place, because a local sign-on has an empty place too and
    // would otherwise come out as unnamed.
    if (!s.owner)
        o.from = gsignOnOrigin::local;
    else if (s.place.length == 0)
        o.from = gsignOnOrigin::unnamed;
    else if (s.port == &port)
        o.from = gsignOnOrigin::thisPort;
    else {
        o.from = gsignOnOrigin::elsewhere;
        o.place = s.place;
    }
    return o;
}

bool signOff(gsignOnSession* owner, gbusSignOnPort* port)
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    signOnState& s = state();
    // Only the holder can end the sign-on: a session or port that closes after another took over
    // finds a different owner or port here and changes nothing.
    if (!s.user || owner != s.owner || (owner == busOwner() && port != s.port))
        return false;
    // What remains after a sign-off is userLevelNone, so the windows have to close only when
    // diagnostics asks for more than that.
    if (localSecurityLevels().levels[actionDiagnostics].load() > userLevelNone)
        closePortWindowsIfAsked();
    journalSignOff(owner);
    s.user = nullptr;
    // With s.user already null this clears the end time and kills the timer; called earlier it
    // would arm it again.
    restartAutoSignOff();
    // Read before clear(), so that the test below sees the level of the sign-on that just ended.
    int32_t previousLocal = localSecurityLevels().userLevel.load();
    localSecurityLevels().clear();
    s.port = nullptr;
    s.place = gstr();
    notifySignOnState();
    s.owner = nullptr;
    if (previousLocal != userLevelNone)
        updateControls();
    return true;
}

void journalSignOnAsConsoleEnds()
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    signOnState& s = state();
    if (!s.user)
        return;
    // The null writes the line directly, outside a peer's budget, whoever owns the sign-on. The
    // user stays signed on; only the mark below is set.
    journalLine(nullptr, "^1 sorti\u00a0: la console s'arrête", s.user->name);
    // A peer's or a bus port's sign-on ends again as its link or port closes behind this line.
    s.leftWithConsole = true;
}

// Expects the sign-on lock held, as sessionTimerProc does. Unlike signOff it asks for no matching
// owner and puts out whoever is signed on, and it clears the end time itself because it does not
// go through restartAutoSignOff.
void autoSignOff()
{
    signOnState& s = state();
    if (!s.user)
        return;
    journalSignOff(nullptr);
    s.user = nullptr;
    s.end = gdateTime::invalid;
    int32_t previousLocal = localSecurityLevels().userLevel.load();
    localSecurityLevels().clear();
    s.port = nullptr;
    s.place = gstr();
    notifySignOnState();
    // Kept aside, because the state lets go of the owner before that owner is told.
    gsignOnSession* owner = s.owner;
    s.owner = nullptr;
    // The local operator gets a message box and a peer gets signOnExpired; a bus port matches
    // neither branch and is sent nothing.
    if (!owner) {
        if (previousLocal != userLevelNone)
            updateControls();
        if (gsignOnWindows* w = windows())
            w->postInformationBox(french("Votre poste s'est terminé. Vous avez été sorti automatiquement."));
    } else if (owner != busOwner()) {
        sendCode(*owner, linkCode::signOnExpired);
    }
}

// ---- the challenge ----

void sendSignOnChallenge(gstr& name, uint8_t* answer, gbyteStream& stream)
{
    // The exchange runs name in, salt and word out, digest back, and answerSignOnChallenge keeps
    // the same order at the other end. The digest is only collected here; checking it is left to
    // the caller.
    name.readFrom(stream, gbadData::throws);
    uint32_t word;
    {
        // The lock covers the lookup alone, so that a slow peer does not hold up other sign-ons
        // during the exchange.
        gmutexLock hold(localSecurityLevels().signOnLock);
        guser* user = userTable().find(name);
        word = user ? user->digestWord : unknownNameWord(name);
    }
    stream.writeUInt32(userSalt());
    stream.writeUInt32(word);
    // The peer needs both words before it can answer; left in a buffer, they would keep both ends
    // waiting.
    stream.flush();
    stream.readRaw(answer, guser::digestSize);
}

void answerSignOnChallenge(const gstr& name, const gstr& password, gbyteStream& stream)
{
    name.writeTo(stream);
    stream.flush();
    uint32_t salt = stream.readUInt32();
    uint32_t word = stream.readUInt32();
    uint8_t digest[guser::digestSize];
    // The password stays on this side: what crosses the stream is the digest made from it, the
    // salt and the word.
    digestWithWords(salt, word, password.data, password.length, digest);
    stream.writeBytes(digest, guser::digestSize);
    stream.flush();
    secureWipe(digest, sizeof digest);
}

// Checks a link's user without signing anybody on, so the current sign-on is untouched, but
// refusals are counted, journaled and delayed as in signOnChecked.
bool verifyLinkUser(const gstr& name, const uint8_t* digest, const gstr& peerAddress)
{
    signOnState& s = state();
    std::string origin = std::string("peer ") + peerAddress.c_str();
    uint32_t delayStart = 0;
    uint32_t delay = 0;
    {
        gmutexLock hold(localSecurityLevels().signOnLock);
        guser* user = userTable().find(name);
        // A digest of the built-in default password is turned down like a wrong one, even though
        // it matches.
        if (user && std::memcmp(user->digest, digest, guser::digestSize) == 0 && !isDefaultDigest(*user)) {
            s.guard.succeeded(origin);
            return true;
        }
        delayStart = gclock::current().tickCount();
        delay = s.guard.refused(origin);
        gstr line;
        line.appendFormat(french("Refus d'entrée de «\u00a0^1\u00a0» à partir de ^2"), name, peerAddress);
        journalPeerRefusal(peerAddressOf(peerAddress), peerLine::signOnRefused, line, plogKind::ordinary);
    }
    // Waits with the lock released, so that others can sign on meanwhile; the caller gets its
    // false only afterwards.
    gsignOnGuard::wait(delay, delayStart);
    return false;
}

// Writes what notifySignOnState tells a session that does not own the sign-on, whoever is reading,
// and leaves the flush to the caller.
void writeSignedOnUser(gbyteStream& stream)
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    signOnState& s = state();
    if (!s.user) {
        stream.writeByte(linkCode::nobodySignedOn);
        return;
    }
    stream.writeByte(linkCode::otherSignedOn);
    s.user->name.writeTo(stream);
    if (stream.version >= placeVersion)
        (s.owner == busOwner() ? s.place : gstr()).writeTo(stream);
}

// Makes the same comparison as verifyLinkUser but only answers it: nothing is counted, delayed or
// journaled.
bool checkUserDigest(const gstr& name, const uint8_t* digest)
{
    gmutexLock hold(localSecurityLevels().signOnLock);
    guser* user = userTable().find(name);
    return user && std::memcmp(user->digest, digest, guser::digestSize) == 0 && !isDefaultDigest(*user);
}
