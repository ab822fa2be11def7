/*
 * Feeds bytes written by a scripted server to the loop that reads a station's messages, then
 * checks the station, the posts to recorded windows, the journal and the bytes sent back. A test
 * builds its bytes with message, hands them to receive or receiveAll, and looks at the results
 * afterwards. The loop ends by throwing, so the error it throws is itself a result. Reading the
 * posts empties the poster, so a test reads them once after each receive. answered() shuts the
 * station's sending side and therefore comes after the last receive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gsocketStream.h"
#include "base/plog.h"
#include "definition/gdatabaseTableType.h"
#include "network/glinkEvent.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteCommandConnections.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "network/gremoteStationTable.h"
#include "network/gremoteStationView.h"
#include "network/gstationImage.h"
#include "network/guser.h"
#include "platform/messagebox.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gscreen.h"
#include "screens/gscreenControls.h"
#include "screens/gscreenTable.h"
#include "screens/gscreenWindows.h"
#include "script/testTask.h"
#include "station/gstationReader.h"
#include "support/loopbackLink.h"
#include "support/manualClockScope.h"
#include "support/recordingJournal.h"
#include "support/recordingPoster.h"
#include "support/scriptedAnswers.h"
#include "support/stationLinkDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

namespace {

using bytes = std::vector<uint8_t>;

// Two screens: Vue shows Pompe, Suite shows nothing; Vanne is on no screen.
const char stationText[] = "BISTATE_REG Pompe\nTITLE \"Pompe de relevage\"\nLEVEL ALARM\nEND\n"
                           "BISTATE_REG Vanne\nLEVEL ALARM\nEND\n"
                           "SCREEN Vue\nBOUNDS 0,0,200,100\n"
                           "BISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER Pompe\n"
                           "ON_STATE\nTEXT \"En marche\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\nEND\nEND\n"
                           "SCREEN Suite\nBOUNDS 0,0,100,100\nEND\n";

constexpr uint32_t serverAddress = 0x7F000003;
constexpr uint32_t clientAddress = 0x7F000002;
// Plain numbers, not real windows. They have to differ from each other and from the button handles
// the tests make up (51 to 54, and 60), since posts are told apart by handle. Vue's is below
// Suite's, so the sorted result of checked() has Vue first.
constexpr gwindowHandle vueView = 41;
constexpr gwindowHandle suiteView = 42;
constexpr gwindowHandle mainView = 40;

// Message bytes, written as the server writes them.
struct message {
    gmemoryStream out;
    // Each writer returns the message itself, so that a whole message, or several in a row, can be
    // written as one chain. The cast keeps the low eight bits, so codes up to 255 can be sent,
    // even those the reader takes as negative.
    message& code(int32_t c)
    {
        out.writeByte(static_cast<uint8_t>(c));
        return *this;
    }
    message& byte(int32_t b) { return code(b); }
    message& int32(int32_t v)
    {
        out.writeInt32(v);
        return *this;
    }
    // A null pointer writes a default gstr, not one made from characters, so a test can send a
    // text that is absent.
    message& text(const char* s)
    {
        (s ? gstr(s) : gstr()).writeTo(out);
        return *this;
    }
    // Flushes before looking at the bytes, so that nothing written is still held back by the
    // stream. The result is a copy and outlives the message, which in most uses is a temporary.
    bytes done()
    {
        out.flush();
        return bytes(out.bytes(), out.bytes() + out.size());
    }
};

// Fifty rounds of what a computer may send without end: a screen program refused, one that
// failed, the sign-on put out.
bytes sentWithoutEnd()
{
    message flood;
    for (int32_t i = 0; i < 50; ++i) {
        flood.code(33).int32(i);
        flood.code(32).int32(i).int32(4).text("Cycle").byte(130);
        flood.code(17);
    }
    return flood.done();
}

// The station as received from the computer at 127.0.0.3, its link connected from 127.0.0.2
// to a scripted server there, its screens shown in two recorded views.
class scriptedLink {
public:
    // Makes the station the way a real one arrives: a station file is read into the shared tables,
    // written out as an image in memory, and that image is received by this station. The link and
    // the views come after, since showIn looks up screens that exist only once the image has been
    // read.
    scriptedLink()
    {
        EXPECT_EQ(stationResult::opened, readStationFile(gstr(env.dir().write("Nord.stn", stationText).c_str())));
        gmemoryStream image;
        transmitStationData(image, false);
        image.flush();
        gmemoryStream in;
        in.setBytes(image.bytes(), image.size());
        station.name = gstr("NORD");
        // The image's first byte is read as an argument, hence before receiveStationData starts;
        // the method gets that byte by value and goes on reading from the one after it.
        station.receiveStationData(in, false, in.readByte());
        // The shared tables have served once the image was received. Emptying them leaves the
        // received station as the one that holds Pompe, Vanne and the screens.
        emptyStationTables();
        connect();
        showIn("Vue", vueView);
        showIn("Suite", suiteView);
        poster.addWindow(mainView);
        registerMainWindow(mainView);
    }
    // The door refers to the station, so it goes before the station drops its objects. The main
    // window's registration and imageLibrary are not members and would outlive this object. A test
    // that makes a second link inside its body has no main window registered once that one is
    // destroyed, so it reads its own link's boxes first.
    ~scriptedLink()
    {
        registerMainWindow(noWindow);
        door.reset();
        station.dropLinkedObjects();
        imageLibrary.empty();
    }
    void connect()
    {
        door = std::make_unique<stationLinkDoor>(station, serverAddress, clientAddress);
        // server points into the door, which owns the stream, and is good only as long as this
        // door stands.
        server = door->peer();
        // Questions are posted to the main window only while this is on; message 34 from the
        // server turns it off again.
        station.allowUserInterface(true);
    }
    // Gives the screen a window handle, which makes it count as shown, and makes the handle known
    // to the poster. A missing screen is a failure without an abort, because the fatal checks of
    // the test library cannot be used in a constructor, from which this is called.
    void showIn(const char* screenName, gwindowHandle view)
    {
        gscreen* screen = station.findScreen(gstr(screenName));
        if (!screen) {
            ADD_FAILURE() << screenName;
            return;
        }
        screen->window.handle = view;
        poster.addWindow(view);
    }
    gregister& reg(const char* registerName)
    {
        gregister* r = station.findRegister(gstr(registerName));
        EXPECT_NE(nullptr, r);
        return *r;
    }
    // The server says everything before the loop reads; the error that ended the loop. The
    // bytes must end the link themselves (81 is the orderly end); a loop that waits for more
    // than was said fails with timedOut instead of hanging the test.
    fsocketError receive(const bytes& said, gremoteLink::receiveMode mode = gremoteLink::receiveMode::station,
                         int32_t version = gbyteStream::ownVersion)
    {
        // The version is set before the first byte is read, because the same code can act
        // differently by version: 27 from 511 also answers the sign-on dialog, from 510 it shows
        // the box alone.
        station.link().version = version;
        station.link().socket.setReceiveTimeout(5000);
        if (!said.empty()) {
            // Writing and reading happen one after the other on the same thread, so what is said
            // must fit in the buffers of the connection. An empty vector skips the write, which
            // lets a test shut the server's side first and then call this.
            server->writeBytes(said.data(), static_cast<int32_t>(said.size()));
            server->flush();
        }
        try {
            station.link().receiveMessages(mode);
        } catch (fsocketError e) {
            return e;
        }
        // Every expected end is an exception, so a normal return is a failure of its own.
        // socketFailure is returned because no test here expects it, and the caller's check then
        // fails as well.
        ADD_FAILURE() << "the loop returned";
        return fsocketError::socketFailure;
    }
    // The messages, then the server's end.
    void receiveAll(bytes said, gremoteLink::receiveMode mode = gremoteLink::receiveMode::station,
                    int32_t version = gbyteStream::ownVersion)
    {
        // said is a copy, so the added 81 does not reach the caller's vector. 81 ends the loop but
        // leaves the connection open, which is why a test may call this several times on one link.
        said.push_back(81);
        EXPECT_EQ(fsocketError::linkEnded, receive(said, mode, version));
    }
    // Everything the loop wrote back to the server.
    bytes answered()
    {
        // Reading to the end needs an end, so the station's side is shut once what it wrote has
        // gone out. Nothing can be sent after that, so a test calls this once, late.
        shutAfterWritten(station);
        return readToEnd(*server);
    }
    // What was posted to the main window, in order.
    std::vector<recordingPoster::posted> toMainWindow()
    {
        // take() hands over the recorded posts and leaves none. Those for other windows are
        // dropped here, so redrawn() or checked() called afterwards would find nothing of the same
        // receive.
        std::vector<recordingPoster::posted> out;
        for (auto& p : poster.take())
            if (p.window == mainView)
                out.push_back(std::move(p));
        return out;
    }
    // The texts of the boxes posted to the main window (UTF-8), and their icons.
    static std::string boxText(const recordingPoster::posted& p)
    {
        auto* text = dynamic_cast<gpayload<gstr>*>(p.message.payload.get());
        return text ? cp1252ToUtf8(text->value.c_str()) : std::string("(no text)");
    }
    // The views told to check their controls, in order (sorted per message).
    std::vector<gwindowHandle> checked()
    {
        // Takes the posts like toMainWindow() does. Sorting makes the result independent of the
        // order in which the station goes through its screens, while duplicates stay: two views
        // and three messages give six entries.
        std::vector<gwindowHandle> views;
        for (auto& p : poster.take())
            if (p.message.message == msgCheckControls)
                views.push_back(p.window);
        std::sort(views.begin(), views.end());
        return views;
    }
    std::vector<gwindowHandle> redrawn()
    {
        // Not sorted and not made unique, so a screen told twice to redraw would show as two
        // entries and fail a comparison with one.
        std::vector<gwindowHandle> views;
        for (auto& p : poster.take())
            if (p.message.message == msgRedrawAreas)
                views.push_back(p.window);
        return views;
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The environment is there before anything else and goes last, the poster and the
    // journal outlive the station that posts and writes to them, and the door goes before the
    // station it refers to. server is not owned.
    isolatedEnvironment env;
    recordingPoster poster;
    recordingJournal journal;
    gremoteStation station;
    std::unique_ptr<stationLinkDoor> door;
    fsocketStream* server = nullptr;
};

// Each test is itself a scriptedLink and uses station, poster and journal as its own members.
// Tests with rows make a further scriptedLink for each row, since a link that has ended, or a box
// still counted, would spill into the next.
class remoteStationMessages : public ::testing::Test, public scriptedLink {};

// The kind letter and the text (UTF-8) of each entry the sink took.
std::vector<std::string> journaled(recordingJournal& sink)
{
    // The snapshot leaves the sink as it was, unlike the poster's take(), so a second call gives
    // the earlier lines again followed by the new ones.
    std::vector<std::string> out;
    for (const auto& e : sink.snapshot())
        out.push_back(std::string(1, plog::kindLetter(e.kind)) + " " + cp1252ToUtf8(e.text.c_str()));
    return out;
}

// What the station sent that was not shown, many of a kind.
const std::string untold = "messages de la station n'ont pas été affichés, un autre du même genre étant déjà à l'écran";

// The journal's lines that count boxes not shown.
std::vector<std::string> untoldBoxLines(recordingJournal& sink)
{
    // The phrase is searched for anywhere in the line, because the station's name and the count
    // come before it and the first box's text after it.
    std::vector<std::string> lines;
    for (const std::string& line : journaled(sink))
        if (line.find(untold) != std::string::npos)
            lines.push_back(line);
    return lines;
}

}

TEST_F(remoteStationMessages, ARegisterMessageUpdatesTheMirrorAndPostsOnlyTheChangedScreen)
{
    gregister& pompe = reg("Pompe");
    gregister& vanne = reg("Vanne");
    const bytes said = [] {
        message m;
        m.code(linkCode::registerError).text("Pompe").byte(1);
        m.code(linkCode::operatorMask).text("Vanne").byte(1);
        m.code(linkCode::displayName).text("Vanne").text("Vanne aval");
        return m.done();
    }();
    receiveAll(said);
    EXPECT_EQ(1, pompe.error);
    EXPECT_EQ(1, vanne.operatorMasked);
    EXPECT_STREQ("Vanne aval", vanne.title.c_str()) << "35 renames";
    EXPECT_EQ((std::vector<gwindowHandle>{vueView}), redrawn())
        << "Pompe's indicator is on Vue alone; Vanne's change redraws nothing";
}

TEST_F(remoteStationMessages, StateMessagesKeepTheStationsAlarmCounts)
{
    // The counters are installed by a free function and not tied to the fixture, so they go in
    // before the first message and are taken out again at the end of the test.
    installRemoteAlarmCounters();
    // Error, state, latch, acknowledged: each alarm register on, one acknowledged, then one off.
    auto state = [](message& m, const char* name, int on, int acknowledged) {
        m.code(linkCode::registerValue)
            .text(name)
            .byte(0)
            .byte(static_cast<uint8_t>(on))
            .byte(0)
            .byte(static_cast<uint8_t>(acknowledged));
    };
    // Both registers go on, Pompe unacknowledged and Vanne acknowledged: two alarms, one of them
    // unacknowledged.
    message first;
    state(first, "Pompe", 1, 0);
    state(first, "Vanne", 1, 1);
    receiveAll(first.done());
    EXPECT_EQ(2, station.alarmCount());
    EXPECT_EQ(1, station.unacknowledgedCount());

    // Comes over the same link, so the counts have to be carried on from the first batch. Pompe
    // was the unacknowledged one; with it off, Vanne remains: one alarm, none unacknowledged.
    message second;
    state(second, "Pompe", 0, 0);
    receiveAll(second.done());
    EXPECT_EQ(1, station.alarmCount());
    EXPECT_EQ(0, station.unacknowledgedCount());
    uninstallRemoteAlarmCounters();
}

TEST_F(remoteStationMessages, CodesThatAreNoMessageEndTheLinkAsBadData)
{
    struct row {
        const char* what;
        int32_t code;
        gremoteLink::receiveMode mode;
    };
    using enum gremoteLink::receiveMode;
    // In this test station means the receive mode, because the using enum above hides the
    // fixture's member of that name. The byte 200 is 0xC8, which is -56 when read as a signed
    // byte, so that row tests a code below zero and not one above the catalogue.
    const row rows[] = {
        {"keep-alive code 5, below the catalogue", 5, station},
        {"code 19, inside it but no message", 19, station},
        {"code 89, above it", 89, station},
        {"a byte above 127 reads negative", 200, station},
        {"a journal entry on a remote-command link", 12, remoteCommand},
        {"a register message on a remote-command link", linkCode::registerError, remoteCommand},
        {"51 with a handle the station never gave", 51, station},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scriptedLink fresh;
        // Eight more bytes follow each code, so a loop that wrongly took the code for a message
        // would have data to go on with. The error must then be badData and not a lack of bytes.
        bytes said = message().code(r.code).int32(0).int32(7).done();
        EXPECT_EQ(fsocketError::badData, fresh.receive(said, r.mode));
    }
}

TEST_F(remoteStationMessages, TheServersEndIsAnOrderlyEnd)
{
    // A 19 on its own ends the link as badData, so linkEnded here proves that the loop stopped at
    // 81.
    EXPECT_EQ(fsocketError::linkEnded, receive(message().code(81).code(19).done())) << "nothing after 81 is read";
    scriptedLink closed;
    // The server's side is closed without an 81. The loop must tell that apart from an orderly
    // end.
    closed.server->socket.shutdown();
    EXPECT_EQ(fsocketError::connectionLost, closed.receive(bytes{}));
}

TEST_F(remoteStationMessages, AnUnknownRegisterNameIsBadData)
{
    // The code is known and the message complete, so the name alone is at fault: stationText
    // declares just Pompe and Vanne.
    EXPECT_EQ(fsocketError::badData, receive(message().code(linkCode::registerError).text("Inconnu").byte(1).done()));
}

TEST_F(remoteStationMessages, WarningsAndSignOnAnswersGoToTheMainWindow)
{
    // Zero is a real answer, the one for a refused sign-on, so the absence of an answer needs a
    // value outside what is expected.
    constexpr int32_t none = -1;
    struct row {
        int32_t code;
        int32_t version;
        const char* warning;  // null: no box
        int32_t signOnAnswer; // wParam of the sign-on dialog's answer, or none
    };
    const row rows[] = {
        {17, 601, "Quelqu'un avec une autorisation supérieure vient d'entrer à NORD. Vous avez été forcé de sortir.", none},
        {18, 601, "Votre poste sur NORD s'est terminé. Vous avez été sorti automatiquement.", none},
        {36, 601, "Quelqu'un vient d'entrer à NORD sur l'ordinateur même de NORD. Vous avez été forcé de sortir.", none},
        {27, 511, "Le nom d'usager et le mot de passe pour NORD ne sont pas valides.", 0},
        {27, 510, "Le nom d'usager et le mot de passe pour NORD ne sont pas valides.", none},
        {29, 511, "Quelqu'un avec une autorisation égale ou supérieure est déjà entré à NORD.", 0},
        {29, 510, "Quelqu'un avec une autorisation égale ou supérieure est déjà entré à NORD.", none},
        {30, 601, "NORD n'accepte pas d'entrées à distance.", 0},
        {30, 510, "NORD n'accepte pas d'entrées à distance.", none},
        // Accepted, and told once the record of the sign-on follows (signOnConflict_test.cpp).
        {54, 601, nullptr, none},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << r.code << " from " << r.version);
        scriptedLink link;
        link.receiveAll(message().code(r.code).done(), gremoteLink::receiveMode::station, r.version);
        auto posts = link.toMainWindow();
        // Counts the posts expected so far. The box must come before the dialog's answer, and the
        // comparison at the end makes sure that nothing else was posted: for 54 it stays 0, so
        // that row demands silence.
        size_t at = 0;
        if (r.warning) {
            ASSERT_LT(at, posts.size());
            EXPECT_EQ(msgShowMessageBox, posts[at].message.message);
            EXPECT_EQ(r.warning, boxText(posts[at]));
            EXPECT_EQ(int64_t(messageStyle::ok | messageStyle::iconExclamation), posts[at].message.lParam);
            ++at;
        }
        if (r.signOnAnswer != none) {
            ASSERT_LT(at, posts.size());
            EXPECT_EQ(msgSignOnAnswer, posts[at].message.message);
            EXPECT_EQ(uint64_t(r.signOnAnswer), posts[at].message.wParam);
            ++at;
        }
        EXPECT_EQ(at, posts.size());
    }
}

TEST_F(remoteStationMessages, TheComputersJournalEntryIsWrittenUnderTheStationsName)
{
    testJournal file;
    gmemoryStream entry;
    // The arguments are month, day, year, then the time down to milliseconds: 5, 6, 2026 and 7, 8,
    // 9, 10 become 2026/05/06 07:08:09.010 in the line. sendEntry writes the message's code as
    // well, since its bytes go to the station with nothing put before them.
    plog::sendEntry(entry, gdateTime(5, 6, 2026, 7, 8, 9, 10), gstr(utf8ToCp1252("Pompe arrêtée").c_str()),
                    plogKind::alarmEntered, plogWindow::shown);
    entry.flush();
    receiveAll(bytes(entry.bytes(), entry.bytes() + entry.size()));
    EXPECT_EQ((std::vector<std::string>{"R 2026/05/06 07:08:09.010 - NORD : Pompe arrêtée"}), file.lines());
    EXPECT_EQ(1u, file.display.entries().size()) << "and in the log window";
}

TEST_F(remoteStationMessages, QuestionsBecomeLinkEventsAnsweredOnlyOnTheirLink)
{
    // The request numbers run from 1 to 5 in the order sent, so each event can be matched with its
    // message by position. The fourth has a null program name, which leaves its caption as the
    // station's name and the dash.
    const bytes said = [] {
        message m;
        m.code(13).int32(1).text("Prog").text("Bonjour");
        m.code(43).int32(2).text("Prog").text("Stop");
        m.code(14).int32(3).text("Prog").text("Oui ?");
        m.code(15).int32(4).text(nullptr).text("OK ?");
        m.code(16).int32(5).text("Prog").text("Valeur").text("12");
        return m.done();
    }();
    receiveAll(said);
    std::vector<std::unique_ptr<glinkEvent>> events;
    for (auto& p : toMainWindow()) {
        ASSERT_EQ(msgLinkEvent, p.message.message);
        auto* e = dynamic_cast<gpayload<std::unique_ptr<glinkEvent>>*>(p.message.payload.get());
        ASSERT_NE(nullptr, e);
        // The event is moved out of its payload, so it outlives the posts and can be processed
        // after the link has ended its loop.
        events.push_back(std::move(e->value));
    }
    ASSERT_EQ(5u, events.size());
    const int32_t codes[] = {42, 43, 14, 15, 16};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(codes[i], events[i]->code) << "13 is a box without icon, answered as 42";
        EXPECT_EQ(int32_t(i + 1), events[i]->requestNumber);
    }
    EXPECT_STREQ("NORD - Prog", events[0]->caption.c_str());
    EXPECT_STREQ("NORD - ", events[3]->caption.c_str());
    EXPECT_STREQ("12", static_cast<glinkInputEvent&>(*events[4]).value.c_str());

    // The operator answers Yes to 14 on the link it came on; 15 is answered after the link
    // was made again, which is another conversation.
    scriptedAnswers user;
    // Just one answer is scripted, for the question that is still on its own link.
    user.answer(messageAnswer::yes);
    events[2]->process();
    // Marks a new conversation without opening another connection. The event for 15 belongs to the
    // one before, so processing it must write nothing.
    station.noteLinkEstablished();
    events[3]->process();
    // The answer is the code, the request number with its high byte first, and a result: 0 for
    // Yes. Request 4 does not appear.
    EXPECT_EQ((bytes{14, 0, 0, 0, 3, 0}), answered());
}

TEST_F(remoteStationMessages, WithoutUserInterfaceAQuestionIsAnsweredAtOnceAsNotShown)
{
    const bytes said = [] {
        message m;
        // Sent ahead of the questions, since the loop acts on messages in order and the two that
        // follow must find the interface already off.
        m.code(34);
        m.code(14).int32(9).text("Prog").text("Oui ?");
        m.code(41).int32(10).text("Prog").text("Info");
        return m.done();
    }();
    receiveAll(said);
    EXPECT_FALSE(station.allowsUserInterface());
    EXPECT_TRUE(toMainWindow().empty()) << "nothing for the operator";
    // The question 14 gets number 9 and a result of 1, meaning refused. The plain box 41 has no
    // choice to report, so its answer stops after number 10.
    EXPECT_EQ((bytes{14, 0, 0, 0, 9, 1, 41, 0, 0, 0, 10}), answered());
}

TEST_F(remoteStationMessages, TheSignedOnUserFillsTheRecordAndTheScreensCheckTheirControls)
{
    const gdateTime ends(1, 2, 2030, 3, 0, 0, 0);
    const bytes said = [&] {
        message m;
        m.code(24).text("Autre").text("COM1");
        return m.done();
    }();
    receiveAll(said);
    EXPECT_STREQ("Autre", station.signOn().levels().userName.c_str());
    EXPECT_STREQ("COM1", station.signOn().levels().place.c_str());
    EXPECT_EQ(0, station.signOn().levels().userLevel.load()) << "someone else's rights are not this console's";
    EXPECT_EQ((std::vector<gwindowHandle>{vueView, suiteView}), checked())
        << "every shown screen of the station checks its controls";

    scriptedLink here;
    gmemoryStream record;
    // The name is set before the record arrives, as it is on a console whose operator has already
    // signed on.
    here.station.signOn().levels().userName = gstr("Moi");
    {
        gsignOnState mine;
        mine.userName = gstr("Moi");
        mine.signedOnLevel = userLevelSupervisor;
        mine.levels[actionControl] = userLevelOperator;
        mine.signOffTime = ends;
        mine.writeTo(record);
        record.flush();
    }
    // Signs on, ends it, and signs on again with the same record. 26 carries no data. Three
    // messages, each checked by two views, give the six entries expected below, and the last
    // sign-on is the one whose levels remain.
    bytes signedOn{25};
    signedOn.insert(signedOn.end(), record.bytes(), record.bytes() + record.size());
    signedOn.push_back(26);
    signedOn.push_back(25);
    signedOn.insert(signedOn.end(), record.bytes(), record.bytes() + record.size());
    here.receiveAll(signedOn);
    EXPECT_STREQ("Moi", here.station.signOn().levels().userName.c_str());
    EXPECT_EQ(userLevelSupervisor, here.station.signOn().levels().userLevel.load());
    EXPECT_TRUE(here.station.signOn().levels().allows(actionControl));
    EXPECT_EQ(6u, here.checked().size()) << "each view checks after each message";
}

// This console's own sign-on at the station, as the computer tells it, is journaled when it is
// made and when it ends, with who, the computer and why; someone else's is the computer's own.
TEST_F(remoteStationMessages, ASignOnFromHereIsJournaledWithItsEndAndWhy)
{
    // Built by hand from the code and the record's own bytes, because message has no writer for a
    // sign-on record.
    const bytes mine = [] {
        gsignOnState record;
        record.userName = gstr("Moi");
        record.signedOnLevel = userLevelOperator;
        gmemoryStream out;
        record.writeTo(out);
        out.flush();
        bytes code{linkCode::yourSignOn};
        code.insert(code.end(), out.bytes(), out.bytes() + out.size());
        return code;
    }();
    // Joins two pieces in the order they are said; first is a copy, so the shared pieces can be
    // used in several rows.
    auto then = [](bytes first, const bytes& more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    const bytes nobody{linkCode::nobodySignedOn};
    // An ordinary message that gives no cause. When a sign-on runs out, the cause comes after the
    // end, so which line to write is known only from what follows nobodySignedOn; here something
    // follows and explains nothing.
    const bytes heartbeat = message().code(linkCode::programEnded).int32(gremoteStation::heartbeatNumber).done();
    const bytes someoneElse = message().code(linkCode::otherSignedOn).text("Autre").text(nullptr).done();
    const std::string signedOn = "N NORD : «\u00a0Moi\u00a0» entré à partir de ce poste (ordinateur 127.0.0.3)";
    struct row {
        const char* what;
        bytes before; // said before the operator asks, if at all, to sign off from here
        bool asksSignOff;
        bytes after;
        std::vector<std::string> lines;
    } rows[] = {
        {"signed off from here",
         mine,
         true,
         nobody,
         {signedOn, "N NORD : «\u00a0Moi\u00a0» sorti à partir de ce poste (ordinateur 127.0.0.3)"}},
        {"its time there ran out: the end, then why",
         mine,
         false,
         then(nobody, {linkCode::signOnExpired}),
         {signedOn, "N NORD : «\u00a0Moi\u00a0» a été sorti automatiquement\u00a0: son poste à l'ordinateur 127.0.0.3 s'est "
                    "terminé"}},
        {"taken over there: told once, by its own line",
         mine,
         false,
         then({linkCode::signOnTakenOver}, someoneElse),
         {signedOn, "N NORD : «\u00a0Moi\u00a0» a été forcé de sortir\u00a0: quelqu'un avec une autorisation supérieure y "
                    "est entré à partir d'un autre ordinateur"}},
        {"ended there with no cause told",
         mine,
         false,
         then(nobody, heartbeat),
         {signedOn, "N NORD : «\u00a0Moi\u00a0» a été sorti par l'ordinateur 127.0.0.3"}},
        {"signed on again, as the same user", mine, false, mine, {signedOn}},
        {"someone else's sign-on and end", someoneElse, false, nobody, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scriptedLink link;
        link.receiveAll(r.before);
        // The request is sent between the two batches on the same link, so the station already
        // knows that the sign-off is its own when the end comes.
        if (r.asksSignOff) {
            EXPECT_TRUE(sendStationSignOff(link.station));
        }
        link.receiveAll(r.after);
        // The whole list is compared, so a line told twice fails as much as a missing one. The
        // last row expects none.
        EXPECT_EQ(r.lines, journaled(link.journal));
    }
}

TEST_F(remoteStationMessages, AChallengeIsAnsweredOncePerSignOnRequest)
{
    // The request is sent before receive() has set the version, so the test sets it first.
    station.link().version = gbyteStream::ownVersion;
    ASSERT_EQ(gremoteStation::signOnSent::written, station.signOn().sendSignOnRequest(gstr("Moi"), gstr("secret")));
    station.link().flush();
    // The same challenge twice, in one go. The first uses up the request; an answer to the second
    // would put another 21 bytes at the end of what is compared.
    const bytes said = message().code(55).int32(0x11223344).int32(0x55667788).code(55).int32(0x11223344).int32(0x55667788).done();
    receiveAll(said);
    uint8_t digest[20];
    // The digest is made from the two words of the challenge and the six characters of the
    // password, and fills 20 bytes.
    digestWithWords(0x11223344, 0x55667788, "secret", 6, digest);
    bytes expected{55};
    message request;
    request.text("Moi");
    for (uint8_t b : request.done())
        expected.push_back(b);
    expected.push_back(19);
    expected.insert(expected.end(), digest, digest + 20);
    EXPECT_EQ(expected, answered()) << "the request, then 19 and the digest once: 21 bytes";
    EXPECT_TRUE(station.signOn().pendingSessionKey().isNull()) << "the password is not kept";
}

TEST_F(remoteStationMessages, RemoteProgramErrorsShowOneErrorBox)
{
    struct row {
        const char* what;
        bool named;
        int32_t code;
        uint8_t error;
        std::string text;
        std::string journaled;
    };
    const std::string at = "Il y a eu l'erreur suivante dans la ligne 12 de la télécommande Cycle ";
    const std::string stopped = " s'est arrêtée sur une erreur à la ligne 12\u00a0: ";
    // A script error's text has the number 60000 plus the error byte: 130 gives 60130, and 146
    // gives 60146, the last one. From 147 on the box uses its words for an unspecified error.
    const std::string e130 = cp1252ToUtf8(gstr::loaded(60130).c_str());
    const std::string e146 = cp1252ToUtf8(gstr::loaded(60146).c_str());
    const row rows[] = {
        {"130: its script error text", true, 32, 130, at + "sur NORD\u00a0:\n\n\t" + e130,
         "La télécommande «\u00a0Cycle\u00a0» sur NORD" + stopped + e130},
        {"146: the last text of the table", true, 32, 146, at + "sur NORD\u00a0:\n\n\t" + e146,
         "La télécommande «\u00a0Cycle\u00a0» sur NORD" + stopped + e146},
        {"147: no script error", true, 32, 147, at + "sur NORD\u00a0:\n\n\tErreur non spécifiée",
         "La télécommande «\u00a0Cycle\u00a0» sur NORD" + stopped + "Erreur non spécifiée"},
        {"255: no script error", true, 32, 255, at + "sur NORD\u00a0:\n\n\tErreur non spécifiée",
         "La télécommande «\u00a0Cycle\u00a0» sur NORD" + stopped + "Erreur non spécifiée"},
        {"a station without a name: its address", false, 32, 147,
         at + "sur l'ordinateur à l'adresse 127.0.0.3\u00a0:\n\n\tErreur non spécifiée",
         "La télécommande «\u00a0Cycle\u00a0» sur l'ordinateur à l'adresse 127.0.0.3" + stopped + "Erreur non spécifiée"},
        {"a relayed error: the address it carries", true, 88, 147,
         at + "sur l'ordinateur à l'adresse 10.1.2.3\u00a0:\n\n\tErreur non spécifiée",
         "La télécommande «\u00a0Cycle\u00a0» sur l'ordinateur à l'adresse 10.1.2.3" + stopped + "Erreur non spécifiée"},
    };
    // With an empty text the expected strings would still match a box that had lost its error, so
    // the rows are worth running only if the text was loaded.
    ASSERT_FALSE(e130.empty());
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scriptedLink link;
        if (!r.named)
            link.station.name = gstr();
        message m;
        m.code(r.code).int32(5).int32(12).text("Cycle");
        if (r.code == 88)
            m.int32(int32_t(htonl(0x0A010203)));
        m.byte(r.error);
        link.receiveAll(m.done());
        auto posts = link.toMainWindow();
        ASSERT_EQ(1u, posts.size());
        EXPECT_EQ(r.text, boxText(posts[0]));
        EXPECT_EQ(int64_t(messageStyle::ok | messageStyle::iconStop), posts[0].message.lParam);
        EXPECT_EQ(std::vector<std::string>{"R " + r.journaled}, journaled(link.journal)) << "the box's words, in the journal";
    }
}

// A command that a program here runs may fail at every call: its failures are journaled once
// until it ends well there, the boxes all the same.
TEST_F(remoteStationMessages, ACommandThatFailsAtEveryCallIsJournaledOncePerSpell)
{
    struct row {
        const char* what;
        int32_t code; // 31 ended, 32 failed, 88 failed on a third computer
        size_t journaled;
    } rows[] = {
        {"a failure", 32, 1},
        {"the same command again", 32, 1},
        {"a third computer's failure, passed on", 88, 1},
        {"an end that went well", 31, 1},
        {"a failure again", 32, 2},
    };
    // The memory of failures outlasts the link, and is looked up by the computer's address and the
    // name the command was called by, so it is cleared before the rows start.
    remoteCommandEndedWell(station.computers().firstAddress(), gstr("ARROSAGE")); // as after an earlier run of the test
    size_t boxes = 0;
    std::vector<std::string> lines;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each call has a link of its own. What makes the second failure silent is kept outside
        // the link.
        scriptedLink link;
        link.station.name = gstr(); // a command's link, as runRemoteCommand makes it
        link.station.call().begin(nullptr, gstr("ARROSAGE"));
        message m;
        m.code(r.code).int32(0);
        if (r.code != 31) {
            m.int32(3).text("Arrosage");
            if (r.code == 88)
                m.int32(int32_t(htonl(0x0A010203)));
            m.byte(sclError::divisionByZero);
        }
        // 31 and 32 end a command's link by themselves; 88 does not, so 85 follows it. Since 85 is
        // not a good end, it leaves the failure remembered. For the same reason receive() is used
        // here, without the 81 that receiveAll() adds.
        if (r.code == 88)
            m.code(85).int32(0); // the command stopped: no end that went well
        EXPECT_EQ(fsocketError::linkEnded, link.receive(m.done(), gremoteLink::receiveMode::remoteCommand));
        boxes += link.toMainWindow().size();
        for (const std::string& line : journaled(link.journal))
            lines.push_back(line);
        // The count runs over all rows so far: the first failure writes one line, the next three
        // rows none, and the last one a second, because the good end before it cleared the memory.
        EXPECT_EQ(r.journaled, lines.size());
    }
    // Four of the five rows are failures, and each shows its box even when its line is held back.
    EXPECT_EQ(4u, boxes);
    const std::string failed = "R La télécommande «\u00a0Arrosage\u00a0» sur l'ordinateur à l'adresse 127.0.0.3 s'est arrêtée "
                               "sur une erreur à la ligne 3\u00a0: Division by zero";
    EXPECT_EQ((std::vector<std::string>{failed, failed}), lines);
}

// A computer that sends refusals, failures or sign-ons put out without end: each used to be a
// line of this console's own, past the budget that bounds the lines it forwards. They are
// written within that budget, and the count of those beyond is told once it pays for its line.
TEST_F(remoteStationMessages, WhatTheComputerSendsWithoutEndIsJournaledWithinTheLinksBudget)
{
    // The clock moves only when the test says so; with real time the budget would slowly refill
    // while the flood is read.
    manualClockScope time;
    // The limit is shared by the process, so it is kept here and put back at the end.
    const uint32_t limit = plog::getSizeLimit();
    plog::setSizeLimit(57600); // 1,800 bytes at once, then 3,600 an hour
    constexpr size_t sent = 3 * 50;
    receiveAll(sentWithoutEnd());
    const std::vector<std::string> first = journaled(journal);
    // Bounds and not an exact number, since the budget is in bytes and the three kinds of line
    // differ in length.
    EXPECT_GE(first.size(), 5u);
    EXPECT_LT(first.size(), 30u);

    // An hour later: the count first, then the line.
    time.clock.advance(60 * 60 * 1000);
    receiveAll(message().code(33).int32(99).done());
    const std::vector<std::string> lines = journaled(journal);
    ASSERT_EQ(first.size() + 2, lines.size());
    // The line counts what was left out: with 18 lines written it would say 132. The sizes are
    // rounded down to whole units: 3,600 bytes are shown as 3 and 1,800 as 1.
    EXPECT_EQ("R NORD : " + std::to_string(sent - first.size()) +
                  " lignes du journal de la station non écrites ici\u00a0: elle en envoie plus que ce poste n'en prend "
                  "(3\u00a0Kio par heure, 1\u00a0Kio d'un coup)",
              lines[first.size()]);
    // The flood began with a refusal too, and a refusal's line does not carry the request number,
    // so 99 and 0 give the same words.
    EXPECT_EQ(lines[0], lines.back());
    plog::setSizeLimit(limit);
}

// A computer that sent refusals, failures or sign-ons put out without end stacked a box on the
// operator's screen for each. One box of each kind stands at a time; the others are counted and
// the count journaled once that box was closed.
TEST_F(remoteStationMessages, WhatTheComputerSendsWithoutEndShowsOneBoxOfEachKindAtATime)
{
    receiveAll(sentWithoutEnd());
    auto boxesIn = [](std::vector<recordingPoster::posted>& posted) {
        std::vector<std::string> texts;
        for (const recordingPoster::posted& p : posted)
            if (p.message.message == msgShowMessageBox)
                texts.push_back(boxText(p));
        return texts;
    };
    // These posts own their payloads, and a box counts as standing for as long as its payload
    // exists. Keeping them in a variable keeps the boxes up; clearing it is what closing them
    // means here.
    std::vector<recordingPoster::posted> shown = toMainWindow();
    const std::vector<std::string> first = boxesIn(shown);
    ASSERT_EQ(3u, first.size());
    auto untoldLines = [&] { return untoldBoxLines(journal); };
    EXPECT_TRUE(untoldLines().empty()) << "not while their boxes are up";

    // The operator closed them: the next message from the computer tells the counts, and a box
    // of a kind may stand again.
    shown.clear();
    // A single message brings out the counts of the three kinds, and its own box stands again,
    // because the earlier one of that kind is gone.
    receiveAll(message().code(33).int32(99).done());
    std::vector<recordingPoster::posted> again = toMainWindow();
    EXPECT_EQ(std::vector<std::string>{first[0]}, boxesIn(again));
    const std::vector<std::string> lines = untoldLines();
    ASSERT_EQ(3u, lines.size());
    // The first box's text, on one line.
    const std::string failed = "Il y a eu l'erreur suivante dans la ligne 4 de la télécommande Cycle sur NORD\u00a0: ";
    // In the box the colon is followed by line breaks and a tab, in the journal by a space. The
    // last character is therefore left off for this comparison, and the next line puts the
    // journal's form together from the part after the tab.
    ASSERT_EQ(0u, first[1].find(failed.substr(0, failed.size() - 1))) << first[1];
    const std::string flat[] = {first[0], failed + first[1].substr(first[1].find('\t') + 1), first[2]};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ("R NORD : 49 " + untold + "\u00a0; le premier\u00a0: «\u00a0" + flat[i] + "\u00a0»", lines[i]);
}

// A station's programs that put messages and questions to the operator without end stacked a
// box for each. One of each kind stands at a time; the others are answered at once as not shown
// (a question as refused), and counted once that box is gone.
TEST_F(remoteStationMessages, MessagesAndQuestionsWithoutEndShowOneOfEachKindAtATime)
{
    constexpr int32_t each = 50;
    const bytes said = [] {
        message m;
        // Boxes have the numbers 1 to 50 and questions 1001 to 1050, so one number tells both the
        // kind and the position.
        for (int32_t n = 1; n <= each; ++n) {
            m.code(41).int32(n).text("Prog").text(("Info " + std::to_string(n)).c_str());
            m.code(14).int32(1000 + n).text("Prog").text("Oui ?");
        }
        return m.done();
    }();
    receiveAll(said);
    std::vector<std::unique_ptr<gmessagePayload>> up;
    std::vector<int32_t> shown;
    for (auto& p : toMainWindow()) {
        ASSERT_EQ(msgLinkEvent, p.message.message);
        auto* e = dynamic_cast<gpayload<std::unique_ptr<glinkEvent>>*>(p.message.payload.get());
        ASSERT_NE(nullptr, e);
        shown.push_back(e->value->requestNumber);
        // The payload is kept, as that is what holds the box up, so the event is read in place and
        // not moved out of it.
        up.push_back(std::move(p.message.payload));
    }
    EXPECT_EQ((std::vector<int32_t>{1, 1001}), shown) << "the first of each kind";
    bytes expected;
    // Puts together an answer with the number's high byte first: question 1002 is 0x3EA and gives
    // 14, 0, 0, 3, 0xEA, 1. A negative refused leaves the last byte out, as a plain box has no
    // result.
    auto answer = [&](uint8_t code, int32_t number, int refused) {
        expected.insert(expected.end(),
                        {code, uint8_t(number >> 24), uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number)});
        if (refused >= 0)
            expected.push_back(uint8_t(refused));
    };
    // Starts at 2 because the first of each kind is still on the screen and the test never answers
    // it.
    for (int32_t n = 2; n <= each; ++n) {
        answer(41, n, -1);
        answer(14, 1000 + n, 1);
    }
    auto untoldLines = [&] { return untoldBoxLines(journal); };
    EXPECT_TRUE(untoldLines().empty()) << "not while their boxes are up";

    // The operator closed both: the next message tells the counts and stands itself.
    up.clear();
    receiveAll(message().code(41).int32(99).text("Prog").text("Encore").done());
    ASSERT_EQ(1u, toMainWindow().size());
    // The text quoted is that of the first box held back, hence Info 2 and not Info 1. Fifty were
    // sent of each kind and one was shown, which leaves 49.
    EXPECT_EQ((std::vector<std::string>{"R NORD : 49 " + untold + "\u00a0; le premier\u00a0: «\u00a0Info 2\u00a0»",
                                        "R NORD : 49 " + untold + "\u00a0; le premier\u00a0: «\u00a0Oui ?\u00a0»"}),
              untoldLines());
    // Number 99 is absent: its box was shown, and nobody answered it.
    EXPECT_EQ(expected, answered());
}

namespace {
// A remote PROGRAM control received on the screen, as the station image brings it: numbered in
// the station's queue in the order received.
gremoteProgramControl& receiveProgramControl(gscreen& screen, int32_t programNumber, gwindowHandle button)
{
    // Serves only to write the record; the control that the test uses is a second one, on the
    // given screen, read back from these bytes.
    gscreen sender;
    gremoteProgramControl sent(sender);
    sent.bounds = grectangle(0, 0, 10, 10);
    sent.programNumber = programNumber;
    gmemoryStream record;
    sent.writeTo(record);
    record.flush();
    gmemoryStream in;
    // The first byte written is skipped, because readFrom is called on a control that has already
    // been made and expects what comes after it.
    in.setBytes(record.bytes() + 1, record.size() - 1);
    // The screen owns the control through a pointer, so the reference returned stays good when
    // further controls are added and the vector grows.
    screen.controls.push_back(std::make_unique<gremoteProgramControl>(screen));
    auto& control = static_cast<gremoteProgramControl&>(*screen.controls.back());
    control.readFrom(in);
    control.button = button;
    return control;
}
}

TEST_F(remoteStationMessages, APressedRemoteProgramWaitsForItsEndFailureOrRefusal)
{
    gscreen& suite = *station.findScreen(gstr("Suite"));
    constexpr gwindowHandle buttons[] = {51, 52, 53, 54};
    std::vector<gremoteProgramControl*> controls;
    for (int i = 0; i < 4; ++i)
        controls.push_back(&receiveProgramControl(suite, 100 + i, buttons[i]));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(i, controls[i]->entry.number);
        controls[i]->press();
        EXPECT_TRUE(controls[i]->isBusy()) << "a pressed control takes no click";
    }
    // Only this one sends its request; the others are pressed but never run, so just one message
    // is expected in the answers at the end.
    controls[2]->run();
    const bytes said = [] {
        // An answer finds its control by entry number, 0 to 3 here, and not by program number, 100
        // to 103. The last number matches no control and must pass without ending the link, since
        // receiveAll expects the orderly end after it.
        message m;
        m.code(31).int32(0);                                  // ended
        m.code(32).int32(1).int32(4).text("Cycle").byte(130); // failed
        m.code(33).int32(2);                                  // refused
        m.code(31).int32(77);                                 // no such control
        return m.done();
    }();
    receiveAll(said);
    EXPECT_FALSE(controls[0]->isBusy());
    EXPECT_FALSE(controls[1]->isBusy());
    EXPECT_FALSE(controls[2]->isBusy());
    EXPECT_TRUE(controls[3]->isBusy()) << "its program has not answered";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(2u, poster.invalidated(buttons[i])) << "redrawn pressed, then released";
    auto boxes = toMainWindow();
    ASSERT_EQ(2u, boxes.size()) << "the failure's error box and the refusal's warning";
    EXPECT_EQ("Vous n'avez pas la permission d'exécuter la télécommande demandée sur la station NORD.", boxText(boxes[1]));
    EXPECT_EQ(
        (std::vector<std::string>{"R La télécommande «\u00a0Cycle\u00a0» sur NORD s'est arrêtée sur une erreur à la ligne "
                                  "4\u00a0: " +
                                      cp1252ToUtf8(gstr::loaded(60130).c_str()),
                                  "R La station NORD a refusé d'exécuter la télécommande demandée d'ici\u00a0: personne n'y "
                                  "est entré."}),
        journaled(journal))
        << "each box's words, in the journal";
    // The code 22, then entry number 2, then program number 102, each number in four bytes.
    EXPECT_EQ((bytes{22, 0, 0, 0, 2, 0, 0, 0, 102}), answered()) << "the run: its number, the program's";
}

TEST_F(remoteStationMessages, ARemoteProgramRunWithoutLinkIsReleasedAtOnce)
{
    gremoteProgramControl& control = receiveProgramControl(*station.findScreen(gstr("Suite")), 5, 60);
    // Closed before the press, so that run() finds no link to send on and has to release the
    // control itself.
    door->close();
    control.press();
    control.run();
    EXPECT_FALSE(control.isBusy()) << "no answer would ever come";
    EXPECT_TRUE(answered().empty());
}

TEST_F(remoteStationMessages, ARemoteCommandLinkTakesOnlyTheCommandsMessages)
{
    // Without a name, as on a link made to run a command.
    station.name = gstr();
    {
        SCOPED_TRACE("boxes go on; the program's end ends the link");
        const bytes said = [] {
            message m;
            m.code(13).int32(1).text("Prog").text("Bonjour");
            m.code(31).int32(99);
            return m.done();
        }();
        // No 81 is sent: in this mode 31 ends the link, whatever number it carries.
        EXPECT_EQ(fsocketError::linkEnded, receive(said, gremoteLink::receiveMode::remoteCommand));
        EXPECT_EQ(1u, toMainWindow().size());
    }
    struct row {
        const char* what;
        bytes said;
        fsocketError ends;
    };
    // The last three rows use codes that are taken elsewhere: 83 needs a calling task, which none
    // of these links has begun, and 33 and 55 belong to a station's link.
    const row rows[] = {
        {"the program told to stop", message().code(85).int32(3).done(), fsocketError::linkEnded},
        {"the program's failure, after its box", message().code(32).int32(3).int32(1).text("P").byte(1).done(),
         fsocketError::linkEnded},
        {"a variable without a calling task", message().code(83).int32(1).text("A").done(), fsocketError::badData},
        {"a refusal of a screen's program", message().code(33).int32(1).done(), fsocketError::badData},
        {"a sign-on challenge", message().code(55).int32(1).int32(2).done(), fsocketError::badData},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scriptedLink link;
        EXPECT_EQ(r.ends, link.receive(r.said, gremoteLink::receiveMode::remoteCommand));
    }
    scriptedLink interactive;
    // The reverse case: a station's link refuses the variable message that a command's link with a
    // caller accepts.
    EXPECT_EQ(fsocketError::badData, interactive.receive(message().code(83).int32(1).text("A").done()))
        << "variables are a remote command's";
}

TEST_F(remoteStationMessages, TheCommandReadsAndSetsTheCallersVariablesThenReportsItsEnd)
{
    testProgram program("", "APPEL");
    testTask task(program);
    // The mailbox is opened before the call begins, so that it is ready when the command's end
    // sets its result.
    task.remoteMailbox().open();
    station.call().begin(&task);
    const bytes said = [] {
        message m;
        // message has no writer for a double, so the value goes straight to its stream, which the
        // chain still gives access to. The set comes before the read of the same name, so the 2.5
        // that returns has been through the caller's variables.
        m.code(84).int32(7).text("N").out.writeDouble(2.5);
        m.code(83).int32(8).text("N");
        m.code(83).int32(9).text("Absent$");
        m.code(31).int32(0);
        return m.done();
    }();
    EXPECT_EQ(fsocketError::linkEnded, receive(said, gremoteLink::receiveMode::remoteCommand));
    EXPECT_FALSE(station.call().callerWaits());
    // The result is set by the command's end, not by the variable messages before it.
    EXPECT_EQ(1, task.remoteMailbox().result());
    EXPECT_TRUE(task.remoteMailbox().takeWake()) << "the caller wakes";
    message expected;
    expected.code(84).int32(7).byte(1);                      // set
    expected.code(83).int32(8).byte(1).out.writeDouble(2.5); // read back
    expected.code(83).int32(9).byte(1).text(nullptr);        // a script's text starts null
    EXPECT_EQ(expected.done(), answered());
}

namespace {
// Reads the given bytes, then the end of the link; answers go nowhere.
class scriptedBytes : public gbyteStream {
public:
    // Copies the bytes, so the stream does not depend on the vector it was made from.
    explicit scriptedBytes(const bytes& b) : data(b) {}
    void writeRaw(const void*, int32_t) override {}
    void readRaw(void* buffer, int32_t n) override
    {
        // A negative length is refused first, before the cast could turn it into a huge one. at
        // never passes the end of the data, so the subtraction cannot wrap, and comparing with
        // what is left avoids a sum that might overflow. A read is served whole or not at all.
        if (n < 0 || data.size() - at < static_cast<size_t>(n))
            throw fsocketError::connectionLost;
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at) + n,
                  static_cast<uint8_t*>(buffer));
        at += static_cast<size_t>(n);
    }
    bytes data;
    size_t at = 0;
};
}

TEST_F(remoteStationMessages, AnyBytesEndTheLoopWithALinkErrorOnly)
{
    // Codes of the catalogue most of the time, names of the station often, anything else too.
    const uint8_t codes[] = {6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 17, 24, 25, 26, 27, 28, 31,
                             32, 33, 34, 35, 41, 54, 55, 79, 80, 81, 82, 83, 85, 86, 87, 88};
    const bytes pompe = message().text("Pompe").done();
    // A fixed seed makes each execution use the same bytes, so a failing round can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps by definition, which this generator relies on. Its low bits
        // repeat after short cycles, so the result is taken from higher ones: 15 bits, 0 to 32767.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int run = 0; run < 5000; ++run) {
        bytes b;
        const int32_t messages = 1 + static_cast<int32_t>(next() % 4);
        for (int32_t m = 0; m < messages; ++m) {
            // Seven times in eight the code comes from the list, otherwise it is a byte from the
            // whole range. sizeof is the number of codes, as each takes one byte.
            b.push_back(next() % 8 ? codes[next() % sizeof codes] : static_cast<uint8_t>(next()));
            if (next() % 2)
                b.insert(b.end(), pompe.begin(), pompe.end());
            // Up to 23 bytes of data, two in three of them from 0 to 3. Numbers and lengths made
            // of such bytes are often small enough to be accepted, which takes the loop further
            // than pure noise would.
            const uint32_t extra = next() % 24;
            for (uint32_t i = 0; i < extra; ++i)
                b.push_back(next() % 3 ? static_cast<uint8_t>(next() % 4) : static_cast<uint8_t>(next()));
        }
        scriptedBytes in(b);
        // Version, user interface and mode change with periods of 2, 3 and 5, so each combination
        // comes up once in every 30 rounds.
        in.version = run % 2 ? gbyteStream::ownVersion : 510;
        // A new link for each round, on the same station: what earlier rounds changed in it stays,
        // so later ones meet a station in states that no single message would make.
        stationLinkDoor through(station, in);
        station.allowUserInterface(run % 3 != 0);
        try {
            // Just the link's own error type is caught. Another exception would leave the test and
            // fail it, which is the point of the test.
            station.link().receiveMessages(run % 5 == 0 ? gremoteLink::receiveMode::remoteCommand
                                                        : gremoteLink::receiveMode::station);
        } catch (fsocketError) {
        }
        // Drops the posts of this round with their payloads, so they do not pile up and a box of
        // each kind may stand again in the next round.
        poster.take();
    }
}
