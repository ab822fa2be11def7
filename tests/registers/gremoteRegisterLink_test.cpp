/*
 * Checks a bistate register whose SOURCE NETWORK block names a remote STATION and, if wanted, one
 * REGISTER there. Definition text goes through the parser first. The later tests then hand remote
 * states straight to the link behind the register, and read the effect in the register's fields,
 * the alarm counts and the journal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registerFixture.h"
#include "definition/gdatabaseTableType.h"
#include "network/gremoteRegisterLink.h"
#include "registers/gregisterBistateSupplement.h"

namespace {

using strings = std::vector<std::string>;

class remoteRegisterLink : public registerTest {
protected:
    // The cast to a reference throws std::bad_cast if the register's source is of another kind, so
    // a wrong definition fails the test instead of giving a null link.
    static gremoteRegisterLink& link(gregister& reg)
    {
        return dynamic_cast<gremoteRegisterLink&>(*reg.getBistateSupplement()->source);
    }
};

TEST_F(remoteRegisterLink, KeywordsAndTheEndOfTheBlock)
{
    // The first END closes the SOURCE block and the second the register. Rows refused at a line
    // need no END, because the answer comes from that line.
    const struct {
        const char* name;
        const char* lines;
        int expected;
    } rows[] = {
        {"a register", "STATION Nord\nREGISTER Pompe\nEND\nEND\n", setter::complete},
        {"the whole station, quoted", "STATION \"Poste nord\"\nEND\nEND\n", setter::complete},
        {"no STATION", "REGISTER Pompe\nEND\n", setter::incomplete},
        {"STATION twice", "STATION Nord\nSTATION Sud\n", setter::givenTwice},
        {"REGISTER twice", "REGISTER A\nREGISTER B\n", setter::givenTwice},
        {"STATION empty", "STATION \"\"\n", setter::badValue},
        {"REGISTER empty", "REGISTER \"\"\n", setter::badValue},
        {"STATION of two items", "STATION Nord, Sud\n", setter::badValue},
        {"another keyword", "ADDRESS 10.0.0.1\n", setter::unknown},
    };
    int n = 0;
    for (const auto& r : rows) {
        const std::string name = "N" + std::to_string(n++);
        EXPECT_EQ(r.expected, define(bistateRegisterType, name.c_str(), std::string("SOURCE NETWORK\n") + r.lines)) << r.name;
    }

    gregister& one = bistate("Un", "LEVEL ALARM\nSOURCE NETWORK\nSTATION Nord\nREGISTER Pompe\nEND\nEND\n");
    gregister& whole = bistate("Tout", "LEVEL ALARM\nSOURCE NETWORK\nSTATION Nord\nEND\nEND\n");
    EXPECT_EQ(0, one.retrigger);
    // Without a REGISTER line the link stands for the whole station, and only then is retrigger
    // set.
    EXPECT_EQ(1, whole.retrigger) << "every new remote alarm sets it again";
    EXPECT_EQ(0, one.countsInTotals);
    EXPECT_EQ(0, whole.countsInTotals);
    const std::vector<gremoteRegisterLink*> links = listNetworkRegisterLinks();
    // Complete rows of the table above may have links in the list too, so only the last two places
    // are compared. The size check keeps the subtraction from wrapping below zero.
    ASSERT_GE(links.size(), 2u);
    EXPECT_EQ(&link(one), links[links.size() - 2]) << "oldest first";
    EXPECT_EQ(&link(whole), links.back());
    // The references one and whole must not be used after this call.
    emptyStationTables();
    EXPECT_TRUE(listNetworkRegisterLinks().empty()) << "destroyed links leave the list";
}

TEST_F(remoteRegisterLink, ARemoteRegistersState)
{
    gregister& reg = bistate("R", "LEVEL ALARM\nAUTO_MASK YES\nSOURCE NETWORK\nSTATION Nord\nREGISTER Pompe\nEND\nEND\n");
    gremoteRegisterLink& l = link(reg);

    // The arguments are state, acknowledged, error, automatic mask and whether the state has just
    // changed.
    l.applyRegisterState(1, 0, 0, 0, 1);
    EXPECT_EQ(1, reg.state);
    EXPECT_EQ(0, reg.error);
    EXPECT_EQ(0, reg.acknowledged);
    EXPECT_EQ("0/0", counts()) << "the alarm is the other computer's";

    l.applyRegisterState(1, 1, 0, 0, 0);
    EXPECT_EQ(1, reg.acknowledged) << "acknowledged there, acknowledged here";

    // The state argument is 0 here, yet the register stays on: while the mask is given, the other
    // values are not applied.
    l.applyRegisterState(0, 0, 0, 1, 0);
    EXPECT_EQ(1, reg.autoMasked);
    EXPECT_EQ(1, reg.state) << "a mask changes nothing else";

    l.applyRegisterState(0, 0, 1, 0, 0);
    EXPECT_EQ(0, reg.autoMasked);
    EXPECT_EQ(1, reg.error);

    l.applyRegisterState(0, 0, 0, 0, 0);
    EXPECT_EQ(0, reg.error);
    EXPECT_EQ(0, reg.state);

    // On without a change: not set again.
    l.applyRegisterState(1, 0, 0, 0, 0);
    EXPECT_EQ(0, reg.state);
    // Six calls leave three lines: the mask, the error and the refused last call add none of their
    // own.
    EXPECT_EQ((strings{"1 Alarme R", "3 Alarme R acquittée", "2 Alarme R normale"}), journalLines());
}

TEST_F(remoteRegisterLink, AWholeStationAsAGrandSummary)
{
    gregister& reg = bistate("S", "LEVEL ALARM\nSOURCE NETWORK\nSTATION Nord\nEND\nEND\n");
    gremoteRegisterLink& l = link(reg);

    l.applyStationAlarms(1, 1, 1);
    EXPECT_EQ(1, reg.state);
    l.applyStationAlarms(1, 0, 0);
    EXPECT_EQ(1, reg.acknowledged);
    // The same arguments as the first call, now on a register already on and acknowledged: the
    // acknowledgement is dropped and the journal gets a second "1 Alarme S".
    l.applyStationAlarms(1, 1, 1);
    EXPECT_EQ(0, reg.acknowledged) << "a new remote alarm raises it again";
    l.applyStationAlarms(0, 0, 0);
    EXPECT_EQ(0, reg.state);
    EXPECT_EQ("0/0", counts());
    EXPECT_EQ((strings{"1 Alarme S", "3 Alarme S acquittée", "1 Alarme S", "2 Alarme S normale"}), journalLines());
}

}
