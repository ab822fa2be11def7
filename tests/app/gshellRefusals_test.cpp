#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gshellRefusals.h"
#include "platform/clock.h"
#include "platform/textcodec.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

TEST(gshellRefusals, EachRefusalSaysWhy)
{
    const struct {
        ginstance::refusal why;
        const char* said;
    } rows[] = {
        {ginstance::refusal::tooManyConnections,
         "Commande du socket de commandes refusée\u00a0: 16 connexions y sont déjà ouvertes, autant qu'il en sert à la fois"},
        {ginstance::refusal::lineTooLong, "Commande du socket de commandes refusée\u00a0: sa ligne dépasse 65536 octets"},
        {ginstance::refusal::lineTooSlow,
         "Commande du socket de commandes refusée\u00a0: sa ligne n'était pas entière 2 secondes après la connexion"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.said, cp1252ToUtf8(gshellRefusals::text(row.why).c_str()));
}

// A peer that connects again and again: the journal has a line a minute, and the count of those
// it left out comes before the next line, or as the socket stops.
TEST(gshellRefusals, TheJournalHasOneAMinuteAndCountsTheOthers)
{
    isolatedEnvironment env;
    testJournal journal;
    gmanualClock clock;
    gclock* previous = gclock::install(&clock);
    const gstr slow = gshellRefusals::text(ginstance::refusal::lineTooSlow);
    const gstr tooLong = gshellRefusals::text(ginstance::refusal::lineTooLong);
    gshellRefusals refusals;

    refusals.journal(slow);
    clock.advance(1000);
    refusals.journal(tooLong);
    refusals.journal(slow);
    clock.advance(gshellRefusals::paceMs - 1000);
    refusals.journal(tooLong);
    refusals.flush();
    refusals.journal(slow);
    refusals.flush();
    refusals.flush();
    gclock::install(previous);

    const std::string leftOut = "R Commandes du socket de commandes refusées sans être inscrites une à une au journal\u00a0: ";
    const std::vector<std::string> expected = {
        "R " + cp1252ToUtf8(slow.c_str()),
        leftOut + "2",
        "R " + cp1252ToUtf8(tooLong.c_str()),
        leftOut + "1",
    };
    std::vector<std::string> said;
    for (const std::string& m : journal.messages())
        if (m.find("socket de commandes") != std::string::npos)
            said.push_back(m);
    EXPECT_EQ(expected, said);
}
