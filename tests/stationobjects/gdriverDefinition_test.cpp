/*
 * Feeds keyword lines to driver and mask definitions and checks the answer to each line, then what
 * the object holds afterwards. Drivers refer to masks by name, and such a reference puts an entry
 * into the global mask table and raises a global count of undefined references. Patterns are tried
 * on real bytes, because two keywords read the same text differently.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "base/gbytePattern.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gdriverDefinitionTable.h"
#include "stationobjects/gmaskTable.h"
#include "support/keywordLines.h"

namespace {

using line = std::pair<int32_t, const char*>;

// Empties the global tables and the reference count from a destructor, so that it also happens
// when an ASSERT leaves the test early. Declare it before the definition under test: locals are
// destroyed in reverse order, so the definition, whose messages point at masks in the table, goes
// first.
struct tablesCleared {
    ~tablesCleared()
    {
        maskTable.deleteAllEntries();
        driverTable.deleteAllEntries();
        undefinedReferenceCount = 0;
    }
};

bool matchesWhole(gbytePatternList& pattern, const char* bytes)
{
    // The match takes an array of patterns, so the one pattern is passed as an array of length 1.
    // The span's length comes from strlen, so the test bytes cannot contain a zero byte.
    gpatternMatch m;
    gbytePatternList* parts[] = {&pattern};
    gbyteSpan span{bytes, static_cast<uint32_t>(std::strlen(bytes))};
    return m.find(parts, 1, span, 1, 1) == 1;
}

} // namespace

// COMMAND and REPLY share one set of names, MESSAGE and RESPONSE another. That is why RESPONSE
// STATUS is taken although a COMMAND STATUS exists, while REPLY STATUS and RESPONSE ALARM are
// refused.
TEST(gdriverDefinition, EntriesKeepTheirPartsNewestFirstInTwoNameSpaces)
{
    tablesCleared cleared;
    gdriverDefinition d;
    // The answers stand in the order of the lines: five lines taken with 0, five refused with 3,
    // and 1 for the END that completes the definition.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 1}),
              answersOf(d, {{kwCOMMAND, "STATUS, \"S?\\r\", STATUS"},
                            {kwRESPONSE, "STATUS, STMASK"},
                            {kwREPLY, "ACK, \"\\x06\""},
                            {kwMESSAGE, "ALARM, ALMASK, ACK"},
                            {kwMESSAGE, "EVENT, ALMASK"},
                            {kwREPLY, "STATUS, X"},           // a COMMAND has the name
                            {kwRESPONSE, "ALARM, ALMASK"},    // a MESSAGE has the name
                            {kwRESPONSE, "R, STMASK, EXTRA"}, // a third item
                            {kwMESSAGE, "LONELY"},            // no mask
                            {kwREPLY, "R2, \"x\", RESP"},     // a REPLY expects nothing
                            {kwEND, ""}}));
    ASSERT_TRUE(d.commands);
    // ACK was the last command line taken, so it heads the list; the refused REPLY lines after it
    // added nothing.
    EXPECT_EQ(gstr("ACK"), d.commands->name);
    EXPECT_EQ(gdriverCommandText::reply, d.commands->kind);
    const gdriverCommandText* status = d.findCommand(gstr("STATUS"));
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(gdriverCommandText::command, status->kind);
    EXPECT_EQ(gstr("STATUS"), status->responseName);
    ASSERT_EQ(1u, status->parts.size());
    // The parser receives a backslash and an r and stores one carriage return, so the part is
    // three bytes long.
    EXPECT_EQ(gstr("S?\r"), status->parts[0]);
    EXPECT_EQ(gdriverCommandText::literal, status->markers[0]);
    EXPECT_EQ(gstr("EVENT"), d.messages->name);
    const gdriverMessageDefinition* alarm = d.findMessage(gstr("ALARM"));
    ASSERT_NE(nullptr, alarm);
    EXPECT_EQ(gdriverMessageDefinition::message, alarm->kind);
    EXPECT_EQ(gstr("ACK"), alarm->replyName);
    // The masks are made by reference and stay undefined until their blocks are read.
    gmaskDefinition* mask = maskTable.findElement(gstr("ALMASK"));
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(alarm->mask, mask);
    EXPECT_EQ(0, mask->defined);
    // One for STMASK and one for ALMASK. The second message naming ALMASK finds the entry already
    // made, so it is not counted again.
    EXPECT_EQ(2, undefinedReferenceCount);
    EXPECT_EQ(1, d.defined);
    EXPECT_EQ(0u, d.delay.milliseconds); // DELAY's default
}

// A repeat is answered 4, a bad value 3. ERROR_PATTERN2 and ERROR_PATTERN fill the same slot, so
// the second of them is a repeat. A refused value leaves its slot free: after "a*" the next PREFIX
// is still taken, and only the one after it is a repeat.
TEST(gdriverDefinition, DriverKeywordsRefuseBadAndRepeatedValues)
{
    gdriverDefinition d;
    EXPECT_EQ((std::vector<int>{0, 4, 3, 0, 4, 0, 4, 0, 4, 3}), answersOf(d, {{kwERROR_PATTERN2, "ERR{2}"},
                                                                              {kwERROR_PATTERN, "E"},
                                                                              {kwPREFIX, "a*"}, // can match nothing
                                                                              {kwPREFIX, "\\x02"},
                                                                              {kwPREFIX, "\\x02"},
                                                                              {kwSUFFIX, "\\r"},
                                                                              {kwSUFFIX, "\\n"},
                                                                              {kwDELAY, "0.5"},
                                                                              {kwDELAY, "1"},
                                                                              {kwTITLE, "\"unterminated"}}));
    // DELAY is given in seconds and held in milliseconds: 0.5 becomes 500, and the refused second
    // DELAY does not replace it.
    EXPECT_EQ(500u, d.delay.milliseconds);
    // The count applies to the last R only: E, R, then R twice makes "ERRR".
    EXPECT_TRUE(matchesWhole(d.errorPattern, "ERRR"));
}

// The same text goes to both keywords. Read as bytes it matches just the five characters AB{2};
// read with a count it means A followed by B twice, which matches "ABB".
TEST(gmaskDefinition, BracesAreBytesInPatternAndCountsInPattern2)
{
    gmaskDefinition plain;
    gmaskDefinition counted;
    ASSERT_EQ(setter::accepted, plain.setAttribute(kwPATTERN, gstr("AB{2}")));
    ASSERT_EQ(setter::accepted, counted.setAttribute(kwPATTERN2, gstr("AB{2}")));
    struct row {
        gmaskDefinition& mask;
        const char* bytes;
        bool matches;
    } rows[] = {{plain, "AB{2}", true}, {plain, "ABB", false}, {counted, "ABB", true}, {counted, "AB{2}", false}};
    for (const row& r : rows)
        EXPECT_EQ(r.matches, matchesWhole(r.mask.pattern, r.bytes)) << r.bytes;
}

TEST(gmaskDefinition, KeywordsAndCompleteness)
{
    gmaskDefinition m;
    EXPECT_EQ((std::vector<int>{0, 4, 3, 0, 4, 3, 3, 0, 4, 0, 3, 0, 4, 1}), answersOf(m, {{kwPATTERN2, "OK"},
                                                                                          {kwPATTERN, "OK"},
                                                                                          {kwTIMEOUT, "0"},
                                                                                          {kwTIMEOUT, "2"},
                                                                                          {kwTIMEOUT, "3"},
                                                                                          {kwBUFFER_SIZE, "0"},
                                                                                          {kwBUFFER_SIZE, "-4"},
                                                                                          {kwBUFFER_SIZE, "64"},
                                                                                          {kwBUFFER_SIZE, "65"},
                                                                                          {kwERROR_PATTERN, "NAK"},
                                                                                          {kwSUFFIX, "x, y"}, // two items
                                                                                          {kwSUFFIX, "\\r"},
                                                                                          {kwERROR_PATTERN2, "E"},
                                                                                          {kwEND, ""}}));
    // The first value taken stays: 2 seconds give 2000, and neither the later 3 nor the buffer
    // size 65 overwrites what was there.
    EXPECT_EQ(2000u, m.timeout.milliseconds);
    EXPECT_EQ(64, m.bufferSize);

    // Each case leaves out the keyword it is named after and gives the other two, so END must
    // answer incomplete for that one reason.
    struct missing {
        const char* what;
        std::initializer_list<line> lines;
    } cases[] = {
        {"BUFFER_SIZE", {{kwPATTERN, "OK"}, {kwTIMEOUT, "1"}}},
        {"TIMEOUT", {{kwPATTERN, "OK"}, {kwBUFFER_SIZE, "8"}}},
        {"PATTERN", {{kwTIMEOUT, "1"}, {kwBUFFER_SIZE, "8"}}},
    };
    for (const missing& c : cases) {
        gmaskDefinition incomplete;
        for (const line& l : c.lines)
            ASSERT_EQ(setter::accepted, incomplete.setAttribute(l.first, gstr(l.second)));
        EXPECT_EQ(setter::incomplete, incomplete.setAttribute(kwEND, gstr(""))) << c.what;
    }
}
