#include <gtest/gtest.h>

#include <string>

#include "network/goperatorJournal.h"
#include "support/testJournal.h"

namespace {
constexpr int textPollingStoppedBy = 60306; // ^1 the port, ^2 who
constexpr int textPollingStopped = 60307;   // ^1 the port
}

// The line names who acted when someone did, says when the store refused the change and for how
// long it holds then, and reaches the log window and the linked computers as well as the file.
TEST(goperatorJournal, ChangeLineNamesWhoAndWhetherItWasKept)
{
    struct rowCase {
        const char* name;
        const char* who;
        bool stored;
        changeScope scope;
        const char* message;
    } rows[] = {
        {"by nobody", "", true, changeScope::station, "N Interrogation du port COM1 arrêtée\u00a0: un terminal y est ouvert"},
        {"by an operator", "Jean", true, changeScope::station,
         "N Interrogation du port COM1 arrêtée\u00a0: Jean y a ouvert un terminal"},
        {"refused, until the station closes", "Jean", false, changeScope::station,
         "N Interrogation du port COM1 arrêtée\u00a0: Jean y a ouvert un terminal\u00a0; ce réglage n'a pas pu être "
         "enregistré\u00a0: il ne vaut que jusqu'à la fermeture de la station."},
        {"refused, until the console stops", "", false, changeScope::console,
         "N Interrogation du port COM1 arrêtée\u00a0: un terminal y est ouvert\u00a0; ce changement n'a pas pu être "
         "enregistré\u00a0: il ne vaut que jusqu'à l'arrêt de la console."},
    };
    for (const rowCase& r : rows) {
        SCOPED_TRACE(r.name);
        testJournal journal;
        journalChangeBy(gstr(r.who), gstr("COM1"), {.anonymous = textPollingStopped, .by = textPollingStoppedBy}, {}, r.stored,
                        r.scope);
        ASSERT_EQ(1u, journal.messages().size());
        EXPECT_EQ(r.message, journal.messages().back());
        EXPECT_EQ(1u, journal.display.entries().size());
        ASSERT_EQ(1u, journal.links.entries().size());
        EXPECT_EQ(plogKind::ordinary, journal.links.entries().back().kind);
    }
}
