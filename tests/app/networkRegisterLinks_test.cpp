// A register of one console that follows a register of another, each console a process of its
// own: B opens the example station and serves it on 127.0.0.11; A opens a station whose register
// SUIVI_POMPE follows B's DEFAUT_POMPE, and follows B from 127.0.0.12.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/gregistryKey.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/tempdir.h"
#include "support/testConsole.h"

namespace {

const char connected[] = "B : Branch\xC3\xA9"
                         "e \xC3\xA0 l'ordinateur B";
const char followerNormal[] = "- Alarme Pompe de B normale\n";
const char followerAlarm[] = "- Alarme Pompe de B\n";
const char followerInError[] = "Pompe de B en erreur";
const char followerSeen[] = "Pompe de B vue en alarme";

// SUIVI_POMPE follows DEFAUT_POMPE of station B; a program of the station says when it has seen
// it in alarm, then when it goes in error (no journal line tells an error of its own).
const char followingStation[] = "BISTATE_REG SUIVI_POMPE\n"
                                "    TITLE \"Pompe de B\"\n"
                                "    LEVEL ALARM\n"
                                "    SOURCE NETWORK\n"
                                "        STATION B\n"
                                "        REGISTER DEFAUT_POMPE\n"
                                "    END\n"
                                "END\n"
                                "PROGRAM SURVEILLANCE\n"
                                "    EXEC_AT_STARTUP YES\n"
                                "    CODE \"10 DELAY 0.1\"\n"
                                "    CODE \"20 IF NOT REGSTAT%(\\\"SUIVI_POMPE\\\") GOTO 10\"\n"
                                "    CODE \"25 LOG \\\"Pompe de B vue en alarme\\\"\"\n"
                                "    CODE \"30 DELAY 0.1\"\n"
                                "    CODE \"40 IF NOT REGERR%(\\\"SUIVI_POMPE\\\") GOTO 30\"\n"
                                "    CODE \"50 LOG \\\"Pompe de B en erreur\\\"\"\n"
                                "END\n";

TEST(networkRegisterLinks, AFollowerGoesInAlarmWithItsRemoteRegisterAndInErrorWhenTheRemoteStationCloses)
{
    isolatedEnvironment env;
    deviceSimulator pump;
    // No fault at first.
    pump.respond("S?\r", "S=00\r");
    pump.respond("N?\r", "N=50.0\r");
    pump.respond("T?\r", "T=En service\r");
    pump.respond("M?\r", "M=1\r");
    consoleHome b(env.dir(), "b", "127.0.0.11");
    consoleHome a(env.dir(), "a", "127.0.0.12");
    a.settings([&] {
        gregistryKey key(gstr("Remote Stations\\B"), registryHive::user);
        key.createKey();
        char entry[32];
        std::snprintf(entry, sizeof entry, "%08X: B", inet_addr(b.listenAddress.c_str()));
        key.writeInt(gstr("n"), 1);
        key.writeString(gstr("0"), gstr(entry));
    });
    const std::string stationB = env.dir().write("pompe.stn", exampleStation(pump.devicePath()));
    const std::string stationA = env.dir().write("suivi.stn", followingStation);

    testConsole consoleB(env.dir(), b, {stationB});
    ASSERT_TRUE(consoleB.started());
    ASSERT_TRUE(b.journalSays("Fichier de station " + stationB + " ouvert")) << b.journalText() << consoleB.errorText();
    testConsole consoleA(env.dir(), a, {stationA});
    ASSERT_TRUE(consoleA.started());
    ASSERT_TRUE(a.journalSays("Fichier de station " + stationA + " ouvert")) << a.journalText() << consoleA.errorText();
    ASSERT_TRUE(a.journalSays(connected)) << a.journalText() << consoleA.errorText();
    // B's register is off: A's leaves its first error for the same state.
    ASSERT_TRUE(a.journalSays(followerNormal)) << a.journalText();
    EXPECT_EQ(0u, consoleHome::count(a.journalText(), followerAlarm)) << a.journalText();

    // The pump fails: B's register goes in alarm, and A's follows it.
    pump.respond("S?\r", "S=04\r");
    ASSERT_TRUE(b.journalSays("Alarme D\xC3\xA9"
                              "faut pompe"))
        << b.journalText();
    ASSERT_TRUE(a.journalSays(followerAlarm)) << a.journalText();
    EXPECT_EQ(0u, consoleHome::count(a.journalText(), followerInError)) << a.journalText();

    // The program looks every 100 ms: B must not close before it has seen the alarm.
    ASSERT_TRUE(a.journalSays(followerSeen)) << a.journalText();

    // B's station closes as B ends (its server says so, 81): A's register is in error.
    EXPECT_EQ(0, consoleB.stop()) << consoleB.errorText();
    EXPECT_TRUE(a.journalSays(followerInError)) << a.journalText();
    EXPECT_EQ(1u, consoleHome::count(a.journalText(), followerAlarm)) << a.journalText();
    EXPECT_EQ(0, consoleA.stop()) << consoleA.errorText();
}

}
