/*
 * Plays the opening exchange of a link over loopback sockets and compares it byte for byte. The
 * client tests queue a server's words in a scriptedServer, run one of the open functions through
 * runClient and read what the client sent; the server tests do the reverse with a scriptedClient
 * and the answering functions. Later tests put both real sides together on two threads, then
 * follow the station cache through several links. The fixture supplies one user, Admin, a manual
 * clock and an isolated environment, and undoes its changes to globals. A side must be closed
 * before its peer can read to the end.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "base/gdigest.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gstationState.h"
#include "network/glinkHandshake.h"
#include "network/gnetworkSecurity.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "network/gsignOn.h"
#include "network/gstationCache.h"
#include "network/guser.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "platform/userverification.h"
#include "registers/gregister.h"
#include "screens/gbitmapHashtable.h"
#include "station/gstationReader.h"
#include "support/linkWire.h"
#include "support/loopbackLink.h"
#include "support/scriptedAnswers.h"
#include "support/scriptedVerification.h"
#include "support/stationTablesDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/unprivileged.h"

namespace {

using bytes = std::vector<uint8_t>;

constexpr uint32_t serverAddress = 0x7F000003; // host order
constexpr uint32_t clientAddress = 0x7F000002;

void add(bytes& b, const bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// 601 with its high byte first: 2 * 256 + 0x59 (89).
const bytes v601 = {0x00, 0x00, 0x02, 0x59};
// The image of a station without screens or registers, without and with the library that holds
// only the built-in picture.
const bytes emptyImage = {0x00, 0x02};
// The marks 26 28 come before the two bytes of an empty image; a client that asked for the library
// insists on them.
const bytes emptyImageWithLibrary = {0x26, 0x28, 0x00, 0x02};
// The user record is this one byte when nobody is signed on; 24 instead opens a record with a
// name.
const bytes nobody = {26};

// A file's stamp and an image's digest are both 20 bytes long, so either fits the same place in an
// offer.
bytes stampOf(uint8_t fill) { return bytes(gfile::stampSize, fill); }

bytes sha1Of(const bytes& b)
{
    bytes d(gsha1Digest::size);
    gsha1Digest().digest(d.data(), b.data(), static_cast<uint32_t>(b.size()));
    return d;
}

// The listener on the server's address and the client's socket bound to the client's address
// and connected to it; the listener's accepted end.
std::unique_ptr<fsocketStream> connectOnLoopback(fsocket& listener, fsocket& client)
{
    return connectOnLoopback(listener, client, serverAddress, clientAddress);
}

// The same for the station's link, the server's address being the station's only one.
std::unique_ptr<fsocketStream> connectStation(fsocket& listener, gremoteStation& station)
{
    station.computers().setComputerCount(1);
    station.computers().setAddress(0, htonl(serverAddress));
    // The test connects the socket itself, so it also says which address entry the link is on: 0,
    // the one just set.
    station.link().setTryEntry(0);
    return connectOnLoopback(listener, station.link().socket);
}

// A scripted server on 127.0.0.3 that a station's link reaches from 127.0.0.2; the station's
// only address is the server's.
struct scriptedServer {
    explicit scriptedServer(gremoteStation& station) { served = connectStation(listener, station); }
    // What the server says, all of it before the client reads: the client's reads never
    // depend on when it comes.
    void say(const bytes& b)
    {
        served->writeBytes(b.data(), static_cast<int32_t>(b.size()));
        served->flush();
    }
    // Everything the client sent, once the client side has closed.
    bytes heard() { return readToEnd(*served); }
    fsocket listener;
    std::unique_ptr<fsocketStream> served;
};

// The server side's session over the accepted end, a scripted client on the other.
struct scriptedClient {
    scriptedClient()
    {
        served = connectOnLoopback(listener, client.socket);
        // The session works on *served, so it is built after the connection and, declared last, is
        // destroyed before it.
        session = std::make_unique<gsocketHandshakeSession>(*served);
    }
    void say(const bytes& b)
    {
        client.writeBytes(b.data(), static_cast<int32_t>(b.size()));
        client.flush();
    }
    // Everything the server sent, once the server side has closed.
    bytes heard()
    {
        // Closing gives readToEnd its end. The session cannot read or answer afterwards, so calls
        // such as readLogOnlyAlarms come before heard.
        served->socket.close();
        return readToEnd(client);
    }
    fsocket listener;
    fsocketStream client;
    std::unique_ptr<fsocketStream> served;
    std::unique_ptr<gsocketHandshakeSession> session;
};

class linkHandshake : public ::testing::Test {
protected:
    void SetUp() override
    {
        registryClose();
        // The clock is a member of the fixture, so TearDown has to put the previous one back
        // before the fixture is destroyed. Its time stands still until a test calls advance.
        previousClock = gclock::install(&clock);
        loadUsers(gmachineBinding());
        guser* u = new guser(false);
        u->name = gstr("Admin");
        u->level = 4;
        u->setPassword(gstr("secret"));
        userTable().enter(u);
        // gstationStamp is global: it is saved here, filled with the A5 that stampedOffer also
        // uses, and restored in TearDown.
        std::memcpy(savedStamp, gstationStamp, sizeof savedStamp);
        std::memset(gstationStamp, 0xA5, sizeof gstationStamp);
        // No sign-on is demanded of viewers unless a test sets this to 1.
        ConnectAuthentication = 0;
    }
    void TearDown() override
    {
        ConnectAuthentication = 0;
        std::memcpy(gstationStamp, savedStamp, sizeof savedStamp);
        resetSignOn();
        userTable().clearAll();
        gclock::install(previousClock);
        registryClose();
    }
    // The words the server answers for Admin, and the digest a client makes of a password.
    static bytes words()
    {
        // Eight bytes, four for the salt and four for the user's digest word; digest() combines
        // both with the password.
        return cat(
            {int32(static_cast<int32_t>(userSalt())), int32(static_cast<int32_t>(userTable().find(gstr("Admin"))->digestWord))});
    }
    static bytes digest(const char* password)
    {
        bytes d(guser::digestSize);
        // Client and server share this process, so the expected digest can be made from the
        // server's own salt and user table.
        digestWithWords(userSalt(), userTable().find(gstr("Admin"))->digestWord, password,
                        static_cast<int32_t>(std::strlen(password)), d.data());
        return d;
    }
    // A sign-on attempt: the byte '5', the name as a string, then the digest without a length, its
    // size being fixed.
    static bytes packet(const char* password) { return cat({{'5'}, wire("Admin"), digest(password)}); }
    // The offer of an older server, with its file's stamp, and this one's, with the digest of
    // the image it would send.
    static bytes stampedOffer(int32_t version) { return cat({{'8'}, int32(version), {0}, stampOf(0xA5)}); }
    // The byte after the version tells the two offers apart: 0 for a file's stamp, 1 for the
    // image's digest. The client uses its cache only with the second.
    static bytes digestOffer(const bytes& image) { return cat({{'8'}, v601, {1}, sha1Of(image)}); }

    isolatedEnvironment env;
    testJournal journal;
    gmanualClock clock;
    gclock* previousClock = nullptr;
    uint8_t savedStamp[gfile::stampSize];
};

// Runs the client on the station's link and closes it, so that the server hears everything.
std::optional<fsocketError> runClient(gremoteStation& station, void (*open)(gremoteStation&, gbyteStream&))
{
    // The error is returned rather than thrown so that the close below happens in both cases;
    // without it heard would wait for more bytes.
    std::optional<fsocketError> failure;
    try {
        open(station, station.link());
    } catch (fsocketError e) {
        failure = e;
    }
    station.link().socket.close();
    return failure;
}

}

// The versions stand on both sides of each change: the short offer begins at 511, the reserved
// byte at 513, the stamped offer at 514, LogOnlyAlarms at 515 and the user's place at 517.
TEST_F(linkHandshake, VersionRules)
{
    using offer = linkVersionRules::offer;
    const struct {
        int32_t version;
        offer stationOffer;
        bool reservedByte, logOnlyAlarms, userPlace;
    } rows[] = {
        {501, offer::none, false, false, false},       {510, offer::none, false, false, false},
        {511, offer::shortOffer, false, false, false}, {512, offer::shortOffer, false, false, false},
        {513, offer::shortOffer, true, false, false},  {514, offer::stamped, true, false, false},
        {515, offer::stamped, true, true, false},      {516, offer::stamped, true, true, false},
        {517, offer::stamped, true, true, true},       {601, offer::stamped, true, true, true},
    };
    for (const auto& row : rows) {
        linkVersionRules r = linkRulesFor(row.version);
        EXPECT_EQ(row.stationOffer, r.stationOffer) << row.version;
        EXPECT_EQ(row.reservedByte, r.reservedByte) << row.version;
        EXPECT_EQ(row.logOnlyAlarms, r.logOnlyAlarms) << row.version;
        EXPECT_EQ(row.userPlace, r.userPlace) << row.version;
    }
}

TEST_F(linkHandshake, AKindOutsideOneToSixIsBadData)
{
    // Kinds 0, 7 and 8 go on to the part that expects the throw; 0 and 7 are the nearest values
    // outside the range.
    for (uint8_t kind = 0; kind < 9; ++kind) {
        gmemoryStream in;
        in.writeByte(kind);
        in.flush();
        if (kind >= 1 && kind <= 6) {
            EXPECT_EQ(kind, static_cast<uint8_t>(readLinkKind(in)));
            continue;
        }
        try {
            readLinkKind(in);
            ADD_FAILURE() << int(kind) << ": nothing thrown";
        } catch (fsocketError e) {
            EXPECT_EQ(fsocketError::badData, e) << int(kind);
        }
    }
}

// Our client against scripted servers of every version that changes the opening.
TEST_F(linkHandshake, TheViewerClientAgainstEachServerVersion)
{
    // The client speaks first, so it sends kind 2 and its own version, 601, before it can know the
    // server's.
    const bytes opening = {2, 0x00, 0x00, 0x02, 0x59};
    // From 517 the record has a second string, which becomes the place in the user's levels; an
    // older server stops after the name.
    const bytes userAt517 = cat({{24}, wire("Pupitre"), wire("COM3")});
    const bytes userBefore = cat({{24}, wire("Pupitre")});
    // A 510 server announces no version: its first byte already belongs to the image, and the
    // client settles on 510. '%' opens the short offer, answered by one byte for the library. '8'
    // opens the stamped one, answered by a byte for the station, one for the library and, from
    // 515, LogOnlyAlarms: {1, 1, 0}. The total precedes the image after a stamped offer; without
    // one it stays -1.
    const struct {
        const char* name;
        bytes server;
        bytes client; // after the opening
        int32_t version;
        int32_t totalItems;
        const char* place;
    } rows[] = {
        {"510: the station at once, no library", cat({emptyImage, userBefore}), {}, 510, -1, ""},
        {"511: short offer, the library asked", cat({{'%'}, int32(511), emptyImageWithLibrary, userBefore}), {1}, 511, -1, ""},
        {"512: no reserved byte", cat({{'%'}, int32(512), emptyImageWithLibrary, userBefore}), {1}, 512, -1, ""},
        {"513: the reserved byte", cat({{'%'}, int32(513), {0}, emptyImageWithLibrary, userBefore}), {1}, 513, -1, ""},
        {"514: stamped, no LogOnlyAlarms",
         cat({stampedOffer(514), int32(7), emptyImageWithLibrary, userBefore}),
         {1, 1},
         514,
         7,
         ""},
        {"515: LogOnlyAlarms", cat({stampedOffer(515), int32(7), emptyImageWithLibrary, userBefore}), {1, 1, 0}, 515, 7, ""},
        {"517: the second user string",
         cat({stampedOffer(517), int32(7), emptyImageWithLibrary, userAt517}),
         {1, 1, 0},
         517,
         7,
         "COM3"},
        {"601", cat({stampedOffer(601), int32(7), emptyImageWithLibrary, userAt517}), {1, 1, 0}, 601, 7, "COM3"},
        {"601, a negative count is none",
         cat({stampedOffer(601), int32(-5), emptyImageWithLibrary, nobody}),
         {1, 1, 0},
         601,
         -1,
         ""},
    };
    for (const auto& row : rows) {
        gremoteStation station;
        scriptedServer server(station);
        server.say(row.server);
        EXPECT_EQ(std::nullopt, runClient(station, openViewerLink)) << row.name;
        EXPECT_EQ(cat({opening, row.client}), server.heard()) << row.name;
        EXPECT_EQ(row.version, station.link().version) << row.name;
        EXPECT_EQ(row.totalItems, station.link().imageTotal()) << row.name;
        EXPECT_EQ(row.place, std::string(station.signOn().levels().place.c_str())) << row.name;
        // The last byte is 26 in the row that sends nobody; in the others it is the last letter of
        // a string, 'e' or '3'.
        if (row.server.back() != 26) {
            EXPECT_EQ("Pupitre", std::string(station.signOn().levels().userName.c_str())) << row.name;
        }
    }
}

// useLocalImages changes one byte of the answer: 1 asks for the library, 0 leaves it out. Both
// forms of offer are tried because that byte is the whole answer to a short offer but the second
// of three to a stamped one.
TEST_F(linkHandshake, TheLibraryIsAskedByTheStationsSettings)
{
    const struct {
        const char* name;
        int32_t useLocalImages;
        uint8_t shortAnswer, stampedAnswer;
    } rows[] = {
        {"pictures of the peer", 0, 1, 1},
        {"local pictures", 1, 0, 0},
    };
    for (const auto& row : rows) {
        for (bool stamped : {false, true}) {
            gremoteStation station;
            station.setSettings({.useLocalImages = row.useLocalImages});
            scriptedServer server(station);
            // The scripted image has to match what the client will ask for, since the marks 26 28
            // are expected only when the library was requested.
            const bytes& image = row.useLocalImages ? emptyImage : emptyImageWithLibrary;
            if (stamped)
                server.say(cat({stampedOffer(601), int32(0), image, nobody}));
            else
                server.say(cat({{'%'}, int32(512), image, nobody}));
            EXPECT_EQ(std::nullopt, runClient(station, openViewerLink)) << row.name;
            bytes expected = {2, 0, 0, 2, 0x59};
            add(expected, stamped ? bytes{1, row.stampedAnswer, 0} : bytes{row.shortAnswer});
            EXPECT_EQ(expected, server.heard()) << row.name << (stamped ? " stamped" : " short");
        }
    }
}

TEST_F(linkHandshake, BytesThatDoNotFitAreBadData)
{
    // 25 lies between the two valid user record bytes. In the second row '7' is 55, next to the
    // '6' (54) that accepts; 27 would refuse. In the third the default settings ask for the
    // library, so 00 arrives where 26 is expected.
    const struct {
        const char* name;
        bytes server;
    } rows[] = {
        {"a user record byte other than 24 or 26", cat({stampedOffer(601), int32(0), emptyImageWithLibrary, {25}})},
        {"a sign-on answer other than 54 or 27", cat({{'4'}, words(), {'7'}})},
        {"an image without its library mark", cat({stampedOffer(601), int32(0), emptyImage, nobody})},
    };
    scriptedVerification dialog;
    for (const auto& row : rows) {
        dialog.answers = {{"Admin", "secret"}};
        gremoteStation station;
        scriptedServer server(station);
        server.say(row.server);
        EXPECT_EQ(fsocketError::badData, runClient(station, openViewerLink)) << row.name;
    }
}

// These openings carry the kind and the two versions and nothing more. The client's bytes are the
// same whatever the server's version, which the link keeps.
TEST_F(linkHandshake, KindsThreeAndSixSendTheirKindAndReadTheServersVersion)
{
    using opener = void (*)(gremoteStation&, gbyteStream&);
    for (auto [kind, open] : {std::pair<int, opener>{3, openRemoteCommandLink}, std::pair<int, opener>{6, openRemoteValueLink}}) {
        for (int32_t version : {510, 513, 601}) {
            gremoteStation connection;
            scriptedServer server(connection);
            server.say(int32(version));
            EXPECT_EQ(std::nullopt, runClient(connection, open)) << kind;
            EXPECT_EQ((bytes{uint8_t(kind), 0, 0, 2, 0x59}), server.heard()) << kind;
            EXPECT_EQ(version, connection.link().version) << kind;
        }
    }
}

// ---- sign-on at the server, client side ----

TEST_F(linkHandshake, TheClientSignsOnThroughTheDialogAndRemembersTheUser)
{
    scriptedVerification dialog;
    scriptedAnswers boxes;
    // The script refuses and then accepts without looking at the digests, so it is the comparison
    // of the bytes heard that proves both passwords were digested with the server's words.
    dialog.answers = {{"Admin", "faux"}, {"Admin", "secret"}};
    boxes.answer(messageAnswer::ok);
    gremoteStation station;
    station.name = gstr("Nord");
    scriptedServer server(station);
    // The words follow '4' and, after a refusal (27), come again for the next attempt; '6'
    // accepts, and the ordinary offer follows.
    server.say(cat({{'4'}, words(), {27}, words(), {'6'}, stampedOffer(601), int32(0), emptyImageWithLibrary, nobody}));
    EXPECT_EQ(std::nullopt, runClient(station, openViewerLink));
    EXPECT_EQ(cat({{2, 0, 0, 2, 0x59}, packet("faux"), packet("secret"), {1, 1, 0}}), server.heard());
    ASSERT_EQ(2u, dialog.requests().size());
    EXPECT_EQ("Nord - Vérification d'usager", cp1252ToUtf8(dialog.requests()[0].title));
    EXPECT_EQ("Veuillez entrer votre nom d'usager et votre mot de passe afin de brancher à l'ordinateur 127.0.0.3.",
              cp1252ToUtf8(dialog.requests()[0].prompt));
    ASSERT_EQ(1u, boxes.questions().size());
    EXPECT_EQ("Le nom d'usager et le mot de passe pour Nord ne sont pas valides.", cp1252ToUtf8(boxes.questions()[0].text));
    gstr name, password;
    // The pair remembered is the one the server accepted, not the first one typed.
    ASSERT_TRUE(station.signOn().rememberedUser(name, password));
    EXPECT_EQ("Admin", std::string(name.c_str()));
    EXPECT_EQ("secret", std::string(password.c_str()));
}

TEST_F(linkHandshake, ARememberedUserIsTriedFirst)
{
    const struct {
        const char* name;
        bytes server;
        size_t dialogs;
    } rows[] = {
        {"accepted: no dialog", cat({{'4'}, words(), {'6'}}), 0},
        {"refused: the dialog follows", cat({{'4'}, words(), {27}, words(), {'6'}}), 1},
    };
    for (const auto& row : rows) {
        scriptedVerification dialog;
        dialog.answers = {{"Admin", "secret"}};
        gremoteStation station;
        // The row that expects a dialog remembers an old password. The script alone decides the
        // refusal; the test is about how many times a person is asked.
        station.signOn().rememberUser(gstr("Admin"), gstr(row.dialogs ? "ancien" : "secret"));
        scriptedServer server(station);
        server.say(cat({row.server, stampedOffer(601), int32(0), emptyImageWithLibrary, nobody}));
        EXPECT_EQ(std::nullopt, runClient(station, openViewerLink)) << row.name;
        EXPECT_EQ(row.dialogs, dialog.requests().size()) << row.name;
    }
}

// The wait for a person is journaled as it starts (the station is not linked meanwhile), and a
// cancel ends the opening; the link thread then tries the station's other computers.
TEST_F(linkHandshake, CancellingTheDialogEndsTheOpeningAndTheWaitWasJournaled)
{
    // Without a presenter there is nobody to ask, which must end like a cancel and leave the same
    // journal line.
    for (bool presenter : {true, false}) {
        std::optional<scriptedVerification> dialog;
        size_t linesWhenAsked = 0;
        if (presenter) {
            dialog.emplace(); // answers nothing: Cancel
            // Counts the lines at the moment the dialog asks, which proves that the line was
            // written before the wait and not after it.
            dialog->whenAsked = [&] { linesWhenAsked = journal.lines().size(); };
        }
        // The journal belongs to the fixture and lives through both passes, so new lines are
        // counted from here.
        const size_t linesBefore = journal.lines().size();
        gremoteStation station;
        station.name = gstr("Nord");
        scriptedServer server(station);
        // The words are left out on purpose: the client asks the person before it reads them,
        // otherwise it would wait for bytes that do not come.
        server.say({'4'});
        EXPECT_EQ(fsocketError::signOnCancelled, runClient(station, openViewerLink));
        EXPECT_EQ((bytes{2, 0, 0, 2, 0x59}), server.heard()) << "nothing sent after the cancel";
        const std::vector<std::string> lines = journal.lines();
        ASSERT_EQ(linesBefore + 1, lines.size());
        EXPECT_EQ('B', lines.back()[0]);
        EXPECT_EQ("Nord : L'ordinateur 127.0.0.3 demande une identification pour le branchement\u00a0; la console attend "
                  "qu'un usager l'entre ici",
                  lines.back().substr(lines.back().find(" - ") + 3));
        if (presenter) {
            EXPECT_EQ(linesBefore + 1, linesWhenAsked) << "journaled before the dialog asks";
        }
    }
}

// ---- the server side ----

// Our server against scripted clients of each kind and version, nobody signed on or a user of a
// bus port, with an empty station.
TEST_F(linkHandshake, TheServerAgainstEachClientVersion)
{
    // The port's name is what a client from 517 on receives as the user's place. The port is
    // local, so the sign-off at the end of the test has to come before it goes out of scope.
    gbusSignOnPort port(gstr("COM3"), 2);
    ASSERT_TRUE(signOnSerialBus(gstr("Pupitre"), port));
    const bytes userBefore = cat({{24}, wire("Pupitre")});
    const bytes userAt517 = cat({userBefore, wire("COM3")});
    // The digest covers the image with its library, even for a client that then takes the image
    // without it, as in the 517 row.
    const bytes offered = digestOffer(emptyImageWithLibrary);
    // After a digest offer the client's first byte says whether it wants the station: with 0 no
    // total or image follows. With 1 the total comes before the image, 1 with the library and 0
    // without. In the last row the LogOnlyAlarms byte is 7 and is read as 1.
    const struct {
        const char* name;
        linkKind kind;
        bytes client; // after the kind byte
        bytes server;
        int32_t logOnlyAlarms;
    } rows[] = {
        {"kind 1 is 501: the station at once", linkKind::olderViewer, {}, cat({emptyImage, userBefore}), 0},
        {"510", linkKind::viewer, int32(510), cat({emptyImage, userBefore}), 0},
        {"511 with the library", linkKind::viewer, cat({int32(511), {1}}), cat({{'%'}, v601, emptyImageWithLibrary, userBefore}),
         0},
        {"512 without", linkKind::viewer, cat({int32(512), {0}}), cat({{'%'}, v601, emptyImage, userBefore}), 0},
        {"513: the reserved byte", linkKind::viewer, cat({int32(513), {1}}),
         cat({{'%'}, v601, {0}, emptyImageWithLibrary, userBefore}), 0},
        {"514: stamped, cached", linkKind::viewer, cat({int32(514), {0}}), cat({offered, userBefore}), 0},
        {"515: LogOnlyAlarms read", linkKind::viewer, cat({int32(515), {1, 1}, {1}}),
         cat({offered, int32(1), emptyImageWithLibrary, userBefore}), 1},
        {"517: the bus port's name", linkKind::viewer, cat({int32(517), {1, 0}, {0}}),
         cat({offered, int32(0), emptyImage, userAt517}), 0},
        {"601", linkKind::viewer, cat({int32(601), {0}, {7}}), cat({offered, userAt517}), 1},
    };
    for (const auto& row : rows) {
        scriptedClient client;
        client.say(row.client);
        EXPECT_EQ(handshakeEnd::served, answerViewerHandshake(*client.session, row.kind)) << row.name;
        // Comes after the handshake because its byte follows the client's answer to the offer.
        // Clients below 515 send no such byte, and the result is then 0.
        EXPECT_EQ(row.logOnlyAlarms, readLogOnlyAlarms(*client.session)) << row.name;
        EXPECT_EQ(row.server, client.heard()) << row.name;
    }
    signOff(busOwner(), &port);
}

TEST_F(linkHandshake, TheServerAnswersKindsThreeAndSixWithItsVersion)
{
    // With a sign-on demanded, a 510 client is sent '4' after the version on these kinds, whereas
    // a 510 viewer is turned away.
    for (versionSignOn signOn : {versionSignOn::none, versionSignOn::demanded}) {
        const bool all = signOn == versionSignOn::demanded;
        scriptedClient client;
        client.say(all ? cat({int32(510), packet("secret")}) : int32(510));
        EXPECT_EQ(handshakeEnd::served, answerVersionHandshake(*client.session, signOn));
        EXPECT_EQ(510, client.served->version);
        EXPECT_EQ(all ? cat({v601, {'4'}, words(), {'6'}}) : v601, client.heard());
    }
}

TEST_F(linkHandshake, ConnectAuthenticationDemandsASignOn)
{
    ConnectAuthentication = 1;
    scriptedClient client;
    // Both attempts and the answer to the offer are queued at once, and the server takes them in
    // turn. The final 0 declines the station, so the user record comes right after the offer.
    client.say(cat({v601, packet("faux"), packet("secret"), {0}}));
    EXPECT_EQ(handshakeEnd::served, answerViewerHandshake(*client.session, linkKind::viewer));
    EXPECT_EQ(cat({{'4'}, words(), {27}, words(), {'6'}, digestOffer(emptyImageWithLibrary), nobody}), client.heard());
    EXPECT_FALSE(isSignedOn()) << "the handshake checks the user; it signs nobody on";
}

// A client that cannot sign on used to be handed the station and a session anyway.
TEST_F(linkHandshake, ConnectAuthenticationClosesClientsThatCannotSignOn)
{
    ConnectAuthentication = 1;
    // Kind 1 has no version to send, and the other two announce 510 and 501, below the 511 at
    // which offers begin. They are closed without even the '4' that asks for a sign-on.
    const struct {
        linkKind kind;
        bytes client;
    } rows[] = {{linkKind::olderViewer, {}}, {linkKind::viewer, int32(510)}, {linkKind::viewer, int32(501)}};
    for (const auto& row : rows) {
        scriptedClient client;
        client.say(row.client);
        EXPECT_EQ(handshakeEnd::closed, answerViewerHandshake(*client.session, row.kind));
        EXPECT_EQ(bytes{}, client.heard()) << "not a byte";
    }
}

// Endless guesses used to be answered without end; now they cost the guard's delays and the
// fifth refusal closes the connection.
TEST_F(linkHandshake, FiveRefusalsCloseTheConnection)
{
    ConnectAuthentication = 1;
    scriptedClient client;
    bytes guesses;
    // Six guesses, one more than the limit, so that the last shows by its silence that the server
    // stopped at five.
    for (int i = 0; i < 6; ++i)
        add(guesses, packet("faux"));
    client.say(cat({v601, guesses}));
    std::atomic<bool> done{false};
    // The delays run on the manual clock while the handshake occupies this thread, so another
    // thread has to move time on. At 100 ms a step, the 3 s of delays take 30 steps.
    std::thread mover([&] {
        // The fourth and fifth refusals wait 1 s and 2 s on the clock.
        while (!done) {
            clock.advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(handshakeEnd::closed, answerViewerHandshake(*client.session, linkKind::viewer));
    // Set before the join, or the mover would not leave its loop.
    done = true;
    mover.join();
    // '4', then five times the eight bytes of words and a 27, which makes 46 bytes. The last 27
    // has no words after it: no sixth attempt is invited.
    bytes expected = {'4'};
    for (int i = 0; i < 5; ++i)
        add(expected, cat({words(), {27}}));
    EXPECT_EQ(expected, client.heard());
    // Journaled at the pace of the peer's address: the first, the others counted.
    size_t refusals = 0;
    for (const std::string& line : journal.lines())
        refusals += line.find("Refus d'entrée de «\u00a0Admin\u00a0» à partir de 127.0.0.2") != std::string::npos;
    EXPECT_EQ(1u, refusals);
}

TEST_F(linkHandshake, TheServerNeverWaitsWithoutBound)
{
    ConnectAuthentication = 1;
    handshakeBounds quick;
    quick.typedAnswer = 200;
    quick.anyOtherRead = 50;
    // The client falls silent one step later in each row, but its socket stays open, so the server
    // meets a wait and not an end of file. The third row stops inside a packet: a peer that has
    // begun to answer is held to a bound too.
    const struct {
        const char* name;
        bytes client;
    } rows[] = {
        {"no version", {}},
        {"no sign-on packet", v601},
        {"a name but no digest", cat({v601, {'5'}, wire("Admin")})},
        {"no answer to the offer", cat({v601, packet("secret")})},
    };
    for (const auto& row : rows) {
        scriptedClient client;
        client.say(row.client);
        try {
            answerViewerHandshake(*client.session, linkKind::viewer, quick);
            ADD_FAILURE() << row.name << ": nothing thrown";
        } catch (fsocketError e) {
            EXPECT_EQ(fsocketError::timedOut, e) << row.name;
        }
    }
}

TEST_F(linkHandshake, ASignOnByteOtherThanFiveIsBadData)
{
    ConnectAuthentication = 1;
    scriptedClient client;
    // '6' is the byte with which the server accepts; coming from the client it stands where '5'
    // must open a packet.
    client.say(cat({v601, {'6'}}));
    try {
        answerViewerHandshake(*client.session, linkKind::viewer);
        ADD_FAILURE() << "nothing thrown";
    } catch (fsocketError e) {
        EXPECT_EQ(fsocketError::badData, e);
    }
}

// ---- both sides ----

namespace {
// Our client on one thread against our server on another.
struct linkedPair {
    // The server's fields are written on its thread and read after the join. serverEnd starts as
    // closed, so a server that threw is not taken for one that served.
    std::optional<fsocketError> clientFailure;
    std::optional<fsocketError> serverFailure;
    handshakeEnd serverEnd = handshakeEnd::closed;
};

linkedPair runBothSides(gremoteStation& connection, void (*open)(gremoteStation&, gbyteStream&))
{
    linkedPair result;
    // The accepted end serves; the station's link is the client.
    fsocket listener;
    auto served = connectStation(listener, connection);
    std::thread server([&] {
        gsocketHandshakeSession session(*served);
        try {
            // The kind byte is read here because the handshake functions start after it. Kinds 3
            // and 6 go to the version handshake with a sign-on demanded.
            uint8_t kind = served->readByte();
            result.serverEnd = kind == uint8_t(linkKind::viewer) ? answerViewerHandshake(session, linkKind::viewer)
                                                                 : answerVersionHandshake(session, versionSignOn::demanded);
            if (kind == uint8_t(linkKind::viewer))
                readLogOnlyAlarms(session);
        } catch (fsocketError e) {
            // An exception that left the thread's function would end the process, so it is kept
            // for the test to examine.
            result.serverFailure = e;
        }
        // Ends a read in which the client may still be waiting. The client's side does the same
        // for the server before it joins, or a failed opening could leave the join waiting.
        served->socket.shutdown();
    });
    try {
        open(connection, connection.link());
    } catch (fsocketError e) {
        result.clientFailure = e;
    }
    connection.link().socket.shutdown();
    server.join();
    return result;
}
}

TEST_F(linkHandshake, EveryKindSignsOnWithTheUserRememberedForItsAddress)
{
    auto viewed = std::make_unique<gremoteStation>();
    // The raw pointer is taken before the unique_ptr goes to the table; the remembered user and
    // the removal both go through it.
    gremoteStation* station = viewed.get();
    station->name = gstr("Nord");
    station->computers().setComputerCount(1);
    station->computers().setAddress(0, htonl(serverAddress));
    ASSERT_EQ(1, remoteStationTable().enter(viewed));
    // The pass without a user comes first, because the station in the table keeps the one
    // remembered in the second pass.
    for (bool remembered : {false, true}) {
        if (remembered)
            station->signOn().rememberUser(gstr("Admin"), gstr("secret"));
        for (auto open : {&openRemoteCommandLink, &openRemoteValueLink}) {
            // Not the station in the table but another with the same address, and the address is
            // how the remembered user is found.
            gremoteStation connection;
            linkedPair r = runBothSides(connection, open);
            if (remembered) {
                EXPECT_EQ(std::nullopt, r.clientFailure);
                EXPECT_EQ(handshakeEnd::served, r.serverEnd);
            } else {
                EXPECT_EQ(fsocketError::signOnCancelled, r.clientFailure) << "no user for the address";
            }
        }
    }
    // The table is global, so the station is taken out before the test ends.
    auto back = remoteStationTable().remove(station);
}

TEST_F(linkHandshake, AViewerSignsOnAtAServerThatDemandsIt)
{
    ConnectAuthentication = 1;
    scriptedVerification dialog;
    dialog.answers = {{"Admin", "secret"}};
    gremoteStation station;
    station.setSettings({.useLocalImages = 1});
    linkedPair r = runBothSides(station, openViewerLink);
    EXPECT_EQ(std::nullopt, r.clientFailure);
    EXPECT_EQ(std::nullopt, r.serverFailure);
    EXPECT_EQ(handshakeEnd::served, r.serverEnd);
    EXPECT_EQ(1u, dialog.requests().size());
    EXPECT_EQ(601, station.link().version);
}

// ---- the station cache through the offer ----

namespace {
bytes fileBytes(const std::string& path)
{
    std::string text = tempDir::read(path);
    return bytes(text.begin(), text.end());
}

// The file is named after the server's address, in network order as in the station's table, so
// every station that links to this server here uses the same file.
std::string cachePath() { return std::string(cacheFileName(htonl(serverAddress)).path.c_str()); }

gremoteStationSettings cached()
{
    gremoteStationSettings s;
    s.useCachedStation = 1;
    s.useLocalImages = 1; // a cache asks for the library all the same
    return s;
}

const bytes opening = {2, 0, 0, 2, 0x59};
}

TEST_F(linkHandshake, TheFirstLinkWritesTheCacheAndTheNextLoadsIt)
{
    {
        // The inner block destroys the first station, so that the second can get its image and
        // total only from the file.
        gremoteStation station(cached());
        scriptedServer server(station);
        server.say(cat({digestOffer(emptyImageWithLibrary), int32(1), emptyImageWithLibrary, nobody}));
        EXPECT_EQ(std::nullopt, runClient(station, openViewerLink));
        EXPECT_EQ(cat({opening, {1, 1, 0}}), server.heard());
    }
    // The file holds the digest, the version with its low byte first (59 02 00 00 is 601, unlike
    // on the link), the total with its high byte first, then the image as received.
    EXPECT_EQ(cat({sha1Of(emptyImageWithLibrary), {0x59, 0x02, 0, 0}, int32(1), emptyImageWithLibrary}), fileBytes(cachePath()));

    gremoteStation station(cached());
    scriptedServer server(station);
    server.say(cat({digestOffer(emptyImageWithLibrary), nobody})); // nothing after the client's 00
    EXPECT_EQ(std::nullopt, runClient(station, openViewerLink));
    // The first 0 declines the station because the cache has it; the second is LogOnlyAlarms.
    EXPECT_EQ(cat({opening, {0, 0}}), server.heard());
    EXPECT_EQ(1, station.link().imageTotal()) << "the count kept in the file";
}

// A server that offers a file's stamp cannot show that the image it sends is the one a stamp
// named before: its station comes over the link at every link, and nothing is cached.
TEST_F(linkHandshake, AStampWithoutTheImagesDigestNeitherLoadsNorWritesTheCache)
{
    {
        gremoteStation station(cached());
        scriptedServer server(station);
        server.say(cat({digestOffer(emptyImageWithLibrary), int32(1), emptyImageWithLibrary, nobody}));
        ASSERT_EQ(std::nullopt, runClient(station, openViewerLink));
    }
    // The cache now holds a usable station under this image's digest, so a client that went by the
    // 20 bytes alone would answer 0 in the first pass of the loop.
    const bytes before = fileBytes(cachePath());
    // The same 20 bytes as a file's stamp, and another stamp.
    for (const bytes& stamp : {sha1Of(emptyImageWithLibrary), stampOf(0x5A)}) {
        gremoteStation station(cached());
        scriptedServer server(station);
        server.say(cat({{'8'}, v601, {0}, stamp, int32(1), emptyImageWithLibrary, nobody}));
        EXPECT_EQ(std::nullopt, runClient(station, openViewerLink));
        EXPECT_EQ(cat({opening, {1, 1, 0}}), server.heard()) << "the station asked for";
        EXPECT_EQ(before, fileBytes(cachePath())) << "nothing written";
    }
}

TEST_F(linkHandshake, ACacheThatCannotServeIsReplacedByWhatTheLinkBrings)
{
    // The digest, version and total that match the offer. Two rows use this header unchanged, so
    // there only the image can rule the cache out.
    const bytes header = cat({sha1Of(emptyImageWithLibrary), {0x59, 0x02, 0, 0}, int32(1)});
    const struct {
        const char* name;
        bytes file;
    } rows[] = {
        {"another digest", cat({stampOf(0x5A), {0x59, 0x02, 0, 0}, int32(1), emptyImageWithLibrary})},
        {"cut after its header", header},
        {"cut inside its image", cat({header, {0x26}})},
    };
    for (const auto& row : rows) {
        // On the first row no link has written a cache yet, so the folder has to be made.
        ASSERT_TRUE(createCacheFolder());
        {
            FILE* f = std::fopen(cachePath().c_str(), "wb");
            ASSERT_NE(nullptr, f);
            std::fwrite(row.file.data(), 1, row.file.size(), f);
            std::fclose(f);
        }
        gremoteStation station(cached());
        scriptedServer server(station);
        server.say(cat({digestOffer(emptyImageWithLibrary), int32(1), emptyImageWithLibrary, nobody}));
        EXPECT_EQ(std::nullopt, runClient(station, openViewerLink)) << row.name;
        // Asking for the station is the client's first answer to the offer, so a truncated image
        // has to be found out before that answer is sent.
        EXPECT_EQ(cat({opening, {1, 1, 0}}), server.heard()) << row.name << ": the station asked for";
        EXPECT_EQ(cat({header, emptyImageWithLibrary}), fileBytes(cachePath())) << row.name;
    }
}

TEST_F(linkHandshake, AReadOnlyCacheFolderIsReadAndNotWritten)
{
    {
        gremoteStation station(cached());
        scriptedServer server(station);
        server.say(cat({digestOffer(emptyImageWithLibrary), int32(1), emptyImageWithLibrary, nobody}));
        ASSERT_EQ(std::nullopt, runClient(station, openViewerLink));
    }
    const bytes before = fileBytes(cachePath());
    const std::string folder = cacheFolder();
    // Read and search without write: the cached file can be opened, but no new one can be created
    // beside it.
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0500));
    // Root is not bound by the folder's permissions, so the links run without its rights.
    EXPECT_TRUE(runAsUnprivileged(
        [&] {
            for (bool same : {true, false}) {
                gremoteStation station(cached());
                scriptedServer server(station);
                // With the same digest the cache serves and the script stops at the user record;
                // with another the station comes over the link, and the failure to store it must
                // not fail the link.
                const bytes offer = cat({{'8'}, v601, {1}, same ? sha1Of(emptyImageWithLibrary) : stampOf(0x5A)});
                if (same)
                    server.say(cat({offer, nobody}));
                else
                    server.say(cat({offer, int32(1), emptyImageWithLibrary, nobody}));
                EXPECT_EQ(std::nullopt, runClient(station, openViewerLink));
                EXPECT_EQ(cat({opening, same ? bytes{0, 0} : bytes{1, 1, 0}}), server.heard());
            }
        },
        {env.dir().path()}));
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(before, fileBytes(cachePath())) << "nothing written";
}

// ---- an impostor on the server's address ----

namespace {

// This console's server side of one connection, on a thread of its own: the kind byte, the
// viewer's handshake and the LogOnlyAlarms byte, as a session runs them.
class servingThread {
public:
    explicit servingThread(std::unique_ptr<fsocketStream> accepted) : served(std::move(accepted))
    {
        thread = std::thread([this] {
            // An exception that left the thread's function would end the process, so a link error
            // just ends the serving; the test judges by what the client received.
            try {
                gsocketHandshakeSession session(*served);
                const linkKind kind = readLinkKind(*served);
                answerViewerHandshake(session, kind);
                readLogOnlyAlarms(session);
            } catch (fsocketError) {
            }
        });
    }
    // Waits for the server side, so the object should go out of scope once the client has finished
    // or closed its socket.
    ~servingThread() { thread.join(); }

private:
    std::unique_ptr<fsocketStream> served;
    std::thread thread;
};

// 0 says that there is no file. A file put in place of another has its own number even when the
// bytes are the same, which comparing contents would not show.
ino_t cacheFileNumber()
{
    struct stat info {};
    return ::stat(cachePath().c_str(), &info) == 0 ? info.st_ino : 0;
}

}

// The impostor offers what the real server offers any viewer, with an image of its own. The
// next link to the real server shows the real station, and the one after loads it from the
// cache. The impostor's image used to stay in the cache under the real server's stamp, and to
// be loaded at every link until the station file changed.
TEST_F(linkHandshake, AnImpostorsImageIsNeverTakenForTheRealServersStation)
{
    // Loads the station that this console then serves, with one register, Pompe. The impostor's
    // image has none, so the register tells the two apart.
    ASSERT_EQ(stationResult::opened,
              readStationFile(gstr(env.dir().write("Nord.stn", "BISTATE_REG Pompe\nTITLE \"Pompe 1\"\nEND\n").c_str())));
    bytes realOffer;
    {
        scriptedClient spy;
        // Version 601, no station wanted, LogOnlyAlarms off: what comes back is the bare offer and
        // the user record.
        spy.say(cat({v601, {0}, {0}}));
        ASSERT_EQ(handshakeEnd::served, answerViewerHandshake(*spy.session, linkKind::viewer));
        readLogOnlyAlarms(*spy.session);
        const bytes heard = spy.heard();
        // 27 bytes: '8', four of version, the byte that marks a digest, 20 of digest and the 26
        // for nobody. The last one is cut off below to leave the offer alone.
        ASSERT_EQ(1u + 4 + 1 + gfile::stampSize + 1, heard.size());
        realOffer.assign(heard.begin(), heard.end() - 1);
    }
    bytes olderOffer = realOffer;
    // Index 5 comes after '8' and the four version bytes. With 0 there, the same 20 bytes are
    // announced as a file's stamp.
    olderOffer[5] = 0;
    const struct {
        const char* name;
        bytes offer;
    } rows[] = {
        {"the real server's offer", realOffer},
        {"the same as an older server's", olderOffer},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove(cachePath().c_str());
        {
            gremoteStation station(cached());
            scriptedServer impostor(station);
            // The offer carries the digest of the real station but the image sent is the empty
            // one, so the two do not match.
            impostor.say(cat({row.offer, int32(1), emptyImageWithLibrary, nobody}));
            ASSERT_EQ(std::nullopt, runClient(station, openViewerLink));
            EXPECT_EQ(cat({opening, {1, 1, 0}}), impostor.heard());
            // This link succeeds and shows the empty station; the test is about what the links
            // after it get.
            EXPECT_EQ(0, stationTables(station).registers.countEntries());
        }
        ino_t written = 0;
        // With no cache left by the impostor's link, the first pass has to fetch the station and
        // write it; the second has to find it in the file.
        for (const char* link : {"the real server's image", "the same from the cache"}) {
            gremoteStation station(cached());
            fsocket listener;
            {
                // The closing brace of this block joins the server's thread; runClient has closed
                // the client's socket by then, so the server is not left waiting.
                servingThread server(connectStation(listener, station));
                EXPECT_EQ(std::nullopt, runClient(station, openViewerLink)) << link;
            }
            gregister* pump = station.findRegister(gstr("Pompe"));
            ASSERT_NE(nullptr, pump) << link;
            EXPECT_EQ(gstr("Pompe 1"), pump->title) << link;
            // A station that came over the link is written to the cache; one the cache gave is not.
            if (written == 0)
                written = cacheFileNumber();
            else
                EXPECT_EQ(written, cacheFileNumber()) << link;
            station.dropLinkedObjects();
        }
    }
    // The station tables and the picture library are global, so what Nord.stn loaded is removed
    // for the tests that follow.
    emptyStationTables();
    imageLibrary.empty();
}
