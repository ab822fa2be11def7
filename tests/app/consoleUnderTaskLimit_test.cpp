// The console in a process of its own that the system lets have few tasks (a service's task
// limit): the console's own threads come first, a thread the system refuses ends nothing, and
// the station's programs hold no more threads than their bound, the others waiting their turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>

#include "base/gregistryKey.h"
#include "base/gthreadBudget.h"
#include "support/taskLimit.h"
#include "support/tempdir.h"
#include "support/testConsole.h"

// Not under ThreadSanitizer: its run-time restarts a thread of its own in a forked child, and a
// process of more than one thread may not enter a user namespace; the AddressSanitizer build
// runs these.
#if !defined(__SANITIZE_THREAD__)

namespace {
const char closedStationLine[] = "Op\xC3\xA9rations termin\xC3\xA9"
                                 "es, station ferm\xC3\xA9"
                                 "e";

// A station of that many start-up programs, P001 on: each journals "debut Pnnn", runs the body,
// then journals "fin Pnnn".
std::string programsStation(int count, const std::string& body)
{
    std::string text;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%03d", i);
        text += std::string("PROGRAM ") + name + "\n    EXEC_AT_STARTUP YES\n    CODE \"5 LOG \\\"debut " + name +
                "\\\"\"\n    CODE \"10 " + body + "\"\n    CODE \"20 LOG \\\"fin " + name + "\\\"\"\nEND\n";
    }
    return text;
}

// The most programs the journal shows running at once: each says "debut" as it starts and "fin"
// before its thread ends.
int mostRunningAtOnce(const std::string& journal)
{
    int running = 0, most = 0;
    for (size_t at = 0; at < journal.size();) {
        const size_t end = journal.find('\n', at);
        const std::string line = journal.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find(" - debut P") != std::string::npos)
            most = std::max(most, ++running);
        else if (line.find(" - fin P") != std::string::npos)
            --running;
        at = end == std::string::npos ? journal.size() : end + 1;
    }
    return most;
}

class consoleUnderTaskLimit : public ::testing::Test {
protected:
    isolatedEnvironment env;
    consoleHome home{env.dir(), "console", "127.0.0.61"};
};
}

// More programs than the system gives threads, and a bound that does not hold them back: the
// command socket's thread, started before them, serves; the programs the system refuses wait for
// the others' end, and the console ends in order.
TEST_F(consoleUnderTaskLimit, AThreadTheSystemRefusesEndsNothing)
{
    home.settings([] { gregistryKey(gstr("Settings")).writeInt(gstr("StationThreads"), 65536); });
    const std::string station = env.dir().write("Longs.stn", programsStation(100, "DELAY 3600"));
    const std::string other = env.dir().write("Autre.stn", "BISTATE_REG Pompe\nEND\n");
    const taskLimitEntry limit(40, {env.dir().path()});
    testConsole console(env.dir(), home, {station}, limit);
    ASSERT_TRUE(console.started());
    ASSERT_TRUE(home.journalSays(std::string(stationOpened) + station + " ouvert")) << home.journalText() << console.errorText();
    ASSERT_TRUE(home.journalSays("Le syst\xC3\xA8me refuse un nouveau fil d'ex\xC3\xA9"
                                 "cution\xC2\xA0: le programme SCL \xC2\xAB\xC2\xA0P"))
        << home.journalText() << console.errorText();

    // The socket answers, and the station that held every thread makes way.
    EXPECT_EQ(std::string(stationOpened) + other + " ouvert", home.ask("[test(\"" + other + "\")]"))
        << home.journalText() << console.errorText();
    EXPECT_EQ(0, console.stop()) << console.errorText();
    EXPECT_EQ(2u, consoleHome::count(home.journalText(), closedStationLine)) << home.journalText();
    EXPECT_EQ(std::string::npos, home.journalText().find("n'a pas pu d\xC3\xA9marrer")) << home.journalText();
}

// Unless set, the programs and ports hold half of what the system allows. The other half is the
// console's own threads and Qt's painting threads, one a processor: the limit grows with the
// processors so that the system never refuses a thread here.
int tasksForTheProcessors()
{
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return 60 + 2 * processors;
}

// The start-up programs take their bound less the places the five other kinds of program keep.
// The others wait, the first ten named, then how many others, then the spell's end; every
// program runs in its turn. How many run at once depends on how fast they start and end: never
// more than their places.
TEST_F(consoleUnderTaskLimit, ProgramsBeyondTheirBoundWaitTheirTurn)
{
    const int tasks = tasksForTheProcessors();
    const int bound = tasks / 2;
    const int places = bound - 5 * gthreadBudget::keptPerKind(bound);
    const int programs = bound + 20;
    const int waiting = programs - places;
    const std::string station = env.dir().write("Courts.stn", programsStation(programs, "DELAY 0.2"));
    const taskLimitEntry limit(tasks, {env.dir().path()});
    testConsole console(env.dir(), home, {station}, limit);
    ASSERT_TRUE(console.started());
    ASSERT_TRUE(home.journalSays("Plus aucun programme SCL n'attend de fil d'ex\xC3\xA9"
                                 "cution\xC2\xA0: " +
                                 std::to_string(waiting) + " ont attendu."))
        << home.journalText() << console.errorText();
    ASSERT_TRUE(home.journalSays(" - fin P", static_cast<size_t>(programs))) << home.journalText();
    const std::string journal = home.journalText();
    EXPECT_LE(mostRunningAtOnce(journal), places) << journal;
    EXPECT_EQ(10u, consoleHome::count(journal, "\xC2\xBB attend un fil d'ex\xC3\xA9"
                                               "cution\xC2\xA0: les programmes et les ports de la station en ont d\xC3\xA9"
                                               "j\xC3\xA0 " +
                                                   std::to_string(places) + " des " + std::to_string(bound) + " "))
        << journal;
    EXPECT_EQ(1u, consoleHome::count(journal, "D'autres programmes SCL attendent aussi un fil d'ex\xC3\xA9"
                                              "cution\xC2\xA0: " +
                                                  std::to_string(waiting - 10) + " en plus de ceux-l\xC3\xA0"))
        << journal;
    EXPECT_EQ(std::string::npos, journal.find("n'a pas pu d\xC3\xA9marrer")) << journal;
    EXPECT_EQ(0, console.stop()) << console.errorText();
}

// A program on a timer runs at its interval whatever holds the other places: start-up programs
// asleep in a DELAY beyond their bound, or ports beyond it. Each once kept it from ever running.
// Whether a loaded machine makes a run outlast its interval is the machine's, not the console's:
// a tick while the run waits for its thread is told apart from an overrun in programStarts.
TEST_F(consoleUnderTaskLimit, AProgramOnATimerRunsWhateverHoldsTheOtherPlaces)
{
    const int tasks = tasksForTheProcessors();
    const int bound = tasks / 2;
    const std::string tick = "PROGRAM TICK\n    INTERVAL 0.2\n    CODE \"10 LOG \\\"tick\\\"\"\nEND\n";
    // Ports of devices that are not there: each keeps its thread, trying to open them.
    std::string ports = "DRIVER POMPE\n    COMMAND ETAT, \"S?\\r\", ETAT\n    RESPONSE ETAT, ETAT\nEND\n"
                        "MASK ETAT\n    PREFIX \"ST=\"\n    PATTERN \"$$\"\n    TIMEOUT 1\n    BUFFER_SIZE 32\nEND\n";
    for (int i = 1; i <= bound + 10; ++i)
        ports += "PORT L" + std::to_string(i) + "\n    DEVICE_PATH \"" + env.dir().file("absent" + std::to_string(i)) +
                 "\"\n    SETTINGS 9600,8,NONE,1\n    LINE_TERM CR\n    DEVICE POMPE\n    END\n    POLLING_SEQUENCE\n"
                 "        POLL POMPE, ETAT\n    END\nEND\n";
    struct row {
        const char* what; // also the console's folder
        std::string station;
    } rows[] = {
        {"programs", programsStation(bound + 20, "DELAY 3600") + tick},
        {"ports", ports + tick},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        consoleHome own{env.dir(), r.what, "127.0.0.61"};
        const std::string station = env.dir().write("Minuterie.stn", r.station);
        const taskLimitEntry limit(tasks, {env.dir().path()});
        testConsole console(env.dir(), own, {station}, limit);
        ASSERT_TRUE(console.started());
        EXPECT_TRUE(own.journalSays(" - tick", 3)) << own.journalText() << console.errorText();
        EXPECT_EQ(0, console.stop()) << console.errorText();
    }
}
#endif
