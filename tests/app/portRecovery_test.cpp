// The console itself on the example station while the pump's simulator stops and starts again:
// a new pseudo-terminal behind the same link, as when an operator restarts it.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/gregistryKey.h"
#include "platform/registry.h"
#include "platform/termination.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

extern char** environ;

namespace {
const char pumpAlarm[] = "Alarme Défaut pompe";
const char portFault[] = "Le port Ligne de la pompe est en défaut\u00a0; il va être rouvert";
const char pumpFailure[] = "Défaut de communications avec Pompe sur Ligne de la pompe";
const char pumpRecovery[] = "Rétablissement des communications avec Pompe sur Ligne de la pompe";

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

class consolePortRecovery : public ::testing::Test {
protected:
    consolePortRecovery()
    {
        registryClose();
        gregistryKey(gstr("Settings")).writeString(gstr("LogFile"), gstr(journalPath.c_str()));
        // Port 8700 of an address of its own, not of every one, which the probe tests bind.
        gregistryKey(gstr("Settings")).writeString(gstr("ListenAddress"), gstr("127.0.0.32"));
        // The end is checked for its order, not its speed: on a loaded machine the default
        // limit would let the signal end the process.
        gregistryKey(gstr("Settings")).writeInt(gstr("ExitTimeLimit"), 0);
        registryClose();
    }
    ~consolePortRecovery() override
    {
        if (console > 0) {
            kill(console, SIGKILL);
            waitpid(console, nullptr, 0);
        }
        registryClose();
    }

    // morvik on the station, headless, with the test's folders; its standard error kept.
    void startConsole(const std::string& station)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0)
                env.emplace_back(*e);
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = MORVIK_PROGRAM;
        std::string argument = station;
        char* argv[] = {program.data(), argument.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Started as the console starts its own programs: the SIGTERM that stops it reaches it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        startWithNoSignalHeld(attributes, 0);
        if (posix_spawn(&console, argv[0], &actions, &attributes, argv, envp.data()) != 0)
            console = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    int stopConsole()
    {
        kill(console, SIGTERM);
        int status = 0;
        if (!waitUntil([&] { return waitpid(console, &status, WNOHANG) == console; }, 30000))
            return -1;
        console = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string journalText() const { return tempDir::read(journalPath); }
    bool journalSays(const std::string& text, size_t times = 1) const
    {
        return waitUntil([&] { return occurrences(journalText(), text) >= times; }, 30000);
    }
    std::unique_ptr<deviceSimulator> startPump(const char* state)
    {
        auto pump = std::make_unique<deviceSimulator>(pumpLink);
        pump->respond("S?\r", std::string("S=") + state + "\r");
        pump->respond("N?\r", "N=50.0\r");
        pump->respond("T?\r", "T=En service\r");
        pump->respond("M?\r", "M=2\r");
        return pump;
    }

    isolatedEnvironment env;
    std::string journalPath = env.dir().file("journal.log");
    std::string errorPath = env.dir().file("stderr");
    std::string pumpLink = env.dir().file("morvik-exemple-pompe");
    pid_t console = -1;
};
}

TEST_F(consolePortRecovery, ThePumpIsPolledAgainAfterItsSimulatorRestarts)
{
    auto pump = startPump("04");
    startConsole(env.dir().write("pompe.stn", exampleStation(pumpLink)));
    ASSERT_GT(console, 0);
    ASSERT_TRUE(journalSays(pumpAlarm)) << journalText() << tempDir::read(errorPath);

    pump.reset();
    ASSERT_TRUE(journalSays(pumpFailure)) << journalText();
    pump = startPump("00");
    ASSERT_TRUE(journalSays(pumpRecovery)) << journalText();
    pump->clearReceived();
    EXPECT_TRUE(pump->waitForText("S?\rN?\rT?\rM?\rS?\r", 30000)) << "polling did not go on";

    EXPECT_EQ(0, stopConsole()) << tempDir::read(errorPath);
    const std::string journal = journalText();
    EXPECT_EQ(1u, occurrences(journal, portFault)) << journal;
    EXPECT_EQ(1u, occurrences(journal, pumpFailure)) << journal;
}
