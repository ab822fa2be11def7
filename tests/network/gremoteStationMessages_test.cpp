/*
 * Feeds scripted server bytes to a remote station over a real loopback connection and checks what
 * its message loop does with them. A small station text is read into this process's tables,
 * written out as an image and received by the station, so registers and screens exist before the
 * link is used. A test builds bytes with message, passes them to receive, then looks at the error
 * that ended the loop, the mirrored register fields and the redraw posts held by poster. Because
 * receive shuts the server's end, a link serves for one run.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gsocketStream.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gstationReader.h"
#include "network/gremoteStation.h"
#include "network/gstationImage.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gscreenTable.h"
#include "screens/gscreenWindows.h"
#include "support/recordingJournal.h"
#include "support/recordingPoster.h"
#include "support/tempdir.h"

namespace {

using bytes = std::vector<uint8_t>;

// Two screens: Vue shows Pompe, Suite shows nothing; Vanne is on no screen.
const char stationText[] =
    "BISTATE_REG Pompe\nTITLE \"Pompe de relevage\"\nLEVEL ALARM\nEND\n"
    "BISTATE_REG Vanne\nLEVEL ALARM\nEND\n"
    "SCREEN Vue\nBOUNDS 0,0,200,100\n"
    "BISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER Pompe\n"
    "ON_STATE\nTEXT \"En marche\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\nEND\nEND\n"
    "SCREEN Suite\nBOUNDS 0,0,100,100\nEND\n";

constexpr uint32_t serverAddress = 0x7F000003;
constexpr uint32_t clientAddress = 0x7F000002;
constexpr gwindowHandle vueView = 41;
constexpr gwindowHandle suiteView = 42;

// Message bytes, written as the server writes them.
struct message {
    gmemoryStream out;
    // Keeps the low byte only: 200 goes out as 0xC8, which a signed byte reads as -56.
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
    message& text(const char* s)
    {
        (s ? gstr(s) : gstr()).writeTo(out);
        return *this;
    }
    bytes done()
    {
        out.flush();
        return bytes(out.bytes(), out.bytes() + out.size());
    }
};

// The station as received from the computer at 127.0.0.3, its link connected from 127.0.0.2
// to a scripted server there, its screens shown in two recorded views.
class scriptedLink {
public:
    scriptedLink()
    {
        EXPECT_EQ(stationResult::opened, readStationFile(gstr(env.dir().write("Nord.stn", stationText).c_str())));
        gmemoryStream image;
        transmitStationData(image, 0);
        image.flush();
        gmemoryStream in;
        in.setBytes(image.bytes(), image.size());
        station.name = gstr("NORD");
        // The first byte is taken off the stream before the call and handed over as its own
        // argument.
        station.receiveStationData(in, 0, in.readByte());
        emptyStationTables();
        connect();
        showIn("Vue", vueView);
        showIn("Suite", suiteView);
    }
    ~scriptedLink()
    {
        station.linkStream = nullptr;
        station.dropLinkedObjects();
        imageLibrary.empty();
    }
    void connect()
    {

        _fsocket::setLocalAddress(htonl(serverAddress));
        // Port 0 lets the system choose a free port; localAddress then reads it back in network
        // order, hence the ntohs at the connect.
        listener.bind(0, false);
        listener.listen();
        _fsocket::setLocalAddress(htonl(clientAddress));
        uint32_t a = 0;
        uint16_t port = 0;
        listener.localAddress(a, port);
        station.link.socket.bind(0, true);
        // Connecting before accepting works on one thread because the listening socket's queue
        // completes the connection.
        EXPECT_EQ(1, station.link.socket.connect(a, ntohs(port)));
        // The local address is shared by the whole class, so it is put back to 0 for sockets bound
        // later.
        _fsocket::setLocalAddress(0);
        server = acceptStream(listener);
        // The fixture starts no link threads, so the state of an established link is set by hand,
        // with computer 0 as the connected one.
        station.setComputerCount(1);
        station.addresses[0] = htonl(serverAddress);
        station.connectedIndex = 0;
        station.noteLinkEstablished();
        station.connected = true;
        station.linkStream = &station.link;
        station.allowsUserInterface = true;
    }
    void showIn(const char* screenName, gwindowHandle view)
    {
        gscreen* screen = station.screens.findElement(gstr(screenName));
        if (!screen) {
            ADD_FAILURE() << screenName;
            return;
        }
        screen->window.handle = view;
        poster.addWindow(view);
    }
    gregister& reg(const char* registerName)
    {
        gregister* r = station.registers.findElement(gstr(registerName));
        EXPECT_NE(nullptr, r);
        return *r;
    }
    // The server says everything and closes its end; the loop reads until the end of the link.
    // The error that ended the loop.
    fsocketError receive(const bytes& said, int32_t commandMode = 0, int32_t version = gbyteStream::ownVersion)
    {
        station.link.version = version;
        if (!said.empty()) {
            server->writeBytes(said.data(), static_cast<int32_t>(said.size()));
            server->flush();
        }
        // Without this the loop would wait for more bytes; what was written before it is still
        // delivered first.
        server->socket.shutdown();
        try {
            station.receiveMessages(commandMode);
        } catch (fsocketError e) {
            return e;
        }
        // The loop is expected to leave by throwing, so a plain return is a failure and the value
        // below only satisfies the return type.
        ADD_FAILURE() << "the loop returned";
        return fsocketError::socketFailure;
    }
    // Everything the loop wrote back to the server.
    bytes answered()
    {
        station.link.socket.shutdown();
        bytes all;
        uint8_t c;
        try {
            for (;;) {
                server->readRaw(&c, 1);
                all.push_back(c);
            }
        } catch (fsocketError) {
        }
        return all;
    }
    // Keeps one entry per redraw post, in order and with repeats, so comparing the list also
    // catches a screen posted twice.
    std::vector<gwindowHandle> redrawn()
    {
        std::vector<gwindowHandle> views;
        for (auto& p : poster.take())
            if (p.message.message == msgRedrawAreas)
                views.push_back(p.window);
        return views;
    }

    // Members are destroyed in reverse order: the station goes before the journal, the poster and
    // the environment it ran in.
    isolatedEnvironment env;
    recordingPoster poster;
    recordingJournal journal;
    gremoteStation station;
    _fsocket listener;
    std::unique_ptr<_fsocketStream> server;
};

// scriptedLink is a base of its own so that a test can also build further links beside the
// fixture's.
class remoteStationMessages : public ::testing::Test, public scriptedLink {};

}

TEST_F(remoteStationMessages, ARegisterMessageUpdatesTheMirrorAndPostsOnlyTheChangedScreen)
{
    gregister& pompe = reg("Pompe");
    gregister& vanne = reg("Vanne");
    const bytes said = [] {
        message m;
        m.code(gregister::errorCode).text("Pompe").byte(1);
        m.code(gregister::operatorMaskCode).text("Vanne").byte(1);
        return m.done();
    }();
    // No 81 was sent, so the closed connection is what ends the loop after both messages.
    EXPECT_EQ(fsocketError::connectionLost, receive(said));
    EXPECT_EQ(1, pompe.error);
    EXPECT_EQ(1, vanne.operatorMasked);
    EXPECT_EQ((std::vector<gwindowHandle>{vueView}), redrawn())
        << "Pompe's indicator is on Vue alone; Vanne's change redraws nothing";
}

TEST_F(remoteStationMessages, CodesThatAreNoMessageEndTheLinkAsBadData)
{
    struct row {
        const char* what;
        int32_t code;
        int32_t commandMode;
    };
    const row rows[] = {
        {"keep-alive code 5, below the catalogue", 5, 0},
        {"code 19, inside it but no message", 19, 0},
        {"code 89, above it", 89, 0},
        {"a byte above 127 reads negative", 200, 0},
        {"a journal entry on a remote-command link", 12, 1},
        {"a register message on a remote-command link", gregister::errorCode, 1},
        {"50 until run-time dialogs are read", 50, 0},
        {"51 with a handle the station never gave", 51, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row needs its own link, as receive shuts the server's end.
        scriptedLink fresh;
        bytes said = message().code(r.code).int32(0).int32(7).done();
        EXPECT_EQ(fsocketError::badData, fresh.receive(said, r.commandMode));
    }
}

TEST_F(remoteStationMessages, TheServersEndIsAnOrderlyEnd)
{
    // Code 19 gives badData when it is read, so linkEnded shows that the loop stopped at 81.
    EXPECT_EQ(fsocketError::linkEnded, receive(message().code(81).code(19).done()))
        << "nothing after 81 is read";
    scriptedLink closed;
    EXPECT_EQ(fsocketError::connectionLost, closed.receive(bytes{}));
}

TEST_F(remoteStationMessages, AnUnknownRegisterNameIsBadData)
{
    // The message has the form accepted for Pompe; only the name, absent from stationText, makes
    // it fail.
    EXPECT_EQ(fsocketError::badData, receive(message().code(gregister::errorCode).text("Inconnu").byte(1).done()));
}
