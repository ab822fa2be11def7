#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "definition/g2command.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2replyMatcher.h"
#include "drivers/g2serialTransaction.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"

namespace {

using line = std::pair<int32_t, const char*>;

// A template whose reply is a two-byte count and ";", and whose error reply is "ER", a fault
// code in two hex digits and ";".
class replyMatcher : public ::testing::Test {
protected:
    gdriver driver;
    g2commandResponseTemplate crTemplate;
    g2command command;
    g2driverParameterValueHashtable request;

    void SetUp() override
    {
        undefinedReferenceCount = 0;
        crTemplate.owner = &driver;
        const line lines[] = {
            {kwRESPONSE_ELEMENT, "NUMERICAL VALUE"}, {kwNAME, "COUNT"}, {kwTYPE, "MULTIBYTE LO-HI"}, {kwWIDTH, "2"}, {kwEND, ""},
            {kwRESPONSE_ELEMENT, "REGEXP"}, {kwPATTERN, "\";\""}, {kwEND, ""},
            {kwERROR_ELEMENT, "REGEXP"}, {kwPATTERN, "\"ER\""}, {kwEND, ""},
            {kwERROR_ELEMENT, "NUMERICAL ERROR CODE"}, {kwNAME, "FAULT"}, {kwTYPE, "HEX"}, {kwWIDTH, "2"}, {kwEND, ""},
            {kwERROR_ELEMENT, "REGEXP"}, {kwPATTERN, "\";\""}, {kwEND, ""},
            {kwBUFFER_SIZE, "8"}, {kwDELAY, "1"},
        };
        for (const line& l : lines)
            ASSERT_EQ(setter::accepted, crTemplate.parseAttribute(l.first, gstr(l.second))) << l.second;
        ASSERT_EQ(setter::complete, crTemplate.parseAttribute(kwEND, gstr("")));
        command.owner = &driver;
        command.commandTemplate = &crTemplate;
    }
    void TearDown() override { undefinedReferenceCount = 0; }

    // Feeds the bytes; the outcome after each.
    static std::string feed(g2replyMatcher& m, const std::string& bytes)
    {
        std::string outcomes;
        for (char c : bytes)
            outcomes += static_cast<char>('0' + m.take(c));
        return outcomes;
    }
};

TEST_F(replyMatcher, AReplyAfterNoiseLongerThanTheBuffer)
{
    g2serialTransaction run(command, nullptr, nullptr);
    g2replyMatcher m(run, crTemplate, crTemplate.bufferSize);
    EXPECT_EQ(std::string(14, '0') + "7", feed(m, std::string(12, 'x') + "\x34\x12;"));
    ASSERT_NE(nullptr, run.findValue(gstr("COUNT")));
    EXPECT_EQ(4660u, run.findValue(gstr("COUNT"))->integer);
    EXPECT_EQ("xxxxx\x34\x12;", std::string(m.received().c_str()));

    m.reset();
    EXPECT_EQ(nullptr, run.findValue(gstr("COUNT")));
    EXPECT_EQ("0", feed(m, "\x01")) << "one byte is not a count";
    EXPECT_EQ(nullptr, run.findValue(gstr("COUNT"))) << "a failed attempt leaves no value";
}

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

TEST_F(replyMatcher, NoBufferNoMatch)
{
    g2serialTransaction run(command, nullptr, nullptr);
    g2replyMatcher m(run, crTemplate, 0);
    EXPECT_EQ("0000", feed(m, "AB;;"));
    EXPECT_TRUE(m.received().isEmpty());
}

TEST_F(replyMatcher, ParameterTextSortsByName)
{
    gtypedValue* b = request.defineElement(gstr("B"), undefinedReferenceCount);
    b->kind = 2;
    b->integer = 3;
    gtypedValue* a = request.defineElement(gstr("A"), undefinedReferenceCount);
    a->kind = 4;
    a->text = "x\r";
    g2serialTransaction run(command, nullptr, &request);
    g2replyMatcher m(run, crTemplate, 8);
    EXPECT_STREQ(" (A = « x\\r », B = 3)", m.parameterText().c_str());

    g2serialTransaction bare(command, nullptr, nullptr);
    g2replyMatcher none(bare, crTemplate, 8);
    EXPECT_TRUE(none.parameterText().isEmpty());
}

}
