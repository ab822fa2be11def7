// Two consoles on one machine: B opens the example station and serves it on 127.0.0.3, A follows
// it from 127.0.0.2 as the remote station "B". Each is a process of its own, or A is this test's
// process with its windows, so that what its operator sees can be looked at.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "base/gbyteStream.h"
#include "base/gregistryKey.h"
#include "base/gstr.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/qt/pixelCount.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/qt/viewerConsole.h"
#include "support/tempdir.h"
#include "support/testConsole.h"
#include "support/waitUntil.h"
#include "ui/windows/communicationPane.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/screenView.h"

namespace {

const char connected[] = "B : Branch\xC3\xA9"
                         "e \xC3\xA0 l'ordinateur B";
const char pumpAlarm[] = "B : Alarme D\xC3\xA9"
                         "faut pompe";
// The server said it stops (81): the link ends as asked, and the first entry is tried again.
const char endedByServer[] = "B : L'ordinateur B a ferm\xC3\xA9"
                             " la station ou cess\xC3\xA9"
                             " de la servir";

std::string lastModified(const std::string& path)
{
    return std::to_string(std::filesystem::last_write_time(path).time_since_epoch().count());
}

class linkedConsoles : public ::testing::Test {
protected:
    // B's and A's listen addresses: each test has its own, as ctest runs them side by side.
    explicit linkedConsoles(const char* addressB = "127.0.0.3", const char* addressA = "127.0.0.2")
        : b(env.dir(), "b", addressB), a(env.dir(), "a", addressA)
    {
        pump.respond("S?\r", "S=04\r");
        pump.respond("N?\r", "N=95.0\r");
        pump.respond("T?\r", "T=En service\r");
        pump.respond("M?\r", "M=1\r");
        // What the remote station dialog stores for B: one computer, the station from the cache.
        const uint32_t serverB = inet_addr(addressB);
        a.settings([&] {
            gregistryKey key(gstr("Remote Stations\\B"), registryHive::user);
            key.createKey();
            char entry[32];
            std::snprintf(entry, sizeof entry, "%08X: B", serverB);
            key.writeInt(gstr("n"), 1);
            key.writeString(gstr("0"), gstr(entry));
            key.writeInt(gstr("UseCachedStation"), 1);
        });
    }
    void SetUp() override { station = env.dir().write("pompe.stn", exampleStation(pump.devicePath()) + extraProgram()); }
    virtual std::string extraProgram() { return std::string(); }

    // B with its station open, and A once it has followed it.
    void startBoth(std::unique_ptr<testConsole>& consoleB, std::unique_ptr<testConsole>& consoleA)
    {
        consoleB = std::make_unique<testConsole>(env.dir(), b, std::vector<std::string>{station});
        ASSERT_TRUE(consoleB->started());
        ASSERT_TRUE(b.journalSays(std::string(stationOpened) + station + " ouvert")) << b.journalText() << consoleB->errorText();
        ASSERT_TRUE(b.journalSays("Alarme D\xC3\xA9"
                                  "faut pompe"))
            << b.journalText();
        consoleA = std::make_unique<testConsole>(env.dir(), a, std::vector<std::string>{});
        ASSERT_TRUE(consoleA->started());
        ASSERT_TRUE(a.journalSays(connected)) << a.journalText() << consoleA->errorText();
    }

    isolatedEnvironment env;
    deviceSimulator pump;
    consoleHome b;
    consoleHome a;
    std::string station;
};

TEST_F(linkedConsoles, AFollowsBsStationJournalsItsAlarmsUnderItsNameAndLoadsItFromTheCacheAfterARestart)
{
    std::unique_ptr<testConsole> consoleB, consoleA;
    startBoth(consoleB, consoleA);
    EXPECT_TRUE(a.journalSays(pumpAlarm)) << a.journalText();
    const std::string cache = a.cacheFolder() + "/" + b.listenAddress + ".morvik-cacheFile";
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(cache); })) << a.journalText();

    // Restarted, A finds the same station in its cache and leaves the file as it was.
    EXPECT_EQ(0, consoleA->stop()) << consoleA->errorText();
    const std::string written = tempDir::read(cache);
    const std::string stamp = lastModified(cache);
    consoleA = std::make_unique<testConsole>(env.dir(), a, std::vector<std::string>{});
    ASSERT_TRUE(a.journalSays(connected, 2)) << a.journalText() << consoleA->errorText();
    EXPECT_TRUE(a.journalSays(pumpAlarm, 2)) << a.journalText();
    EXPECT_EQ(written, tempDir::read(cache));
    EXPECT_EQ(stamp, lastModified(cache));

    EXPECT_EQ(0, consoleA->stop()) << consoleA->errorText();
    EXPECT_EQ(0, consoleB->stop()) << consoleB->errorText();
}

// This process is A, with its windows: what its operator sees of B's station.
class linkedConsolesSeen : public linkedConsoles {
protected:
    explicit linkedConsolesSeen(const char* addressB = "127.0.102.3", const char* addressA = "127.0.102.2")
        : linkedConsoles(addressB, addressA)
    {}

    // B with its station open, and A in this process.
    std::unique_ptr<viewerConsole> startBoth(std::unique_ptr<testConsole>& consoleB)
    {
        consoleB = std::make_unique<testConsole>(env.dir(), b, std::vector<std::string>{station});
        EXPECT_TRUE(b.journalSays(std::string(stationOpened) + station + " ouvert")) << b.journalText();
        return std::make_unique<viewerConsole>(a);
    }

    // A's windows answer its link thread meanwhile (a lost link closes them first).
    static bool until(const std::function<bool()>& done)
    {
        for (int i = 0; i < 3000; ++i) {
            if (done())
                return true;
            processEventsFor(10);
        }
        return false;
    }
    bool journalSays(consoleHome& home, const char* line)
    {
        return until([&] { return consoleHome::count(home.journalText(), line) > 0; });
    }
    // Whether A's status bar shows «DÉFAUT COMM.».
    static bool communicationsPaneShown()
    {
        gstatusBar& status = CMainFrame::getMainFrame()->statusBar();
        status.updatePanes();
        return status.paneShowsText(status.commandToIndex(idIndicatorCommunications));
    }
    // The pump's picture in its unknown state, grey: its pixels on the screen.
    static int pictureGrey(CScreenDoc& doc)
    {
        constexpr gcolour unknownGrey = rgbColour(153, 153, 153);
        return countColour(renderWindow(*doc.view()), {20, 20, 60, 60}, unknownGrey);
    }
    // The fewest pixels of the error text's purple in the three value boxes (the level, the
    // mode and the message): what each reads once the values are not current.
    static int valuesPurple(CScreenDoc& doc)
    {
        const QImage shown = renderWindow(*doc.view());
        int fewest = 1 << 30;
        for (const QRect& box : {QRect(150, 90, 100, 20), QRect(150, 120, 130, 20), QRect(150, 150, 230, 20)})
            fewest = std::min(fewest, countPixels(shown, box, [](const QColor& c) {
                                  return c.red() > c.green() + 60 && c.blue() > c.green() + 60;
                              }));
        return fewest;
    }
};

TEST_F(linkedConsolesSeen, TheViewersScreenShowsThePumpsPictureFromTheStationsOwnImages)
{
    constexpr gcolour pumpGreen = rgbColour(0, 204, 0);
    // The pump runs: its picture is the station file's green pump (the library's default
    // picture, a red crossed box, has no green at all).
    pump.respond("S?\r", "S=00\r");
    std::unique_ptr<testConsole> consoleB;
    std::unique_ptr<viewerConsole> viewer = startBoth(consoleB);
    ASSERT_TRUE(viewer->started()) << a.journalText();
    CScreenDoc* doc = viewer->waitForScreen("B", "POMPE");
    ASSERT_NE(nullptr, doc) << a.journalText() << consoleB->errorText();
    // The picture's hot spot is at 20, 20 of the screen, and the picture is 40 by 40.
    int green = 0;
    for (int i = 0; i < 500 && green < 600; ++i) {
        processEventsFor(10);
        green = countColour(renderWindow(*doc->view()), {20, 20, 60, 60}, pumpGreen);
    }
    EXPECT_GE(green, 600) << "the pump's own picture, not the default one";
    savePicture(*doc->view(), "morvik-linked-pump.png");
    viewer.reset();
    EXPECT_EQ(0, consoleB->stop()) << consoleB->errorText();
}

// The pump stops answering, answers again, then B's console is killed: what A's operator sees.
class linkedConsolesInTrouble : public linkedConsolesSeen {
protected:
    linkedConsolesInTrouble() : linkedConsolesSeen("127.0.102.5", "127.0.102.4") {}
};

TEST_F(linkedConsolesInTrouble, AViewerSeesValuesThatAreNotCurrentAndALostLink)
{
    const char failure[] = "B : D\xC3\xA9"
                           "faut de communications avec Pompe sur Ligne de la pompe";
    const char recovery[] = "B : R\xC3\xA9"
                            "tablissement des communications avec Pompe sur Ligne de la pompe";
    const char lost[] = "B : Le branchement \xC3\xA0 l'ordinateur B a \xC3\xA9t\xC3\xA9 rompu";
    const char* const requests[] = {"S?\r", "N?\r", "T?\r", "M?\r"};
    const char* const replies[] = {"S=00\r", "N=50.0\r", "T=En service\r", "M=1\r"};
    for (int i = 0; i < 4; ++i)
        pump.respond(requests[i], replies[i]);
    std::unique_ptr<testConsole> consoleB;
    std::unique_ptr<viewerConsole> viewer = startBoth(consoleB);
    ASSERT_TRUE(viewer->started()) << a.journalText();
    CScreenDoc* doc = viewer->waitForScreen("B", "POMPE");
    ASSERT_NE(nullptr, doc) << a.journalText() << consoleB->errorText();
    auto journalSays = [&](const char* line) { return linkedConsolesSeen::journalSays(a, line); };
    auto paneShown = [] { return communicationsPaneShown(); };
    auto pictureGrey = [&] { return linkedConsolesSeen::pictureGrey(*doc); };
    auto valuesPurple = [&] { return linkedConsolesSeen::valuesPurple(*doc); };
    ASSERT_TRUE(until([&] { return !paneShown() && pictureGrey() == 0; })) << a.journalText();

    for (const char* request : requests)
        pump.respond(request, "");
    EXPECT_TRUE(journalSays(failure)) << "told as B's operator is\n" << a.journalText() << b.journalText();
    EXPECT_TRUE(until([&] { return pictureGrey() > 400 && valuesPurple() > 20; })) << "not current: never shown as current";
    EXPECT_TRUE(until(paneShown));
    savePicture(*doc->view(), "morvik-linked-pump-silent.png");

    for (int i = 0; i < 4; ++i)
        pump.respond(requests[i], replies[i]);
    EXPECT_TRUE(journalSays(recovery)) << a.journalText();
    EXPECT_TRUE(until([&] { return pictureGrey() == 0 && valuesPurple() == 0; }));
    EXPECT_TRUE(until([&] { return !paneShown(); }));
    // B's console killed: the link is lost, its screen closes, and the pane says so until B is back.
    consoleB->signal(SIGKILL);
    EXPECT_TRUE(journalSays(lost)) << a.journalText();
    EXPECT_TRUE(until(paneShown));
    viewer.reset();
}

// B's pump is disabled by a program of B's station as the pump asks to be stopped (bit 3 of
// its state): what both consoles say and what A's operator sees.
class linkedConsolesWithADisabledPump : public linkedConsolesSeen {
protected:
    linkedConsolesWithADisabledPump() : linkedConsolesSeen("127.0.102.7", "127.0.102.6") {}
    std::string extraProgram() override
    {
        return "\nBISTATE_REG ARRET_DEMANDE\n"
               "    LEVEL STATUS\n"
               "    ON_CONTROL HORS_SERVICE\n"
               "    SOURCE BIT MASK\n"
               "        RESPONSE LIGNE, POMPE, ETAT\n"
               "        TYPE HEX\n"
               "        MASK 8\n"
               "    END\n"
               "END\n"
               "PROGRAM HORS_SERVICE\n"
               "    CODE \"10 DISABLEDRV \\\"LIGNE\\\", \\\"POMPE\\\"\"\n"
               "END\n";
    }
};

TEST_F(linkedConsolesWithADisabledPump, ItsValuesReadAsUnknownOnBothConsolesAndBothJournalsSaySo)
{
    const char disabled[] = "Contr\xC3\xB4le de Pompe sur Ligne de la pompe d\xC3\xA9sactiv\xC3\xA9";
    const std::string disabledOnA = std::string("B : ") + disabled;
    const char* const requests[] = {"S?\r", "N?\r", "T?\r", "M?\r"};
    const char* const replies[] = {"S=00\r", "N=50.0\r", "T=En service\r", "M=1\r"};
    for (int i = 0; i < 4; ++i)
        pump.respond(requests[i], replies[i]);
    std::unique_ptr<testConsole> consoleB;
    std::unique_ptr<viewerConsole> viewer = startBoth(consoleB);
    ASSERT_TRUE(viewer->started()) << a.journalText();
    CScreenDoc* doc = viewer->waitForScreen("B", "POMPE");
    ASSERT_NE(nullptr, doc) << a.journalText() << consoleB->errorText();
    ASSERT_TRUE(until([&] { return !communicationsPaneShown() && pictureGrey(*doc) == 0 && valuesPurple(*doc) == 0; }))
        << a.journalText();

    pump.respond("S?\r", "S=08\r");
    EXPECT_TRUE(journalSays(b, disabled)) << b.journalText() << consoleB->errorText();
    EXPECT_TRUE(journalSays(a, disabledOnA.c_str())) << a.journalText();
    // Unknown, never blank: the pump's grey picture, «Inconnu» in each value's box, and the
    // communications pane, since the values are not current.
    EXPECT_TRUE(until([&] { return pictureGrey(*doc) > 400 && valuesPurple(*doc) > 20; })) << a.journalText();
    EXPECT_TRUE(until(communicationsPaneShown));
    savePicture(*doc->view(), "morvik-linked-pump-disabled.png");
    EXPECT_EQ(1u, consoleHome::count(b.journalText(), disabled)) << b.journalText();
    EXPECT_EQ(1u, consoleHome::count(a.journalText(), disabledOnA)) << a.journalText();
    EXPECT_EQ(0u, consoleHome::count(b.journalText(), "D\xC3\xA9"
                                                      "faut de communications"))
        << b.journalText();
    viewer.reset();
    EXPECT_EQ(0, consoleB->stop()) << consoleB->errorText();
}

// B's server stops once A has had time to follow it, and starts again.
class linkedConsolesWithStopnet : public linkedConsoles {
protected:
    linkedConsolesWithStopnet() : linkedConsoles("127.0.0.5", "127.0.0.4") {}
    std::string extraProgram() override
    {
        return "\nPROGRAM RESEAU\n"
               "    EXEC_AT_STARTUP YES\n"
               "    CODE \"5 LOG \\\"depart\\\"\"\n"
               "    CODE \"10 DELAY 5\"\n"
               "    CODE \"20 STOPNET\"\n"
               "    CODE \"25 LOG \\\"arret\\\"\"\n"
               "    CODE \"30 DELAY 0.5\"\n"
               "    CODE \"40 STARTNET\"\n"
               "END\n";
    }
};

TEST_F(linkedConsolesWithStopnet, StopnetEndsTheLinkAsAskedAndAReconnectsThenBsEndEndsItAgain)
{
    // A first: it tries B until B's server listens.
    testConsole consoleA(env.dir(), a, {});
    ASSERT_TRUE(consoleA.started());
    testConsole consoleB(env.dir(), b, {station});
    ASSERT_TRUE(consoleB.started());
    ASSERT_TRUE(a.journalSays(connected)) << a.journalText() << consoleB.errorText();
    ASSERT_TRUE(a.journalSays(endedByServer)) << a.journalText() << b.journalText();
    ASSERT_TRUE(a.journalSays(connected, 2)) << a.journalText() << b.journalText();

    // B ends: its station closes, its server tells A, which waits for B again.
    EXPECT_EQ(0, consoleB.stop()) << consoleB.errorText();
    EXPECT_TRUE(a.journalSays(endedByServer, 2)) << a.journalText();
    EXPECT_EQ(0, consoleA.stop()) << consoleA.errorText();
}

// A viewer that speaks the protocol, asks for sign-on challenges without end and never reads
// what it is sent: B's answers pile up in its socket.
class deafViewer {
public:
    deafViewer(const char* from, const std::string& server)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A small window: what the console sends it piles up at the console's side at once.
        const int window = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = inet_addr(from);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(8700);
        remote.sin_addr.s_addr = inet_addr(server.c_str());
        connected = ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                    ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~deafViewer()
    {
        stop = true;
        if (flooding.joinable())
            flooding.join();
        ::close(fd);
    }
    // The opening (kind 2, version 601, the station from its cache, every journal entry), then
    // challenges until the connection is cut, the bound passes, or that many rounds of them went.
    void flood(int boundMs, int rounds = 1 << 30)
    {
        gmemoryStream opening;
        opening.writeByte(2);
        opening.writeInt32(601);
        opening.writeByte(0);
        opening.writeByte(0);
        opening.flush();
        gmemoryStream asks;
        for (int i = 0; i < 4096; ++i) {
            asks.writeByte(55);
            gstr("intrus").writeTo(asks);
        }
        asks.flush();
        flooding = std::thread([this, boundMs, rounds, head = bytesOf(opening), body = bytesOf(asks)] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
            sendAll(head, end);
            for (int round = 0; round < rounds && !stop && !cut && std::chrono::steady_clock::now() < end; ++round)
                sendAll(body, end);
        });
    }
    bool wasCut() const { return cut.load(); }
    bool connected = false;

private:
    static std::string bytesOf(const gmemoryStream& s) { return std::string(reinterpret_cast<const char*>(s.bytes()), s.size()); }
    void sendAll(const std::string& bytes, std::chrono::steady_clock::time_point end)
    {
        size_t at = 0;
        while (at < bytes.size() && !stop && std::chrono::steady_clock::now() < end) {
            const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                at += static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            } else {
                cut = true;
                return;
            }
        }
    }
    int fd = -1;
    std::thread flooding;
    std::atomic<bool> stop{false};
    std::atomic<bool> cut{false};
};

class linkedConsolesWithADeafViewer : public linkedConsoles {
protected:
    linkedConsolesWithADeafViewer() : linkedConsoles("127.0.0.9", "127.0.0.10") {}

    // True once the pump heard that many more polls (the bound only keeps a console that
    // stopped polling from hanging the test).
    bool pollsGoOn(size_t count)
    {
        pump.clearReceived();
        return waitUntil(
            [&] {
                size_t polls = 0;
                for (const auto& arrival : pump.arrivals())
                    polls += consoleHome::count(arrival.bytes, "?\r");
                return polls >= count;
            },
            30000);
    }
};

TEST_F(linkedConsolesWithADeafViewer, BKeepsPollingJournalingAndServingAWhileAViewerNeverReadsAndCutsIt)
{
    std::unique_ptr<testConsole> consoleB, consoleA;
    startBoth(consoleB, consoleA);
    ASSERT_TRUE(b.journalSays("Mode : Manuel")) << b.journalText();
    ASSERT_TRUE(pollsGoOn(5));

    deafViewer deaf("127.0.0.13", b.listenAddress);
    ASSERT_TRUE(deaf.connected);
    deaf.flood(60000);
    // Long enough for B's answers to fill every buffer between the two: no thread of B that
    // polls waits on the viewer, so the polls go on (how many a second depends on the machine).
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(pollsGoOn(10)) << "with the deaf viewer";

    // The pump changes mode: B journals it and A, the other follower, hears of it.
    pump.respond("M?\r", "M=2\r");
    EXPECT_TRUE(b.journalSays("Mode : Automatique", 1, 10000)) << b.journalText();
    EXPECT_TRUE(a.journalSays("Mode : Automatique", 1, 10000)) << a.journalText();

    // The deaf viewer is cut, and journaled once.
    EXPECT_TRUE(b.journalSays("127.0.0.13 coup\xC3\xA9", 1, 45000)) << b.journalText();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(1u, consoleHome::count(b.journalText(), "127.0.0.13 coup\xC3\xA9"));

    EXPECT_EQ(0, consoleA->stop()) << consoleA->errorText();
    EXPECT_EQ(0, consoleB->stop()) << consoleB->errorText();
}

// Many viewers that finished their opening and never read: the console still ends in order, its
// journal closed whole; its end closes their sends under way, whose deadline it does not wait
// for (gsocketOutbox's tests show a close ending a send at once).
TEST_F(linkedConsolesWithADeafViewer, BEndsInOrderWhateverItsPeersDo)
{
    std::unique_ptr<testConsole> consoleB, consoleA;
    startBoth(consoleB, consoleA);
    EXPECT_EQ(0, consoleB->stop()) << consoleB->errorText();
    consoleB = std::make_unique<testConsole>(env.dir(), b, std::vector<std::string>{station});
    ASSERT_TRUE(consoleB->started());
    ASSERT_TRUE(a.journalSays(connected, 2)) << a.journalText() << consoleB->errorText();
    std::vector<std::unique_ptr<deafViewer>> deaf;
    for (int i = 0; i < 8; ++i) {
        const std::string from = "127.0.1." + std::to_string(10 + i);
        deaf.push_back(std::make_unique<deafViewer>(from.c_str(), b.listenAddress));
        ASSERT_TRUE(deaf.back()->connected);
        // A round of challenges, then silence: its answers fill its window and stay unread.
        deaf.back()->flood(15000, 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(0, consoleB->stop()) << consoleB->errorText();
    const std::string journal = b.journalText();
    EXPECT_EQ(journal.size() - 1, journal.rfind('\n')) << "closed whole";
    EXPECT_EQ(0, consoleA->stop()) << consoleA->errorText();
}

}
