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
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "base/gregistryKey.h"
#include "network/gconsoleProbe.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "platform/registry.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/tempdir.h"
#include "support/testConsole.h"
#include "support/waitUntil.h"

extern char** environ;

namespace {
const char stationClosed[] = "Op\xC3\xA9rations termin\xC3\xA9"
                             "es, station ferm\xC3\xA9"
                             "e";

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
        consoleHome::allowSlowEnds();
        registryClose();
    }
    ~consoleProcess() override { registryClose(); }

    std::string journalText() const { return tempDir::read(journalPath); }
    bool journalSays(const std::string& text, size_t times = 1) const
    {
        return waitUntil(
            [&] {
                std::string all = journalText();
                size_t found = 0;
                for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
                    ++found;
                return found >= times;
            },
            30000);
    }

    // The example station written for that pump, which answers in fault, in service, in manual
    // mode and with its tank at that level.
    std::string pumpStation(deviceSimulator& pump, const std::string& level) const
    {
        pump.respond("S?\r", "S=04\r");
        pump.respond("N?\r", "N=" + level + "\r");
        pump.respond("T?\r", "T=En service\r");
        pump.respond("M?\r", "M=1\r");
        return env.dir().write("pompe.stn", exampleStation(pump.devicePath()));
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
                                                         "d'ouvrir " +
                                                         sud))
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
    std::string station = pumpStation(pump, "95.0");
    console first(env.dir(), {station}, {});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(journalSays(std::string(stationOpened) + station + " ouvert")) << journalText() << first.errorText();
    ASSERT_TRUE(journalSays("Alarme D\xC3\xA9"
                            "faut pompe"))
        << journalText();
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

// The console's terminal stopped (Ctrl+S) takes no bell: the alarm rings on it at each other
// blink and the terminal drops the rings, while the console polls on; a signal then ends it in
// order, its station and journal closed (no time limit: an end that waits never comes).
TEST_F(consoleProcess, ATerminalThatTakesNoBellHoldsNothing)
{
    registryClose();
    gregistryKey::profileSection(gstr("Settings")).writeInt(gstr("BlinkInterval"), 100);
    registryClose();
    deviceSimulator terminal;
    ASSERT_TRUE(terminal.stopShellTerminal());
    deviceSimulator pump;
    std::string station = pumpStation(pump, "50.0");
    console first(env.dir(), {station}, {}, true, nullptr, terminal.terminalPath().c_str());
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(journalSays("Alarme D\xC3\xA9"
                            "faut pompe"))
        << journalText() << first.errorText();
    // Polls go on after the alarm, with its bell rung at every other blink meanwhile.
    pump.respond("N?\r", "N=20.0\r");
    ASSERT_TRUE(journalSays("Niveau cuve : 20,0 %")) << journalText();

    first.signal(SIGTERM);
    EXPECT_EQ(0, first.waitForExit()) << first.errorText();
    const std::string journal = journalText();
    const std::string lastLine = std::string(stationClosed) + "\n";
    ASSERT_GE(journal.size(), lastLine.size());
    EXPECT_EQ(lastLine, journal.substr(journal.size() - lastLine.size())) << journal;
}

// Two consoles that share a settings folder share its journal file: the second cannot write it,
// and its box holds the start-up. It says why on the standard error stream, where a console
// nobody watches is read; a signal's quit answers the box, and it ends without a fault.
TEST_F(consoleProcess, ASecondConsoleOnTheSameSettingsSaysWhyItWaitsAndASignalEndsIt)
{
    console first(env.dir(), {}, {});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(journalPath); }, 30000)) << first.errorText();

    // Folders of its own but the settings, so that it starts instead of handing over.
    for (const char* folder : {"runtime2", "cache2"})
        std::filesystem::create_directories(env.dir().file(folder));
    ASSERT_EQ(0, chmod(env.dir().file("runtime2").c_str(), 0700));
    console second(env.dir(), {},
                   {"XDG_RUNTIME_DIR=" + env.dir().file("runtime2"), "XDG_CACHE_HOME=" + env.dir().file("cache2")});
    ASSERT_TRUE(second.started());
    const std::string said = "morvik: le journal " + journalPath +
                             " ne s'ouvre pas (une autre console l'écrit déjà\u00a0: deux consoles ne partagent pas un "
                             "journal, donnez à chacune son dossier de réglages (MORVIK_CONFIG_DIR) ou son "
                             "Settings\\LogFile)\u00a0; la console attend la réponse à sa question\n";
    ASSERT_TRUE(waitUntil([&] { return second.errorText().find(said) != std::string::npos; }, 30000)) << second.errorText();

    second.signal(SIGTERM);
    EXPECT_EQ(0, second.waitForExit()) << second.errorText();
    first.signal(SIGTERM);
    EXPECT_EQ(0, first.waitForExit()) << first.errorText();
    std::string journal = journalText();
    EXPECT_EQ(journal.size() - 1, journal.rfind('\n')) << journal; // closed whole
}

// A console nobody may watch: a station file that does not open is said on the standard error
// stream and journaled, with its path and why, and no box holds the console; a request of the
// command socket is answered there, the next one too, and journaled.
TEST_F(consoleProcess, UnattendedRequestsAreAnsweredAndJournaledWithoutABox)
{
    consoleHome home(env.dir(), "seul", "127.0.0.32");
    const std::string missing = env.dir().file("absente.stn");
    console running(env.dir(), home, {missing});
    ASSERT_TRUE(running.started());
    const std::string notFound = "Fichier de station " + missing + " refusé\u00a0: fichier ou dossier introuvable";
    ASSERT_TRUE(home.journalSays(notFound)) << home.journalText() << running.errorText();
    // Written once the journal has it.
    EXPECT_TRUE(waitUntil([&] { return running.errorText().find("morvik: " + notFound + "\n") != std::string::npos; }, 30000))
        << running.errorText();

    const std::string nord = env.dir().write("Nord.stn", "BISTATE_REG Pompe\nEND\n");
    ASSERT_EQ(std::string(stationOpened) + nord + " ouvert", home.ask("[open(\"" + nord + "\")]")) << home.journalText();
    const std::string pipe = env.dir().file("tube");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    const std::string dangling = env.dir().file("lien.stn");
    std::filesystem::create_symlink(env.dir().file("partie.stn"), dangling);
    const std::string cut = env.dir().write("Coupee.stn", "PROGRAM P\n    CODE \"10 A = 1\"\n");
    struct refusal {
        std::string path;
        std::string why;
    };
    const refusal rows[] = {
        {"/dev/zero", "\u00a0: c'est un périphérique, pas un fichier"},
        {pipe, "\u00a0: c'est un tube nommé, pas un fichier"},
        {env.dir().path(), "\u00a0: c'est un dossier, pas un fichier"},
        {"/proc/self/mem", "\u00a0: la lecture du fichier a échoué\u00a0: erreur d'entrée-sortie"},
        {dangling, "\u00a0: lien symbolique vers " + env.dir().file("partie.stn") + ", qui n'existe pas"},
        {cut, ", ligne 2\u00a0: bloc incomplet\u00a0: le fichier se termine avant son END"},
    };
    const std::string kept = "\u00a0; La station Nord.stn reste ouverte\u00a0: sa surveillance continue.";
    for (const refusal& r : rows) {
        for (const char* command : {"open", "test"}) {
            SCOPED_TRACE(r.path + ", " + command);
            const std::string refused = "Fichier de station " + r.path + " refusé" + r.why;
            EXPECT_EQ(refused + kept, home.ask(std::string("[") + command + "(\"" + r.path + "\")]"));
            EXPECT_TRUE(home.journalSays(refused, std::string(command) == "open" ? 1 : 2)) << home.journalText();
        }
    }
    const std::string unknown = "Commande du socket de commandes refusée\u00a0: «\u00a0[fermer]\u00a0» n'est ni "
                                "[open(\"…\")] ni [test(\"…\")]";
    EXPECT_EQ(unknown, home.ask("[fermer]"));
    EXPECT_TRUE(home.journalSays(unknown)) << home.journalText();
    EXPECT_EQ(0, running.stop()) << running.errorText();
}

namespace {
// morvik --set-admin-password on a terminal of its own, as a person runs it: what it writes
// there, and what is typed to it.
class terminalSession {
public:
    explicit terminalSession(const std::string& configFolder)
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        const std::string slaveName = ptsname(master);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("MORVIK_CONFIG_DIR=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0 &&
                entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("MORVIK_CONFIG_DIR=" + configFolder);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = MORVIK_PROGRAM, option = "--set-admin-password";
        char* argv[] = {program.data(), option.data(), nullptr};
        pid = fork();
        if (pid == 0) {
            // The terminal becomes the program's own, as a shell's would be.
            setsid();
            const int slave = ::open(slaveName.c_str(), O_RDWR);
            if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0)
                _exit(127);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            clearSignalsBeforeExec();
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
    }
    ~terminalSession()
    {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0)
            ::close(master);
    }
    // True once the terminal shows the text (after what was awaited before).
    bool shows(const std::string& text)
    {
        return waitUntil(
            [&] {
                char buffer[512];
                for (;;) {
                    pollfd p{master, POLLIN, 0};
                    if (poll(&p, 1, 0) <= 0)
                        break;
                    const ssize_t n = ::read(master, buffer, sizeof buffer);
                    if (n <= 0)
                        break;
                    seen.append(buffer, static_cast<size_t>(n));
                }
                const size_t at = seen.find(text, from);
                if (at == std::string::npos)
                    return false;
                from = at + text.size();
                return true;
            },
            30000);
    }
    void type(const std::string& line)
    {
        ASSERT_EQ(static_cast<ssize_t>(line.size()), ::write(master, line.data(), line.size()));
    }
    int exitStatus()
    {
        int status = 0;
        if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30000))
            return -1;
        ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string seen;

private:
    int master = -1;
    pid_t pid = -1;
    bool ended = false;
    size_t from = 0;
};
}

// A console without a screen anyone sits at: the administrator's first password is given on
// the terminal, twice, without echo, and only while it has none.
// Not under ThreadSanitizer: a thread stopped from outside may hold its run-time's own lock,
// which the other threads then wait for; the AddressSanitizer build runs it.
#if !defined(__SANITIZE_THREAD__)
TEST_F(consoleProcess, ASignalEndsTheConsoleWhoseWindowThreadDoesNotComeBack)
{
    registryClose();
    gregistryKey(gstr("Settings")).writeInt(gstr("ExitTimeLimit"), 300);
    registryClose();
    std::string sud = env.dir().write("Sud.stn", "BISTATE_REG Pompe\nEND\n");
    console first(env.dir(), {sud}, {});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(journalSays(std::string(stationOpened) + sud + " ouvert")) << journalText() << first.errorText();
    // The window thread stops where it is, as one busy for minutes with a picture or held by a
    // file on a mount that stopped answering: the orderly end, which it runs, never comes.
    ASSERT_TRUE(first.holdMainThread());

    first.signal(SIGTERM);
    EXPECT_EQ(128 + SIGTERM, first.waitForExit()) << first.errorText();
    const std::string journal = journalText();
    EXPECT_NE(std::string::npos, journal.find("La console ne s'est pas ferm\xC3\xA9"
                                              "e dans les 300 ms qui ont suivi le "
                                              "signal d'arr\xC3\xAA"
                                              "t"))
        << journal;
    EXPECT_EQ(std::string::npos, journal.find(stationClosed)) << journal;
}
#endif

TEST_F(consoleProcess, TheAdministratorsFirstPasswordIsGivenOnTheTerminal)
{
    consoleHome home(env.dir(), "poste", "127.0.0.32");
    const std::string config = home.root + "/config";
    {
        terminalSession terminal(config);
        ASSERT_TRUE(terminal.shows("Nouveau mot de passe\u00a0: ")) << terminal.seen;
        terminal.type("Premier1\n");
        ASSERT_TRUE(terminal.shows("Vérifier nouveau mot de passe\u00a0: ")) << terminal.seen;
        terminal.type("Premier2\n");
        ASSERT_TRUE(terminal.shows("Les deux mots de passe ne sont pas les mêmes.")) << terminal.seen;
        ASSERT_TRUE(terminal.shows("Nouveau mot de passe\u00a0: ")) << terminal.seen;
        terminal.type("abc\n");
        ASSERT_TRUE(terminal.shows("Vérifier nouveau mot de passe\u00a0: ")) << terminal.seen;
        terminal.type("abc\n");
        ASSERT_TRUE(terminal.shows("trop court")) << terminal.seen;
        ASSERT_TRUE(terminal.shows("Nouveau mot de passe\u00a0: ")) << terminal.seen;
        terminal.type("Premier1\n");
        ASSERT_TRUE(terminal.shows("Vérifier nouveau mot de passe\u00a0: ")) << terminal.seen;
        terminal.type("Premier1\n");
        EXPECT_EQ(0, terminal.exitStatus()) << terminal.seen;
        EXPECT_TRUE(terminal.shows("Le mot de passe est donné")) << terminal.seen;
        for (const char* typed : {"Premier1", "Premier2", "abc"})
            EXPECT_EQ(std::string::npos, terminal.seen.find(typed)) << "echoed: " << terminal.seen;
    }
    // The accounts of that folder know it; the console's own start would no longer ask.
    home.settings([] {
        loadUsers();
        guser* builtIn = userTable().find(gstr(builtInUserName));
        ASSERT_NE(nullptr, builtIn);
        EXPECT_TRUE(builtIn->hasPassword(gstr("Premier1")));
        EXPECT_FALSE(builtInUserNeedsPassword());
        userTable().clearAll();
    });
    {
        terminalSession again(config);
        EXPECT_EQ(1, again.exitStatus());
        EXPECT_TRUE(again.shows("L'administrateur du système a déjà un mot de passe")) << again.seen;
    }
}

// Nothing is given while a console uses the same settings: it would write over it.
TEST_F(consoleProcess, TheTerminalWaitsForNoConsoleOfTheSameSettings)
{
    consoleHome home(env.dir(), "poste", "127.0.0.33");
    testConsole running(env.dir(), home, {});
    ASSERT_TRUE(running.started());
    ASSERT_TRUE(home.journalSays("Aucun usager enregistr")) << home.journalText() << running.errorText();
    terminalSession terminal(home.root + "/config");
    EXPECT_EQ(1, terminal.exitStatus());
    EXPECT_TRUE(terminal.shows("une console utilise les réglages de " + home.root + "/config")) << terminal.seen;
    EXPECT_EQ(0, running.stop()) << running.errorText();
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
    fudpSocket client(0, htonl(0x7F000001));
    std::atomic<bool> answered{false};
    uint32_t from = 0;
    uint16_t port = 0;
    std::thread reader([&] { answered = receiveProbe(client, from, port) == 1; });
    // The responder binds once the start-up reached it: probe until it answers.
    bool heard = waitUntil(
        [&] {
            client.sendTo(probeText, probeLength, own, probePort);
            return waitUntil([&] { return answered.load(); }, 50);
        },
        30000);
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
