#pragma once
// The opening of every connection of the computer link: the kind byte the client announces,
// the versions the two sides exchange, the sign-on a server may demand and the offer through
// which a viewer receives the server's station, from its cache or over the link.
//
// Both sides run on the thread that owns the connection (a remote station's link thread, a
// server session's thread) and throw fsocketError for anything the peer got wrong, which ends
// the connection. A client that gives up signing on throws fsocketError::signOnCancelled: a
// viewer's link thread sets that computer aside and tries the station's others; kinds 3 and 6
// first leave the link with no entry to try, so that it stops trying addresses.
//
// The server side never waits without bound. What a program answers at once is owed whole
// within seconds, however it is sent: the kind and version, a sign-on packet's name and
// digest; the answer to the station's offer, which a viewer gives once it has read its cache
// file, within 30 s. Only the sign-on packet that a viewer's operator types may take 300 s,
// and only where the session lets a person type (not past the anonymous sessions' share).
// Every read has its own bound of 30 s besides, and a client refused five times is closed.
#include <cstdint>

#include "base/gbyteStream.h"
#include "base/gsocketStream.h"
#include "base/gstr.h"

class gremoteStation;

// The first byte a client sends.
enum class linkKind : uint8_t {
    olderViewer = 1, // no version follows: served as 501, then as a viewer
    viewer = 2,
    remoteCommand = 3,
    singleRequest = 4,
    persistentRequests = 5,
    remoteValues = 6,
};

// A connection's first byte; one outside 1 to 6 is fsocketError::badData (the session ends).
linkKind readLinkKind(gbyteStream& stream);

// The handshake's bytes.
namespace handshakeByte {
constexpr uint8_t signOnRequired = '4';
constexpr uint8_t signOnPacket = '5';
constexpr uint8_t signOnAccepted = '6';
constexpr uint8_t shortOffer = '%';
constexpr uint8_t stampedOffer = '8';
// What this server sends where an older one sent a byte that nobody reads.
constexpr uint8_t reserved = 0;
// That byte of this server's stamped offer: the stamp that follows is the digest of its station
// image (digestStationImage), which a viewer may check against the image it holds.
constexpr uint8_t imageDigest = 1;
}

// The versions at which the opening changes.
namespace linkVersion {
constexpr int32_t olderViewer = 501;  // assumed for kind 1
constexpr int32_t withoutOffer = 510; // this one and older: the station at once, no library
constexpr int32_t shortOffer = 511;
constexpr int32_t reservedByte = 513;
constexpr int32_t stampedOffer = 514;
constexpr int32_t logOnlyAlarms = 515;
constexpr int32_t userPlace = 517;
}

// What a peer's version decides of the opening, the same rules on both sides.
struct linkVersionRules {
    enum class offer { none, shortOffer, stamped };
    offer stationOffer = offer::none;
    bool reservedByte = false;  // the short offer carries it (the stamped one always does)
    bool logOnlyAlarms = false; // the client sends its LogOnlyAlarms byte after the handshake
    bool userPlace = false;     // the signed-on user record carries its second string
};
linkVersionRules linkRulesFor(int32_t peerVersion);

// ---- client side ----

// Kind 2 on the station's connected link: the kind and version, the sign-on when the server
// asks, the offer, the station (from the cache file or over the link), the signed-on user and
// the LogOnlyAlarms byte. link is the station's stream (tests and the fuzzer give another).
void openViewerLink(gremoteStation& station, gbyteStream& link);
// Kinds 3 and 6: the kind and version, and the server's version read into the stream. A
// server that wants every connection signed on sends '4' with its version: the user
// remembered for a remote station of the same address answers it; without one, or when it is
// refused, fsocketError::signOnCancelled (the caller tells the operator).
void openRemoteCommandLink(gremoteStation& connection, gbyteStream& link);
void openRemoteValueLink(gremoteStation& connection, gbyteStream& link);

// The sign-on dialog asks one station at a time, whichever station's link thread asks. The
// user remembered for the station is tried first; the dialog's wait is journaled as it starts.
void signOnAtComputer(gremoteStation& station, gbyteStream& link);

// ---- server side ----

// What the server's handshake needs of the session it runs for.
class ghandshakeSession {
public:
    virtual ~ghandshakeSession() = default;
    virtual gbyteStream& stream() = 0;
    // Bounds every later read (ms; 0: no bound).
    virtual void boundReads(int32_t milliseconds) = 0;
    // The peer owes its next bytes within that long as a whole, however it sends them (ms; 0:
    // nothing is owed now, the server works or a person types).
    virtual void answerDue(int32_t milliseconds) { (void)milliseconds; }
    // Whether a person at the peer may take the time to type a sign-on; a session that must be
    // answered at once says no.
    virtual bool mayWaitForPerson() { return true; }
    // The peer's dotted address: the origin of its sign-on tries.
    virtual gstr peerAddress() = 0;
    // The peer signed on as that user while its connection opened.
    virtual void signedOnAs(const gstr& name) { (void)name; }
};

// A session over an accepted socket.
class gsocketHandshakeSession : public ghandshakeSession {
public:
    explicit gsocketHandshakeSession(fsocketStream& link) : link(link) {}
    ~gsocketHandshakeSession() override;
    gbyteStream& stream() override { return link; }
    void boundReads(int32_t milliseconds) override { link.socket.setReceiveTimeout(milliseconds); }
    // On the link server's deadline watch.
    void answerDue(int32_t milliseconds) override;
    gstr peerAddress() override;

private:
    fsocketStream& link;
};

struct handshakeBounds {
    int32_t typedAnswer = 300000; // ms for the sign-on packet that the operator types
    int32_t anyOtherRead = 30000; // each read; the whole answer to the station's offer
    int32_t answer = 5000;        // ms for the whole of what a program answers at once
    int32_t refusals = 5;         // refused sign-ons before the connection is closed
};

enum class handshakeEnd {
    served, // the session goes on
    closed, // the session ends now, nothing more sent
};

// Kinds 1 and 2, after the kind byte: the version (assumed 501 for kind 1), the sign-on when
// "ConnectAuthentication" is set, the offer, the station and the signed-on user, flushed.
// Under "ConnectAuthentication" a client that cannot sign on (510 and older, kind 1) is closed
// without a byte. Reads are bounded only while it runs.
handshakeEnd answerViewerHandshake(ghandshakeSession& session, linkKind kind, const handshakeBounds& bounds = {});
// Kinds 3 and 6, after the kind byte: the version read and 601 answered; when signOn is
// demanded, '4' follows in the same flush and the client must sign on.
enum class versionSignOn { none, demanded };
handshakeEnd answerVersionHandshake(ghandshakeSession& session, versionSignOn signOn, const handshakeBounds& bounds = {});
// The client's LogOnlyAlarms byte, read once the session is in the list (0 for a client
// older than 515, which sends none), bounded as the handshake's reads.
int32_t readLogOnlyAlarms(ghandshakeSession& session, const handshakeBounds& bounds = {});
