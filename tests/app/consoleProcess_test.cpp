// The program itself, in processes of its own: what a second start and a termination signal do
// can only be seen across processes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "base/gregistryKey.h"
#include "network/gconsoleProbe.h"
#include "platform/registry.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/tempdir.h"
#include "support/testConsole.h"
#include "support/waitUntil.h"

extern char** environ;

namespace {
const char stationOpened[] = "Fichier de station ";
const char stationClosed[] = "Op\xC3\xA9rations termin\xC3\xA9" "es, station ferm\xC3\xA9" "e";

using console = testConsole;

class consoleProcess : public ::testing::Test {
protected:
    consoleProcess()
    {
        registryClose();
        gregistryKey(gstr("Settings")).writeString(gstr("LogFile"), gstr(journalPath.c_str()));
        // The probe responder binds port 8700 of this address: never every address, nor one
        // that the probe tests bind beside it.
        gregistryKey(gstr("Settings")).writeString(gstr("ListenAddress"), gstr(listenAddress));
        registryClose();
    }
    ~consoleProcess() override { registryClose(); }

    std::string journalText() const { return tempDir::read(journalPath); }
    bool journalSays(const std::string& text, size_t times = 1) const
    {
        return waitUntil([&] {
            std::string all = journalText();
            size_t found = 0;
            for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
                ++found;
            return found >= times;
        }, 30000);
    }

    isolatedEnvironment env;
    std::string journalPath = env.dir().file("journal.log");
    const char* listenAddress = "127.0.0.31";
};
}

TEST_F(consoleProcess, ASecondStartHandsItsStationOverAndASignalEndsTheFirstInOrder)
{
    std::string sud = env.dir().write("Sud.stn", "BISTATE_REG Pompe\nEND\n");
    console first(env.dir(), {}, {});
    ASSERT_TRUE(first.started());
    // The journal opens at the end of the start-up, just before the command socket is served.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(journalPath); }, 30000)) << first.errorText();

    console second(env.dir(), {sud}, {});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(1, second.waitForExit());
    // The terminal is told in French, as the operator is everywhere.
    EXPECT_NE(std::string::npos, second.errorText().find("morvik: une console fonctionne déjà\u00a0; elle a été priée "
                                                         "d'ouvrir " + sud))
        << second.errorText();
    ASSERT_TRUE(journalSays(std::string(stationOpened) + sud)) << journalText();

    first.signal(SIGTERM);
    EXPECT_EQ(0, first.waitForExit()) << first.errorText();
    std::string journal = journalText();
    EXPECT_NE(std::string::npos, journal.find(stationClosed)) << journal;
    EXPECT_EQ(journal.size() - 1, journal.rfind('\n')); // the journal was closed whole
}

TEST_F(consoleProcess, OnTheExampleStationItPollsThePumpAndClosesTheStationBeforeTheJournal)
{
    deviceSimulator pump;
    pump.respond("S?\r", "ST=04\r");
    pump.respond("N?\r", "N=95.0\r");
    pump.respond("T?\r", "T=En service\r");
    pump.respond("M?\r", "M=1\r");
    std::string station = env.dir().write("pompe.stn", exampleStation(pump.devicePath()));
    console first(env.dir(), {station}, {});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(journalSays(std::string(stationOpened) + station + " ouvert")) << journalText() << first.errorText();
    ASSERT_TRUE(journalSays("Alarme D\xC3\xA9" "faut pompe")) << journalText();
    ASSERT_TRUE(journalSays("Niveau cuve : 95,0 %")) << journalText();
    ASSERT_TRUE(journalSays("Alarme Niveau cuve")) << journalText();
    ASSERT_TRUE(journalSays("Message pompe : En service")) << journalText();
    pump.respond("T?\r", "T=Maintenance requise\r");
    ASSERT_TRUE(journalSays("Alarme Message pompe")) << journalText();
    ASSERT_TRUE(journalSays("Message pompe : Maintenance requise")) << journalText();
    ASSERT_TRUE(journalSays("Mode : Manuel")) << journalText();

    first.signal(SIGTERM);
    EXPECT_EQ(0, first.waitForExit()) << first.errorText();
    std::string journal = journalText();
    const std::string lastLine = std::string(stationClosed) + "\n";
    ASSERT_GE(journal.size(), lastLine.size());
    EXPECT_EQ(lastLine, journal.substr(journal.size() - lastLine.size())) << journal;
}

TEST_F(consoleProcess, ASignalDuringTheStartUpEndsItWithoutAFault)
{
    // The station named on the command line is missing: its box holds the start-up, after the
    // journal opened, until the signal's quit answers it.
    console first(env.dir(), {env.dir().file("absente.stn")}, {});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(journalPath); }, 30000)) << first.errorText();

    first.signal(SIGTERM);
    EXPECT_EQ(0, first.waitForExit()) << first.errorText();
    std::string journal = journalText();
    EXPECT_EQ(journal.size() - 1, journal.rfind('\n')) << journal; // closed whole
}

TEST_F(consoleProcess, WithoutADisplayItSaysHowToSeeTheWindow)
{
    console alone(env.dir(), {}, {}, false);
    ASSERT_TRUE(alone.started());
    EXPECT_EQ(1, alone.waitForExit());
    EXPECT_NE(std::string::npos, alone.errorText().find("QT_QPA_PLATFORM=vnc")) << alone.errorText();
    EXPECT_EQ(0u, alone.errorText().find("morvik: aucun écran où ouvrir la fenêtre de la console.")) << alone.errorText();
}

TEST_F(consoleProcess, TheConsoleAnswersTheProbeOnItsOwnListenAddress)
{
    registryClose();
    gregistryKey(gstr("Settings")).writeString(gstr("ListenAddress"), gstr("127.0.0.8"));
    registryClose();
    console running(env.dir(), {}, {});
    ASSERT_TRUE(running.started());
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(journalPath); }, 30000)) << running.errorText();

    const uint32_t own = htonl(0x7F000008);
    _fudpSocket client(0, htonl(0x7F000001));
    std::atomic<bool> answered{false};
    uint32_t from = 0;
    uint16_t port = 0;
    std::thread reader([&] {
        answered = receiveProbe(client, from, port) == 1;
    });
    // The responder binds once the start-up reached it: probe until it answers.
    bool heard = waitUntil([&] {
        client.sendTo(probeText, probeLength, own, probePort);
        return waitUntil([&] { return answered.load(); }, 50);
    }, 30000);
    client.close();
    reader.join();
    EXPECT_TRUE(heard) << running.errorText();
    EXPECT_EQ(own, from);
    EXPECT_EQ(probePort, port);
    running.signal(SIGTERM);
    EXPECT_EQ(0, running.waitForExit());
}

TEST_F(consoleProcess, TheImageLibraryPathComesBackAfterARestart)
{
    const std::string library = env.dir().write("pompe.morvik-images", std::string());
    registryClose();
    gregistryKey(gstr("Settings")).writeString(gstr("ImageLib"), gstr(library.c_str()));
    registryClose();
    // Read at start-up, held while the console runs, written back when its window closes: a
    // path that was not read would be deleted then.
    const std::string sud = env.dir().write("Sud.stn", "BISTATE_REG Pompe\nEND\n");
    for (int run = 0; run < 2; ++run) {
        console c(env.dir(), {sud}, {});
        ASSERT_TRUE(c.started());
        // The station opens after the setting was read.
        ASSERT_TRUE(journalSays(std::string(stationOpened) + sud)) << c.errorText();
        c.signal(SIGTERM);
        ASSERT_EQ(0, c.waitForExit()) << c.errorText();
        registryClose();
        EXPECT_STREQ(library.c_str(), gregistryKey(gstr("Settings")).readString(gstr("ImageLib"), gstr()).c_str())
            << "after run " << run;
        registryClose();
        std::filesystem::remove(journalPath);
    }
}
