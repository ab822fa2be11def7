/*
 * Checks how a matcher turns a stream of reply bytes into an outcome, named values and a record of
 * the exchange. The fixture parses one template that has both a normal and an error reply, and the
 * tests bind a matcher to a transaction, which holds the values and error codes that a match
 * reads. Bytes arrive one at a time through feed, or from a simulated device through receive,
 * which also sets the port's deadline. The matcher is reset before it takes another reply, because
 * reset also clears what the last match left in the transaction.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "stationobjects/g2command.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2replyMatcher.h"
#include "drivers/g2serialTransaction.h"
#include "drivers/jserialPort.h"
#include "platform/clock.h"
#include "drivers/gcustomPollInfo.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gnamedValueElement.h"
#include "support/deviceSimulator.h"
#include "support/testJournal.h"

namespace {

using line = std::pair<int32_t, const char*>;

// A template whose reply is a two-byte count and ";", and whose error reply is "ER", a fault
// code in two hex digits and ";".
class replyMatcher : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the template and the command below keep pointers to
    // it.
    gdriver driver;
    g2commandResponseTemplate crTemplate;
    g2command command;
    g2driverParameterValueHashtable request;

    void SetUp() override
    {
        undefinedReferenceCount = 0;
        crTemplate.owner = &driver;
        // Lines between an element's opening and its kwEND describe that element, so their order
        // matters. The two after the last element belong to the template itself.
        const line lines[] = {
            {kwRESPONSE_ELEMENT, "NUMERICAL VALUE"},
            {kwNAME, "COUNT"},
            {kwTYPE, "MULTIBYTE LO-HI"},
            {kwWIDTH, "2"},
            {kwEND, ""},
            {kwRESPONSE_ELEMENT, "REGEXP"},
            {kwPATTERN, "\";\""},
            {kwEND, ""},
            {kwERROR_ELEMENT, "REGEXP"},
            {kwPATTERN, "\"ER\""},
            {kwEND, ""},
            {kwERROR_ELEMENT, "NUMERICAL ERROR CODE"},
            {kwNAME, "FAULT"},
            {kwTYPE, "HEX"},
            {kwWIDTH, "2"},
            {kwEND, ""},
            {kwERROR_ELEMENT, "REGEXP"},
            {kwPATTERN, "\";\""},
            {kwEND, ""},
            {kwBUFFER_SIZE, "8"},
            {kwDELAY, "1"},
        };
        for (const line& l : lines)
            ASSERT_EQ(setter::accepted, crTemplate.parseAttribute(l.first, gstr(l.second))) << l.second;
        // The kwEND of an element gives accepted; this one closes the template and gives complete.
        ASSERT_EQ(setter::complete, crTemplate.parseAttribute(kwEND, gstr("")));
        command.owner = &driver;
        command.commandTemplate = &crTemplate;
    }
    void TearDown() override { undefinedReferenceCount = 0; }

    // Feeds the bytes; the outcome after each.
    static std::string feed(g2replyMatcher& m, const std::string& bytes)
    {
        // One digit for each byte: 0 while nothing has matched, 7 for a valid reply, 8 for an
        // error reply. The digits are the enumerators' values, so renumbering them changes the
        // expected strings.
        std::string outcomes;
        for (char c : bytes)
            outcomes += static_cast<char>('0' + static_cast<int32_t>(m.take(c)));
        return outcomes;
    }
};

TEST_F(replyMatcher, AReplyAfterNoiseLongerThanTheBuffer)
{
    g2serialTransaction run(command, nullptr, nullptr);
    g2replyMatcher m(run, crTemplate, crTemplate.bufferSize);
    // Fifteen bytes pass through a buffer of eight, so the oldest seven are dropped and five of
    // the twelve x remain before the reply. The low byte comes first: 0x34 + 0x12 * 256 = 52 +
    // 4608 = 4660.
    EXPECT_EQ(std::string(14, '0') + "7", feed(m, std::string(12, 'x') + "\x34\x12;"));
    ASSERT_NE(nullptr, run.findValue(gstr("COUNT")));
    EXPECT_EQ(4660u, run.findValue(gstr("COUNT"))->integer);
    EXPECT_EQ("xxxxx\x34\x12;", std::string(m.received().c_str()));

    m.reset();
    EXPECT_EQ(nullptr, run.findValue(gstr("COUNT")));
    EXPECT_EQ("0", feed(m, "\x01")) << "one byte is not a count";
    EXPECT_EQ(nullptr, run.findValue(gstr("COUNT"))) << "a failed attempt leaves no value";
}

// The error list reads the hex digits "1F" as 31. The reply list could take the same two bytes as
// a count, but COUNT must stay undefined: the losing list leaves no value behind.
TEST_F(replyMatcher, TheErrorReplyWinsOnTheSameByte)
{
    g2serialTransaction run(command, nullptr, nullptr);
    g2replyMatcher m(run, crTemplate, crTemplate.bufferSize);
    // "1F;" is also a count of two bytes and ";": both lists complete on the last byte.
    EXPECT_EQ("00008", feed(m, "ER1F;"));
    ASSERT_NE(nullptr, run.findErrorCode(gstr("FAULT")));
    EXPECT_EQ(31u, run.findErrorCode(gstr("FAULT"))->integer);
    EXPECT_EQ(nullptr, run.findValue(gstr("COUNT")));
}

// With a buffer of eight, "AB;" would be a complete reply. With size 0 no byte is kept, so nothing
// can match and the outcome stays 0.
TEST_F(replyMatcher, NoBufferNoMatch)
{
    g2serialTransaction run(command, nullptr, nullptr);
    g2replyMatcher m(run, crTemplate, 0);
    EXPECT_EQ("0000", feed(m, "AB;;"));
    EXPECT_TRUE(m.received().isEmpty());
}

TEST_F(replyMatcher, ParameterTextSortsByName)
{
    // B is defined before A, so the expected order can't come from the order of insertion. Text is
    // put in quotation marks with its carriage return spelled out as a backslash and r, while a
    // number stands bare.
    gtypedValue* b = request.defineElement(gstr("B"), undefinedReferenceCount);
    b->kind = valueKind::digital;
    b->integer = 3;
    gtypedValue* a = request.defineElement(gstr("A"), undefinedReferenceCount);
    a->kind = valueKind::string;
    a->text = "x\r";
    g2serialTransaction run(command, nullptr, &request);
    g2replyMatcher m(run, crTemplate, 8);
    EXPECT_STREQ(" (A = \xab\xa0x\\r\xa0\xbb, B = 3)", m.parameterText().c_str());

    g2serialTransaction bare(command, nullptr, nullptr);
    g2replyMatcher none(bare, crTemplate, 8);
    EXPECT_TRUE(none.parameterText().isEmpty());
}

TEST_F(replyMatcher, ReceiveReadsThePortUntilAnOutcome)
{
    deviceSimulator device;
    jserialPort port;
    // The port is opened before the clock is replaced: a failed ASSERT returns at once and would
    // otherwise leave the local clock installed.
    ASSERT_EQ(1, port.device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
    gmanualClock clock;
    gclock* previous = gclock::install(&clock);
    clock.ticks = 1000;
    g2serialTransaction run(command, nullptr, nullptr);
    g2replyMatcher m(run, crTemplate, crTemplate.bufferSize);

    device.send("noise\x34\x12;");
    EXPECT_EQ(exchangeOutcome::validReply, m.receive(port, gtimeout(500), gstr("PUMP")));
    // The deadline is the clock's time plus the wait: 1000 + 500.
    EXPECT_EQ(1500u, port.snapshot().replyDeadline);
    EXPECT_EQ(4660u, run.findValue(gstr("COUNT"))->integer);

    // A wait beyond the signed tick difference would read as passed at once.
    m.reset();
    device.send("ER1F;");
    EXPECT_EQ(exchangeOutcome::errorReply, m.receive(port, gtimeout::forever, gstr("PUMP")));
    // An endless wait is cut to longestReplyWait, so that the signed difference checked next stays
    // positive.
    EXPECT_EQ(1000u + g2replyMatcher::longestReplyWait, port.snapshot().replyDeadline);
    EXPECT_LT(0, static_cast<int32_t>(port.snapshot().replyDeadline - getTickCount()));

    m.reset();
    // A single byte completes neither list, and with a wait of 0 the deadline is already the
    // present tick, so receive gives up without the clock moving.
    device.send("\x01");
    EXPECT_EQ(exchangeOutcome::noReply, m.receive(port, gtimeout(0), gstr("PUMP"))) << "the deadline has passed";
    // The installed clock is a local of this test, so it has to be taken out before the test
    // returns.
    gclock::install(previous);
}

TEST_F(replyMatcher, AValueGivenTwiceEndsTheExchangeAsNoReply)
{
    // Two elements that read into one name: a file cannot say so, the fixture can.
    g2commandResponseTemplate twice;
    twice.owner = &driver;
    const line lines[] = {
        {kwRESPONSE_ELEMENT, "NUMERICAL VALUE"}, {kwNAME, "N"},    {kwTYPE, "BYTE"}, {kwWIDTH, "1"}, {kwEND, ""},
        {kwRESPONSE_ELEMENT, "NUMERICAL VALUE"}, {kwTYPE, "BYTE"}, {kwWIDTH, "1"},
    };
    for (const line& l : lines)
        ASSERT_EQ(setter::accepted, twice.parseAttribute(l.first, gstr(l.second))) << l.second;
    // The second element is in the list as soon as its block opens. Its entry is pointed at that
    // of N before the block's kwEND.
    auto* second = static_cast<gnamedValueElement*>(twice.responseElements.elements.data[1]);
    second->entry = twice.responseElements.namedValues.findElement(gstr("N"));
    ASSERT_EQ(setter::accepted, twice.parseAttribute(kwEND, gstr("")));
    for (const line& l : {line{kwRESPONSE_ELEMENT, "REGEXP"}, line{kwPATTERN, "\";\""}, line{kwEND, ""}})
        ASSERT_EQ(setter::accepted, twice.parseAttribute(l.first, gstr(l.second)));

    deviceSimulator device;
    jserialPort port;
    ASSERT_EQ(1, port.device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
    testJournal journal;
    g2serialTransaction run;
    g2replyMatcher m(run, twice, 8);
    // The first byte gives N the value 1 and the second tries to give it 2, which is refused. The
    // reply is then reported as noReply although its bytes fit the pattern.
    device.send("\x01\x02;");
    EXPECT_EQ(exchangeOutcome::noReply, m.receive(port, gtimeout(2000), gstr("PUMP")));
    std::vector<std::string> texts = journal.lines();
    ASSERT_EQ(1u, texts.size());
    // The journal line is compared from after its first " - ", which leaves out whatever stands
    // before the message.
    EXPECT_EQ("Réponse de PUMP rejetée\u00a0: la valeur «\u00a0N\u00a0» y figure deux fois",
              texts[0].substr(texts[0].find(" - ") + 3));

    // The next reply starts afresh.
    m.reset();
    EXPECT_TRUE(run.duplicateValue().isNull());
    EXPECT_EQ("0", feed(m, "\x01"));
}

TEST_F(replyMatcher, TheOutcomeGoesToTheTasksRecord)
{
    ASSERT_EQ(setter::accepted, driver.parseAttribute(kwERROR_HANDLING, gstr("FAULT, NUMERICAL VALUE")));
    driver.openChild = nullptr;
    g2serialTransaction run(command, nullptr, nullptr);
    g2replyMatcher m(run, crTemplate, crTemplate.bufferSize);

    gcustomPollInfo valid;
    ASSERT_EQ("0007", feed(m, "x\x34\x12;"));
    m.recordOutcome(valid, exchangeOutcome::validReply);
    EXPECT_EQ(exchangeOutcome::validReply, valid.outcome);
    ASSERT_NE(nullptr, valid.firstReply);
    EXPECT_EQ(valid.findReply(gstr("COUNT")), valid.firstReply);
    // The record keeps the bytes as received, not the number 4660 that they stand for.
    EXPECT_EQ(std::string("\x34\x12"), valid.firstReply->text.c_str());
    EXPECT_EQ(1, valid.replies.countEntries()) << "only elements that carry a value";
    EXPECT_EQ(nullptr, valid.lastError);

    gcustomPollInfo failed;
    m.reset();
    ASSERT_EQ("00008", feed(m, "ER1F;"));
    m.recordOutcome(failed, exchangeOutcome::errorReply);
    EXPECT_EQ(exchangeOutcome::errorReply, failed.outcome);
    ASSERT_NE(nullptr, failed.lastError);
    EXPECT_EQ(failed.findError(gstr("FAULT")), failed.lastError);
    EXPECT_EQ(fieldForm::number, failed.lastError->form);
    EXPECT_EQ(31u, failed.lastError->number);
    EXPECT_EQ(nullptr, failed.firstReply);

    gcustomPollInfo silent;
    // There is no reset since the error reply, yet the FAULT it read must not reach the record of
    // an exchange that ended without a reply.
    m.recordOutcome(silent, exchangeOutcome::noReply);
    EXPECT_EQ(exchangeOutcome::noReply, silent.outcome);
    EXPECT_EQ(0, silent.errors.countEntries());
    // Set to something else first, so that the return to validReply is seen to come from clear.
    silent.outcome = exchangeOutcome::errorReply;
    silent.clear();
    EXPECT_EQ(exchangeOutcome::validReply, silent.outcome);
}

}
