// The command socket of a running console, driven as a shell script drives it, while windows
// that wait for the operator are open: nobody answers them here, so what the socket says can only
// come from a console that does not wait for them.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "support/tempdir.h"
#include "support/testConsole.h"
#include "support/waitUntil.h"

namespace {
const char plainNordText[] = "BISTATE_REG Pompe\nEND\n";
const char plainSudText[] = "BISTATE_REG Vanne\nEND\n";
const char closedLastLine[] = "Op\xC3\xA9rations termin\xC3\xA9"
                              "es, station ferm\xC3\xA9"
                              "e\n";
const char operatorNotice[] = "Attente de l'op\xC3\xA9rateur\xC2\xA0: la console attend la r\xC3\xA9ponse \xC3\xA0 "
                              "sa question avant de poursuivre cette commande";

class commandSocket : public ::testing::Test {
protected:
    std::string opened(const std::string& path) const { return std::string(stationOpened) + path + " ouvert"; }
    static std::string test(const std::string& path) { return "[test(\"" + path + "\")]\n"; }
    static std::string open(const std::string& path) { return "[open(\"" + path + "\")]\n"; }
    // The console, told to end (signalled: already), ends in order: its station closed, then
    // its journal, whole.
    void expectOrderlyEnd(testConsole& console, bool signalled = false) const
    {
        EXPECT_EQ(0, signalled ? console.waitForExit() : console.stop()) << console.errorText();
        const std::string journal = home.journalText();
        const std::string last = closedLastLine;
        ASSERT_GE(journal.size(), last.size()) << journal;
        EXPECT_EQ(last, journal.substr(journal.size() - last.size())) << journal;
    }

    isolatedEnvironment env;
    consoleHome home{env.dir(), "poste", "127.0.0.34"};
    std::string nord = env.dir().write("Nord.stn", plainNordText);
    std::string sud = env.dir().write("Sud.stn", plainSudText);
};
}

// The operator is asked before the open station closes for another: that request, and those that
// come while the question waits, say that they wait for the operator; a second start is taken at
// once. The quit answers the question, and what waited behind it opens nothing.
TEST_F(commandSocket, TheRequestsThatWaitForAQuestionSaySoAndTheOthersAreTakenAtOnce)
{
    testConsole running(env.dir(), home, {nord});
    ASSERT_TRUE(home.journalSays(opened(nord))) << home.journalText() << running.errorText();

    shellRequest asking(home, open(sud));
    ASSERT_EQ("ok", asking.nextLine());
    ASSERT_EQ(operatorNotice, asking.nextLine()) << "the close question is up";
    shellRequest behind(home, test(sud));
    EXPECT_EQ("ok", behind.nextLine());
    EXPECT_EQ(operatorNotice, behind.nextLine());
    shellRequest forward(home, "\n");
    EXPECT_EQ("ok", forward.nextLine());
    EXPECT_EQ("(closed)", forward.nextLine());
    testConsole second(env.dir(), home, {sud});
    EXPECT_EQ(1, second.waitForExit());
    EXPECT_NE(std::string::npos, second.errorText().find("elle a été priée d'ouvrir " + sud)) << second.errorText();

    running.signal(SIGTERM);
    // The signal, not the operator, ended the question.
    EXPECT_EQ("Fichier de station " + sud +
                  " non ouvert\u00a0: un signal d'arrêt de la console a interrompu la question\u00a0; la station Nord.stn "
                  "reste ouverte jusqu'à l'arrêt",
              asking.nextLine());
    const std::string notRun = "Commande du socket de commandes non exécutée\u00a0: la console s'arrête («\u00a0" +
                               test(sud).substr(0, test(sud).size() - 1) + "\u00a0»)";
    EXPECT_EQ(notRun, behind.nextLine());
    expectOrderlyEnd(running, true);
    EXPECT_TRUE(home.journalSays(notRun)) << home.journalText();
}

// A screen shown as a dialog at the opening waits for its operator after the opening: the outcome
// comes while it shows, and the next request is served under it, closing it with its station.
TEST_F(commandSocket, AModalScreenOfTheOpeningHoldsUpNeitherItsOutcomeNorTheNextRequest)
{
    const std::string modal = env.dir().write("Modale.stn", std::string(plainNordText) + "SCREEN MODALE\n"
                                                                                         "    BOUNDS 0,0,199,99\n"
                                                                                         "    SHOW YES\n"
                                                                                         "    IN_MENU NO\n"
                                                                                         "END\n");
    testConsole running(env.dir(), home, {nord});
    ASSERT_TRUE(home.journalSays(opened(nord))) << home.journalText() << running.errorText();

    shellRequest opening(home, test(modal));
    EXPECT_EQ("ok", opening.nextLine());
    EXPECT_EQ(opened(modal), opening.nextLine());
    shellRequest next(home, test(sud));
    EXPECT_EQ("ok", next.nextLine());
    EXPECT_EQ(opened(sud), next.nextLine());
    expectOrderlyEnd(running);
}

// A program's window that waits for its operator is closed by the program's end: a test command,
// which forces the programs to end, has its outcome, and so has the next one.
TEST_F(commandSocket, AProgramsWindowHoldsUpNoTestCommand)
{
    struct programWindow {
        const char* what;
        const char* code;        // the program, run at the opening
        const char* journalSaid; // once said, the window is up or on its way
    };
    const programWindow rows[] = {
        {"an error report", "10 GOTO 999", "s'est arr\xC3\xAAt\xC3\xA9 sur une erreur"},
        {"a box", "5 LOG \\\"avant la boite\\\"\"\n    CODE \"10 INFO \\\"Bonjour\\\"", "avant la boite"},
    };
    for (const programWindow& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string program = env.dir().write("Programme.stn", std::string(plainNordText) +
                                                                         "PROGRAM P\n"
                                                                         "    EXEC_AT_STARTUP YES\n"
                                                                         "    CODE \"" +
                                                                         row.code + "\"\nEND\n");
        testConsole running(env.dir(), home, {program});
        ASSERT_TRUE(home.journalSays(row.journalSaid)) << home.journalText() << running.errorText();

        shellRequest closing(home, test(sud));
        EXPECT_EQ("ok", closing.nextLine());
        EXPECT_EQ(opened(sud), closing.nextLine());
        shellRequest next(home, test(nord));
        EXPECT_EQ("ok", next.nextLine());
        EXPECT_EQ(opened(nord), next.nextLine());
        expectOrderlyEnd(running);
    }
}

// Connections are read side by side: ones that say nothing hold up no request until their own
// bound refuses them; a line too long is refused at once. Each refusal is answered; the journal
// has the first, and counts those of the same minute.
TEST_F(commandSocket, IdleAndOverlongConnectionsHoldUpNoRequestAndAreRefusedWithWhy)
{
    testConsole running(env.dir(), home, {nord});
    ASSERT_TRUE(home.journalSays(opened(nord))) << home.journalText() << running.errorText();

    const std::string tooLong = "Commande du socket de commandes refusée\u00a0: sa ligne dépasse 65536 octets";
    shellRequest overlong(home, std::string(100 * 1024, 'x') + "\n");
    EXPECT_EQ(tooLong, overlong.nextLine());
    EXPECT_EQ("(closed)", overlong.nextLine());
    EXPECT_TRUE(home.journalSays(tooLong)) << home.journalText();

    std::vector<std::unique_ptr<shellRequest>> idle;
    for (int i = 0; i < 10; ++i)
        idle.push_back(std::make_unique<shellRequest>(home, i % 2 ? "[test(\"" : ""));
    shellRequest served(home, test(sud));
    EXPECT_EQ("ok", served.nextLine());
    EXPECT_EQ(opened(sud), served.nextLine());
    for (auto& connection : idle)
        EXPECT_TRUE(connection->quietNow()) << "answered before the request behind it";

    const std::string tooSlow = "Commande du socket de commandes refusée\u00a0: sa ligne n'était pas entière 2 secondes "
                                "après la connexion";
    for (auto& connection : idle) {
        EXPECT_EQ(tooSlow, connection->nextLine());
        EXPECT_EQ("(closed)", connection->nextLine());
    }
    expectOrderlyEnd(running);
    // One a minute: within the minute of the first, only the count of the others.
    const std::string journal = home.journalText();
    const size_t written = consoleHome::count(journal, tooSlow);
    EXPECT_GE(1u, written) << journal;
    const std::string leftOut = "Commandes du socket de commandes refusées sans être inscrites une à une au journal\u00a0: " +
                                std::to_string(10 - written) + "\n";
    EXPECT_EQ(1u, consoleHome::count(journal, leftOut)) << journal;
}
