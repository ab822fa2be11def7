/*
 * Checks the text given for each reason a socket command is refused, then the pacing that writes
 * one line and counts the rest. The pacing test is one sequence: what each call gives depends on
 * the calls before it and on the time put on a manual clock between them. The texts come in
 * Windows-1252 and are compared as UTF-8.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gshellRefusals.h"
#include "platform/clock.h"
#include "platform/textcodec.h"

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

// A peer that connects again and again: a line a minute, the count of those left out before
// the next one, or at the end.
TEST(gshellRefusals, OneLineAMinuteAndTheCountOfTheOthers)
{
    // Installed in place of the running clock, it crosses a minute without a sleep; the former one
    // goes back at the end.
    gmanualClock clock;
    gclock* previous = gclock::install(&clock);
    const gstr slow = gshellRefusals::text(ginstance::refusal::lineTooSlow);
    const gstr tooLong = gshellRefusals::text(ginstance::refusal::lineTooLong);
    gshellRefusals refusals;
    auto said = [](const std::vector<gstr>& lines) {
        std::vector<std::string> text;
        for (const gstr& line : lines)
            text.push_back(cp1252ToUtf8(line.c_str()));
        return text;
    };
    const std::string leftOut = "Commandes du socket de commandes refusées sans être inscrites une à une au journal\u00a0: ";
    using lines = std::vector<std::string>;

    EXPECT_EQ(lines{cp1252ToUtf8(slow.c_str())}, said(refusals.linesFor(slow)));
    // Still within the pace, so both refusals are held back, whatever their text, and the count
    // reaches 2.
    clock.advance(1000);
    EXPECT_EQ(lines{}, said(refusals.linesFor(tooLong)));
    EXPECT_EQ(lines{}, said(refusals.linesFor(slow)));
    // 1000 + (paceMs - 1000) is exactly paceMs since the first line: the pace's end already lets
    // one through.
    clock.advance(gshellRefusals::paceMs - 1000);
    EXPECT_EQ((lines{leftOut + "2", cp1252ToUtf8(tooLong.c_str())}), said(refusals.linesFor(tooLong)));
    EXPECT_EQ(lines{}, said(refusals.rest()));
    EXPECT_EQ(lines{}, said(refusals.linesFor(slow)));
    EXPECT_EQ(lines{leftOut + "1"}, said(refusals.rest()));
    EXPECT_EQ(lines{}, said(refusals.rest()));
    gclock::install(previous);
}
