/*
 * Checks how a message field cuts its bytes out of a reply and, for numeric fields, turns them
 * into a number. Keyword lines set up a field, and a RESPONSE line also hooks it to a response.
 * locate ends in fieldFound or fieldMissing, and a numeric field's decode ends in value or
 * valueFailure; the two recording classes override these endings and keep them as strings, so a
 * test compares the whole sequence of calls. RESPONSE lines add to station tables shared by the
 * tests, which the fixture empties afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "drivers/gdriverResponse.h"
#include "stationobjects/gmessageField.h"
#include "stationobjects/gnumericField.h"

namespace {

// Notes what the field found: "found <bytes>" or "missing".
class noteField : public gmessageField {
public:
    std::vector<std::string> heard;
    // The length is used because a reply may hold NUL bytes; a string built from the pointer alone
    // would stop at the first one.
    void fieldFound(const char* bytes, int32_t n) override
    {
        heard.push_back("found " + std::string(bytes, static_cast<size_t>(n)));
    }
    void setResponseActivity(int32_t flag) override { heard.push_back("stale " + std::to_string(flag)); }
    void fieldMissing() override { heard.push_back("missing"); }
};

// Records each decoded number as signed decimal text, so a value with all 32 bits set shows up as
// -1. Activity calls are dropped to keep heard down to decode results.
class noteNumber : public gnumericField {
public:
    std::vector<std::string> heard;
    void value(int32_t v) override { heard.push_back(std::to_string(v)); }
    void valueFailure() override { heard.push_back("failure"); }
    void setResponseActivity(int32_t) override {}
};

class messageFields : public ::testing::Test {
protected:
    // The tables and the undefined count outlive a test. Without this, names left behind by one
    // test would already be there for the next, and the count of 3 expected further down would not
    // hold.
    void TearDown() override
    {
        emptyStationTables();
        undefinedReferenceCount = 0;
    }
};

} // namespace

// A line that is accepted is sent again to the same field, which must then answer givenTwice.
// Offset 2147483647 is refused since that value marks an offset not given. LENGTH 0 is refused
// although a stored length of 0 means up to the end of the reply.
TEST_F(messageFields, KeywordsAndTheirRefusals)
{
    struct keywordCase {
        const char* name;
        int32_t token;
        const char* value;
        int expected;
    } cases[] = {
        {"key", kwKEY, "\"T=\"", setter::accepted},
        {"key with a second item", kwKEY, "A, B", setter::badValue},
        {"length", kwLENGTH, "2", setter::accepted},
        {"length 0", kwLENGTH, "0", setter::badValue},
        {"length and more", kwLENGTH, "2, 3", setter::badValue},
        {"negative offset", kwOFFSET, "-2", setter::accepted},
        {"offset at the not-given mark", kwOFFSET, "2147483647", setter::badValue},
        {"offset text", kwOFFSET, "two", setter::badValue},
        {"response", kwRESPONSE, "NORTH, PUMP, STATUS", setter::accepted},
        {"response of two names", kwRESPONSE, "NORTH, PUMP", setter::badValue},
        {"response with an empty device", kwRESPONSE, "NORTH, \"\", STATUS", setter::badValue},
        {"response with a fourth name", kwRESPONSE, "NORTH, PUMP, STATUS, X", setter::badValue},
        {"another keyword", kwTYPE, "BYTE", setter::unknown},
    };
    for (const keywordCase& c : cases) {
        noteField f;
        EXPECT_EQ(c.expected, f.setAttribute(c.token, gstr(c.value))) << c.name;
        if (c.expected == setter::accepted) {
            EXPECT_EQ(setter::givenTwice, f.setAttribute(c.token, gstr(c.value))) << c.name << " twice";
        }
    }
}

TEST_F(messageFields, ResponseNamesPortDeviceAndResponseAndChainsFieldsNewestFirst)
{
    noteField a, b, c;
    // All three lines name the same port, device and response, so the count below is 3 and not 9:
    // the second and third field meet the entries the first one created.
    for (noteField* f : {&a, &b, &c})
        ASSERT_EQ(setter::accepted, f->setAttribute(kwRESPONSE, gstr("NORTH, PUMP, STATUS")));
    // Port, device and response wait for their definitions.
    EXPECT_EQ(3, undefinedReferenceCount);
    jserialPort* port = gportTable.findElement(gstr("NORTH"));
    // The next line goes through the port pointer, so a null has to end the test here.
    ASSERT_NE(nullptr, port);
    gdriverResponse* r = port->devices.findElement(gstr("PUMP"))->responses.findElement(gstr("STATUS"));
    ASSERT_EQ(r, a.response);
    // The reply OK reaches each hooked field, and finishCommands then adds a missing to each; the
    // comparison below depends on this order of the two calls.
    r->applyToCommands(gstr("OK"));
    r->finishCommands();
    for (noteField* f : {&a, &b, &c})
        EXPECT_EQ((std::vector<std::string>{"found OK", "missing"}), f->heard);
    // listeners is the head of the chain and a new field goes in front, so fields hooked in the
    // order a, b, c stand as c, b, a.
    EXPECT_EQ(&c, r->listeners);
    EXPECT_EQ(&b, c.nextField);
    EXPECT_EQ(&a, b.nextField);
}

// The field starts at offset from the reply's first byte or, with a key, from the byte after the
// key. In ST=04 the key = ends at 3, so offset -2 starts at 1 and length 2 gives T=, while offset
// -4 would start at -1 and is missing. A field must hold at least one byte and lie wholly inside
// the reply: offset 3 with length 3 needs 6 bytes where there are 5.
TEST_F(messageFields, LocateCutsTheFieldOrReportsItMissing)
{
    struct locateCase {
        const char* name;
        const char* key; // null: no KEY
        // The extreme offsets test the range check itself: INT_MAX - 1 plus a length of 2 does not
        // fit 32 bits, and a sum that wrapped to a negative number could pass for one inside the
        // reply.
        int32_t offset;
        int32_t length;
        std::string reply;
        const char* expected;
    } cases[] = {
        {"whole reply", nullptr, 0, 0, "ST=04", "found ST=04"},
        {"offset and length", nullptr, 3, 2, "ST=04", "found 04"},
        {"offset to the end", nullptr, 3, 0, "ST=04", "found 04"},
        {"after the key", "\"T=\"", 0, 1, "ST=04", "found 0"},
        {"back from the key's end", "\"=\"", -2, 2, "ST=04", "found T="},
        {"key absent", "\"X=\"", 0, 0, "ST=04", "missing"},
        {"before the reply", "\"=\"", -4, 1, "ST=04", "missing"},
        {"length past the end", nullptr, 3, 3, "ST=04", "missing"},
        {"offset at the end", nullptr, 5, 0, "ST=04", "missing"},
        {"huge offset", nullptr, INT_MAX - 1, 2, "ST=04", "missing"},
        {"huge negative offset", "\"=\"", INT_MIN, 2, "ST=04", "missing"},
        {"empty reply", nullptr, 0, 0, "", "missing"},
        {"bytes after a NUL", nullptr, 2, 0, std::string("A\0BC", 4), "found BC"},
    };
    for (const locateCase& c : cases) {
        noteField f;
        if (c.key) {
            ASSERT_EQ(setter::accepted, f.setAttribute(kwKEY, gstr(c.key))) << c.name;
        }
        // Set directly because a LENGTH line of 0 is refused, while the table needs 0 for fields
        // that run to the reply's end.
        f.offset = c.offset;
        f.length = c.length;
        f.locate(c.reply.data(), static_cast<int32_t>(c.reply.size()));
        EXPECT_EQ(std::vector<std::string>{c.expected}, f.heard) << c.name;
    }
}

// Mind the byte order when changing decode: bigEndian takes the last byte as the high one, so 12
// 34 is read as 0x3412, 13330, and littleEndian reads the same bytes as 0x1234, 4660.
TEST_F(messageFields, NumericEncodings)
{
    struct decodeCase {
        const char* name;
        int32_t type;
        // Digit text may fill all 32 bits: decimal 4294967295 comes back as -1 and one more fails.
        // In octal the limit is a 3 followed by ten 7s, in binary it is 32 digits. BCD differs:
        // the digits 4294967295 in five bytes are a failure.
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"byte", gnumericField::byte, "\xFF", "255"},
        {"signed byte", gnumericField::signedByte, "\xFF", "-1"},
        {"big endian takes the last byte high", gnumericField::bigEndian, "\x12\x34", "13330"},
        {"little endian takes the first byte high", gnumericField::littleEndian, "\x12\x34", "4660"},
        {"signed big endian", gnumericField::signedBigEndian, std::string("\x00\x80", 2), "-32768"},
        {"signed little endian", gnumericField::signedLittleEndian, "\xFF\xFE", "-2"},
        {"four bytes", gnumericField::littleEndian, "\xFF\xFF\xFF\xFF", "-1"},
        {"bcd", gnumericField::bcd, "\x12\x34", "1234"},
        {"bcd beyond 32 bits", gnumericField::bcd, "\x42\x94\x96\x72\x95", "failure"},
        {"bcd nibble above 9", gnumericField::bcd, "\x1A", "failure"},
        {"decimal after blanks", gnumericField::decimal, "  42abc", "42"},
        {"decimal starting with a letter", gnumericField::decimal, "a42", "failure"},
        {"decimal of blanks", gnumericField::decimal, "   ", "failure"},
        {"decimal largest", gnumericField::decimal, "4294967295", "-1"},
        {"decimal too large", gnumericField::decimal, "4294967296", "failure"},
        {"hex", gnumericField::hex, "ffffffff", "-1"},
        {"hex too large", gnumericField::hex, "100000000", "failure"},
        {"binary of 32 digits", gnumericField::binary, "1" + std::string(31, '0'), "-2147483648"},
        {"binary of 33 digits", gnumericField::binary, "1" + std::string(32, '0'), "failure"},
        {"octal largest", gnumericField::octal, "3" + std::string(10, '7'), "-1"},
        {"octal too large", gnumericField::octal, "4" + std::string(10, '0'), "failure"},
    };
    for (const decodeCase& c : cases) {
        noteNumber f;
        f.type = c.type;
        f.decode(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(std::vector<std::string>{c.expected}, f.heard) << c.name;
    }
}

// The leading blank counts towards the length, so the three bytes are blank, 1 and 7, and octal 17
// is 15. A decode that ran on into the next digit would read octal 175 and give 125.
TEST_F(messageFields, TextDigitsStopAtTheFieldsEnd)
{
    noteNumber f;
    ASSERT_EQ(setter::accepted, f.setAttribute(kwTYPE, gstr("OCTAL")));
    f.offset = 0;
    f.length = 3;
    const std::string reply = " 175"; // the field is " 17"; the reply's next byte is 5
    f.locate(reply.data(), static_cast<int32_t>(reply.size()));
    EXPECT_EQ(std::vector<std::string>{"15"}, f.heard);
}

// Complete takes a type, a response and a length that suits the type. BYTE and HEX get by without
// a length, BCD and the endian types do not; an endian type takes four bytes but not five.
TEST_F(messageFields, NumericTypeAndCompleteness)
{
    struct completeCase {
        const char* name;
        const char* type;
        int32_t length;
        bool response;
        int expected;
    } cases[] = {
        {"byte", "BYTE", 0, true, 1},
        {"byte of two", "BYTE", 2, true, 0},
        {"little endian without length", "LITTLE ENDIAN", 0, true, 0},
        {"signed big endian of four", "SIGNED BIG ENDIAN", 4, true, 1},
        {"big endian of five", "BIG ENDIAN", 5, true, 0},
        {"bcd", "BCD", 3, true, 1},
        {"bcd of one byte", "BCD", 1, true, 1},
        {"bcd without length", "BCD", 0, true, 0},
        {"hex without length", "HEX", 0, true, 1},
        {"no response", "DECIMAL", 0, false, 0},
        {"no type", nullptr, 0, true, 0},
    };
    for (const completeCase& c : cases) {
        noteNumber f;
        if (c.type) {
            ASSERT_EQ(setter::accepted, f.setAttribute(kwTYPE, gstr(c.type))) << c.name;
        }
        f.length = c.length;
        if (c.response) {
            ASSERT_EQ(setter::accepted, f.setAttribute(kwRESPONSE, gstr("P, D, R")));
        }
        // Closing the field replaces the not-given offset with 0, which the next line checks.
        f.setDefaults();
        EXPECT_EQ(0, f.offset);
        EXPECT_EQ(c.expected, f.isComplete()) << c.name;
    }
    // Refused lines do not use up the keyword: HEX is still accepted after two bad values, and
    // only then is another TYPE given twice. The letter item that gnumberField takes after HEX is
    // refused here.
    noteNumber f;
    EXPECT_EQ(setter::badValue, f.setAttribute(kwTYPE, gstr("HEX, A")));
    EXPECT_EQ(setter::badValue, f.setAttribute(kwTYPE, gstr("ALARM")));
    EXPECT_EQ(setter::accepted, f.setAttribute(kwTYPE, gstr("HEX")));
    EXPECT_EQ(setter::givenTwice, f.setAttribute(kwTYPE, gstr("BCD")));
}
