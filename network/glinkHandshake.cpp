#include "network/glinkHandshake.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "base/gdigest.h"
#include "base/gdigestStream.h"
#include "base/gsyncObjects.h"
#include "base/plog.h"
#include "definition/gsignOnState.h"
#include "definition/gstationState.h"
#include "network/glinkDeadlineWatch.h"
#include "network/gnetworkSecurity.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "network/gsignOn.h"
#include "network/gstationImage.h"
#include "network/guser.h"
#include "platform/messagebox.h"
#include "platform/textcodec.h"
#include "platform/userverification.h"

namespace {

constexpr int32_t ownVersion = gbyteStream::ownVersion;

std::string french(const char* utf8) { return utf8ToCp1252(utf8); }

// ---- client side ----

// The address of the connection: the one being tried, else the one in use.
bool addressInUse(const gremoteStation& station, uint32_t& address)
{
    int32_t index = station.link().tryEntry();
    if (index < 0)
        index = station.link().connectedEntry();
    if (index < 0 || index >= station.computers().computerCount())
        return false;
    address = station.computers().address(index);
    return true;
}

// The computer's name as the dialog shows it: its name when known, else its dotted address.
std::string computerShown(const gremoteStation& station)
{
    int32_t index = station.link().tryEntry();
    const std::vector<gstr>& names = station.computers().computerNameList();
    if (index >= 0 && index < static_cast<int32_t>(names.size()) && names[static_cast<size_t>(index)].length > 0)
        return names[static_cast<size_t>(index)].c_str();
    uint32_t address = 0;
    return addressInUse(station, address) ? addressText(address) : std::string();
}

// One sign-on packet: '5', the challenge answered, and the server's verdict, which it may hold
// a while after a refusal; bounds is the link whose reads wait for it.
bool trySignOn(gremoteLink& bounds, gbyteStream& link, const gstr& name, const gstr& password)
{
    link.writeByte(handshakeByte::signOnPacket);
    answerSignOnChallenge(name, password, link);
    const gremoteLink::serverOwes before = bounds.owing();
    bounds.owes(gremoteLink::serverOwes::verdict);
    uint8_t answer = link.readByte();
    bounds.owes(before);
    if (answer == handshakeByte::signOnAccepted)
        return true;
    if (answer != linkCode::signOnRefused)
        throw fsocketError::badData;
    return false;
}

// One sign-on dialog at a time, whichever station asks: a turn, not a lock of the order. The
// station that has it waits for the person, tells a refusal in a box and writes on its link;
// the others wait for the person too, as they would for dialogs of their own, holding nothing.
class verificationTurn {
public:
    verificationTurn()
    {
        std::unique_lock<std::mutex> hold(turns().lock);
        turns().freed.wait(hold, [] { return !turns().taken; });
        turns().taken = true;
    }
    ~verificationTurn()
    {
        {
            std::lock_guard<std::mutex> hold(turns().lock);
            turns().taken = false;
        }
        turns().freed.notify_one();
    }
    verificationTurn(const verificationTurn&) = delete;
    verificationTurn& operator=(const verificationTurn&) = delete;

private:
    struct state {
        std::mutex lock;
        std::condition_variable freed;
        bool taken = false;
    };
    static state& turns()
    {
        static state s;
        return s;
    }
};

[[noreturn]] void giveUp(gremoteStation& station)
{
    station.link().setTryEntry(-1);
    throw fsocketError::signOnCancelled;
}

// Who is signed on at the computer. Read before the station's record is locked: the texts
// come off a socket at the server's pace, and the status bar reads that record meanwhile.
void readSignedOnUser(gremoteStation& station, gbyteStream& link)
{
    uint8_t byte = link.readByte();
    if (byte == linkCode::nobodySignedOn)
        return;
    if (byte != linkCode::otherSignedOn)
        throw fsocketError::badData;
    gsignOnState received;
    received.readNameOnly(link);
    gmutexLock hold(station.signOn().levels().signOnLock);
    station.signOn().levels().setFromSession(received.userName, received.place, 0, gdateTime::invalid, true);
    station.signOn().levels().userLevel = received.userLevel.load();
}

// The stamped offer, after its '8'. The cache is trusted only by the digest of the image that
// it holds: it was written under the digest of the bytes received, so an offer of that digest
// is an offer of that very image, whoever makes it. A stamp of a server that offers no digest
// (a file's stamp, which anyone who ever viewed that server can offer with an image of its
// own) neither loads nor writes the cache: its station comes over the link at every link.
void takeStampedOffer(gremoteStation& station, gbyteStream& link)
{
    link.version = link.readInt32();
    const bool digestOffered = link.readByte() == handshakeByte::imageDigest;
    uint8_t stamp[gfile::stampSize];
    link.readRaw(stamp, sizeof stamp);
    // The offer is whole: what follows is the cache file's read here, then the image, which
    // takes as long as it must while it moves.
    station.link().owes(gremoteLink::serverOwes::stream);
    // A computer that offers its station is there: what a lost link left shown makes way.
    station.clearLostObjects();
    const bool useCache = station.settings().useCachedStation != 0;
    const bool fromCache = useCache && digestOffered && station.loadCacheFile(stamp);
    link.writeByte(fromCache ? 0 : 1);
    if (fromCache) {
        link.flush();
        return;
    }
    // A cache keeps the pictures, so it asks for them whatever UseLocalImages says.
    const bool withLibrary = station.settings().useLocalImages == 0 || useCache;
    link.writeByte(withLibrary ? 1 : 0);
    link.flush();
    station.link().owes(gremoteLink::serverOwes::image);
    // Only the progress bar reads the count: a negative one is no count at all.
    int32_t count = link.readInt32();
    station.link().expectImage(count < 0 ? -1 : count);
    uint8_t first = link.readByte();
    if (!useCache || !digestOffered) {
        station.receiveStationData(link, withLibrary, first);
        station.link().owes(gremoteLink::serverOwes::stream);
        return;
    }
    gsha1Digest sha1;
    sha1.update(&first, 1);
    gdigestStream received(sha1, &link);
    station.receiveStationData(received, withLibrary, first);
    received.settle();
    // The cache file is this side's own time.
    station.link().owes(gremoteLink::serverOwes::stream);
    uint8_t digest[gfile::stampSize];
    sha1.final(digest);
    station.writeCacheFile(digest);
}

// The other servers: the short offer (511 to 513) or the station at once (510 and older).
void takeOlderOffer(gremoteStation& station, gbyteStream& link, uint8_t byte)
{
    station.link().expectImage(-1);
    bool withLibrary = false;
    if (byte == handshakeByte::shortOffer) {
        link.version = link.readInt32();
        withLibrary = station.settings().useLocalImages == 0;
        link.writeByte(withLibrary ? 1 : 0);
        link.flush();
        if (linkRulesFor(link.version).reservedByte)
            link.readByte();
        byte = link.readByte();
    } else {
        link.version = linkVersion::withoutOffer;
    }
    station.clearLostObjects();
    station.link().owes(gremoteLink::serverOwes::image);
    station.receiveStationData(link, withLibrary, byte);
    station.link().owes(gremoteLink::serverOwes::stream);
}

// Kinds 3 and 6: the server's version, and its demand when every kind must sign on.
void openServiceLink(gremoteStation& connection, gbyteStream& link, linkKind kind)
{
    link.writeByte(static_cast<uint8_t>(kind));
    link.writeInt32(ownVersion);
    link.flush();
    link.version = link.readInt32();
    // The demand comes in one piece with the version; a server that demands nothing sends
    // nothing more until this side speaks.
    if (!link.inputWaiting())
        return;
    if (link.readByte() != handshakeByte::signOnRequired)
        throw fsocketError::badData;
    uint32_t address = 0;
    if (!addressInUse(connection, address))
        giveUp(connection);
    for (const gremoteStationRef& ref : remoteStationTable().stations()) {
        gremoteStation* station = ref.station;
        const bool sameComputer = station->computers().hasAddress(address);
        gstr name, password;
        if (sameComputer && station->signOn().rememberedUser(name, password)) {
            if (trySignOn(connection.link(), link, name, password))
                return;
            break;
        }
    }
    giveUp(connection);
}

}

linkKind readLinkKind(gbyteStream& stream)
{
    uint8_t kind = stream.readByte();
    if (kind < static_cast<uint8_t>(linkKind::olderViewer) || kind > static_cast<uint8_t>(linkKind::remoteValues))
        throw fsocketError::badData;
    return static_cast<linkKind>(kind);
}

linkVersionRules linkRulesFor(int32_t peerVersion)
{
    linkVersionRules rules;
    if (peerVersion >= linkVersion::stampedOffer)
        rules.stationOffer = linkVersionRules::offer::stamped;
    else if (peerVersion >= linkVersion::shortOffer)
        rules.stationOffer = linkVersionRules::offer::shortOffer;
    rules.reservedByte = peerVersion >= linkVersion::reservedByte;
    rules.logOnlyAlarms = peerVersion >= linkVersion::logOnlyAlarms;
    rules.userPlace = peerVersion >= linkVersion::userPlace;
    return rules;
}

void signOnAtComputer(gremoteStation& station, gbyteStream& link)
{
    constexpr int waitingText = 60453;
    gstr name, password;
    if (station.signOn().rememberedUser(name, password) && trySignOn(station.link(), link, name, password))
        return;
    // The server waits for the person here as long as it lets one type; it owes nothing
    // meanwhile, and its opening is owed again in full once the person is signed on. The
    // journal says why the station is not linked meanwhile.
    station.link().owes(gremoteLink::serverOwes::nothing);
    gstr line;
    line.appendFormat(gstr::loaded(waitingText), station.name, gstr(computerShown(station).c_str()));
    plog::write(line, plogKind::station, plogWindow::shown, plogReach::local);
    verificationTurn turn;
    guserVerificationRequest request;
    request.title = std::string(station.name.c_str()) + french(" - Vérification d'usager");
    request.stationName = station.name.c_str();
    request.computerName = computerShown(station);
    request.prompt = french("Veuillez entrer votre nom d'usager et votre mot de passe afin de brancher à l'ordinateur ") +
                     request.computerName + ".";
    guserVerification verification(request);
    guserVerificationExchange& exchange = verification.exchange();
    for (;;) {
        std::string typedName, typedPassword;
        // Given up for this computer: the link thread tries the station's others.
        if (!exchange.take(typedName, typedPassword))
            throw fsocketError::signOnCancelled;
        gstr userName(typedName.c_str(), static_cast<int32_t>(typedName.size()));
        gstr userPassword(typedPassword.c_str(), static_cast<int32_t>(typedPassword.size()));
        secureWipe(typedPassword.data(), typedPassword.size());
        bool accepted = false;
        try {
            accepted = trySignOn(station.link(), link, userName, userPassword);
        } catch (fsocketError e) {
            // The dialog ends with the link's error; the connect loop deals with it as ever.
            exchange.answerOffer(guserVerificationExchange::answer::failed, static_cast<int32_t>(e));
            throw;
        }
        if (accepted) {
            station.signOn().rememberUser(userName, userPassword);
            exchange.answerOffer(guserVerificationExchange::answer::accepted);
            station.link().owes(gremoteLink::serverOwes::opening);
            return;
        }
        gstr text;
        text.appendFormat(gstr(french("Le nom d'usager et le mot de passe pour ^1 ne sont pas valides.").c_str()), station.name,
                          gstr());
        showMessage(text.c_str(), messageStyle::ok | messageStyle::iconExclamation);
        exchange.answerOffer(guserVerificationExchange::answer::refused);
    }
}

void openViewerLink(gremoteStation& station, gbyteStream& link)
{
    link.writeByte(static_cast<uint8_t>(linkKind::viewer));
    link.writeInt32(ownVersion);
    link.flush();
    uint8_t byte = link.readByte();
    if (byte == handshakeByte::signOnRequired) {
        signOnAtComputer(station, link);
        byte = link.readByte();
    }
    if (byte == handshakeByte::stampedOffer)
        takeStampedOffer(station, link);
    else
        takeOlderOffer(station, link, byte);
    // What follows the image or the cache is owed whole, as the offer is: a record of a few
    // bytes that a server sends with the image, however slowly it drips.
    station.link().owes(gremoteLink::serverOwes::openingEnd);
    readSignedOnUser(station, link);
    if (linkRulesFor(link.version).logOnlyAlarms) {
        link.writeByte(station.settings().logOnlyAlarms ? 1 : 0);
        link.flush();
    }
    station.link().owes(gremoteLink::serverOwes::stream);
}

void openRemoteCommandLink(gremoteStation& connection, gbyteStream& link)
{
    openServiceLink(connection, link, linkKind::remoteCommand);
}

void openRemoteValueLink(gremoteStation& connection, gbyteStream& link)
{
    openServiceLink(connection, link, linkKind::remoteValues);
}

// ---- server side ----

gsocketHandshakeSession::~gsocketHandshakeSession() { linkDeadlines().disarm(link.socket); }

void gsocketHandshakeSession::answerDue(int32_t milliseconds)
{
    if (milliseconds > 0)
        linkDeadlines().arm(link.socket, static_cast<uint32_t>(milliseconds));
    else
        linkDeadlines().disarm(link.socket);
}

gstr gsocketHandshakeSession::peerAddress()
{
    uint32_t address = 0;
    uint16_t port = 0;
    if (!link.socket.peerAddress(address, port))
        return gstr();
    return gstr(addressText(address).c_str());
}

namespace {

// Who answers the demand for a sign-on: a viewer's operator may type it; the other kinds sign
// on with a user their console remembers, at once.
enum class signOnAnswer { typed, remembered };

// The demand: '4', then sign-on packets until one is a user's. False once the client was
// refused as often as the bounds allow.
bool demandSignOn(ghandshakeSession& session, const handshakeBounds& bounds, signOnAnswer answer)
{
    gbyteStream& out = session.stream();
    out.writeByte(handshakeByte::signOnRequired);
    out.flush();
    for (int32_t refusals = 0;;) {
        // The first packet, and again one after each refusal: a person may be typing it. Where
        // none may, it is owed at once like the rest.
        const bool typing = answer == signOnAnswer::typed && session.mayWaitForPerson();
        session.boundReads(typing ? bounds.typedAnswer : bounds.anyOtherRead);
        session.answerDue(typing ? 0 : bounds.answer);
        uint8_t byte = out.readByte();
        session.boundReads(bounds.anyOtherRead);
        if (byte != handshakeByte::signOnPacket)
            throw fsocketError::badData;
        // The name and the digest follow from the peer's program.
        session.answerDue(bounds.answer);
        gstr name;
        uint8_t digest[guser::digestSize];
        sendSignOnChallenge(name, digest, out);
        // A refusal's delay is the server's own time.
        session.answerDue(0);
        if (verifyLinkUser(name, digest, session.peerAddress())) {
            session.signedOnAs(name);
            out.writeByte(handshakeByte::signOnAccepted);
            out.flush();
            return true;
        }
        out.writeByte(linkCode::signOnRefused);
        out.flush();
        if (++refusals >= bounds.refusals)
            return false;
    }
}

void sendStationAndUser(gbyteStream& out, bool withLibrary)
{
    transmitStationData(out, withLibrary);
    writeSignedOnUser(out);
    out.flush();
}

// Reads are bounded while the handshake runs, and free again once it is over (a viewer may
// stay silent for as long as it likes); on a failure the session ends anyway.
class boundedReads {
public:
    boundedReads(ghandshakeSession& session, int32_t milliseconds) : session(session) { session.boundReads(milliseconds); }
    void release() { session.boundReads(0); }

private:
    ghandshakeSession& session;
};

}

handshakeEnd answerViewerHandshake(ghandshakeSession& session, linkKind kind, const handshakeBounds& bounds)
{
    gbyteStream& out = session.stream();
    boundedReads bounded(session, bounds.anyOtherRead);
    if (kind == linkKind::olderViewer)
        out.version = linkVersion::olderViewer;
    else
        out.version = out.readInt32();
    session.answerDue(0);
    const bool mustSignOn = ConnectAuthentication.load() != 0;
    const linkVersionRules rules = linkRulesFor(out.version);
    if (rules.stationOffer == linkVersionRules::offer::none) {
        // Such a client cannot sign on: it gets no station, and no session.
        if (mustSignOn)
            return handshakeEnd::closed;
        sendStationAndUser(out, false);
        bounded.release();
        return handshakeEnd::served;
    }
    if (mustSignOn && !demandSignOn(session, bounds, signOnAnswer::typed))
        return handshakeEnd::closed;
    if (rules.stationOffer == linkVersionRules::offer::shortOffer) {
        out.writeByte(handshakeByte::shortOffer);
        out.writeInt32(ownVersion);
        out.flush();
        session.answerDue(bounds.answer);
        const bool withLibrary = out.readByte() != 0;
        session.answerDue(0);
        if (rules.reservedByte)
            out.writeByte(handshakeByte::reserved);
        sendStationAndUser(out, withLibrary);
        bounded.release();
        return handshakeEnd::served;
    }
    // Not the file's stamp, which stays the same whoever offers it: the digest of the image
    // itself, under which a viewer keeps what it received.
    uint8_t digest[gfile::stampSize];
    digestStationImage(out.version, digest);
    out.writeByte(handshakeByte::stampedOffer);
    out.writeInt32(ownVersion);
    out.writeByte(handshakeByte::imageDigest);
    out.writeBytes(digest, gfile::stampSize);
    out.flush();
    // The viewer reads its cache file before it answers: a large station takes a while.
    session.answerDue(bounds.anyOtherRead);
    if (out.readByte() != 0) {
        const bool withLibrary = out.readByte() != 0;
        session.answerDue(0);
        out.writeInt32(countStationItems(withLibrary));
        transmitStationData(out, withLibrary);
    }
    session.answerDue(0);
    writeSignedOnUser(out);
    out.flush();
    bounded.release();
    return handshakeEnd::served;
}

handshakeEnd answerVersionHandshake(ghandshakeSession& session, versionSignOn signOn, const handshakeBounds& bounds)
{
    gbyteStream& out = session.stream();
    boundedReads bounded(session, bounds.anyOtherRead);
    out.version = out.readInt32();
    session.answerDue(0);
    out.writeInt32(ownVersion);
    if (signOn == versionSignOn::none) {
        out.flush();
        bounded.release();
        return handshakeEnd::served;
    }
    // The demand leaves with the version, so that the client finds it waiting.
    if (!demandSignOn(session, bounds, signOnAnswer::remembered))
        return handshakeEnd::closed;
    bounded.release();
    return handshakeEnd::served;
}

int32_t readLogOnlyAlarms(ghandshakeSession& session, const handshakeBounds& bounds)
{
    gbyteStream& in = session.stream();
    if (!linkRulesFor(in.version).logOnlyAlarms)
        return 0;
    boundedReads bounded(session, bounds.anyOtherRead);
    int32_t value = in.readByte() != 0 ? 1 : 0;
    bounded.release();
    return value;
}
