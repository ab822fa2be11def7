/*
 * Exercises digital registers that take their number from the replies of a device, through SOURCE
 * DIRECT, THRESHOLDS and BIT COLLECTION. A test defines a register whose RESPONSE line names a
 * port, a device and a response, then hands bytes to that response and reads the register straight
 * afterwards. The source cuts its field out of the reply by TYPE, KEY, OFFSET or LENGTH, converts
 * it, and maps, classifies or combines the result. A field that is missing or does not convert
 * puts the register in error. Tables of short definitions check the answers to wrong keywords.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registerFixture.h"
#include "drivers/gportTable.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "registers/gbitCollectionSource.h"
#include "registers/gdirectSource.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterTable.h"
#include "registers/gthresholdsSource.h"
#include "drivers/gdriverResponse.h"
#include "support/deviceReplies.h"

namespace {
using digitalReplySources = registerTest;

// A response of the pump on port NORD.
gdriverResponse& pumpResponse(const char* name) { return response("NORD", "POMPE", name); }
} // namespace

// VALUE_MAP pairs a received number with the value to hold, so the byte 0 becomes 100 while 1,
// which has no pair, is taken as it is.
TEST_F(digitalReplySources, DirectMapsTheReceivedValue)
{
    gregister* reg = nullptr;
    ASSERT_EQ(setter::complete,
              define(digitalRegisterType, "D",
                     "LEVEL NONE\nSOURCE DIRECT\nTYPE BYTE\nVALUE_MAP 0, 100\nRESPONSE NORD, POMPE, R\nEND\nEND\n", &reg));
    gregisterDigitalSupplement& d = *reg->getDigitalSupplement();
    gdriverResponse& r = pumpResponse("R");
    // The length is given because the literal alone would end at its zero byte and make an empty
    // reply.
    reply(r, std::string("\x00", 1));
    EXPECT_EQ(100u, d.value.load());
    reply(r, "\x01");
    EXPECT_EQ(1u, d.value.load()) << "a value without an entry passes unchanged";
    EXPECT_EQ(0, reg->error);
    // Ends the commands with no reply since the last one, so there is no field to read. The
    // register goes into error and asks for a refresh, although its last value was good.
    r.finishCommands();
    EXPECT_EQ(1, reg->error) << "no reply, no field";
    EXPECT_EQ(1, d.sourceNeedsRefresh());
    auto* source = dynamic_cast<gdirectSource*>(d.source.get());
    ASSERT_NE(nullptr, source);
    // 1 masks the register; the bit collection test shows 0 lifting the mask again.
    source->setResponseActivity(1);
    EXPECT_EQ(1, reg->autoMasked);
}

TEST_F(digitalReplySources, DirectWithoutMapAndItsKeywords)
{
    gregister* reg = nullptr;
    // KEY gives the text in front of the field, so in "M=7" the number is read from what follows
    // the equals sign.
    ASSERT_EQ(setter::complete,
              define(digitalRegisterType, "D",
                     "LEVEL NONE\nSOURCE DIRECT\nTYPE DECIMAL\nKEY \"M=\"\nRESPONSE NORD, POMPE, M\nEND\nEND\n", &reg));
    gdriverResponse& r = pumpResponse("M");
    // The last number is the largest a uint32_t holds, so a conversion by way of a signed 32-bit
    // integer would not bring it through.
    for (uint32_t v : {0u, 7u, 4294967295u}) {
        reply(r, "M=" + std::to_string(v));
        EXPECT_EQ(v, reg->getDigitalSupplement()->value.load());
    }
    // The key is found but no number follows it, which is an error and not a 0.
    reply(r, "M=x");
    EXPECT_EQ(1, reg->error);

    // The badValue rows end at the line that is refused. The incomplete ones end at END, where the
    // absence of TYPE or RESPONSE can first be known.
    struct row {
        const char* what;
        const char* lines;
        int answer; // to the last line
    } rows[] = {
        {"the same received value twice", "SOURCE DIRECT\nVALUE_MAP 1, 2\nVALUE_MAP 1, 3\n", setter::badValue},
        {"three numbers", "SOURCE DIRECT\nVALUE_MAP 1, 2, 3\n", setter::badValue},
        {"one number", "SOURCE DIRECT\nVALUE_MAP 1\n", setter::badValue},
        {"no TYPE", "SOURCE DIRECT\nRESPONSE NORD, POMPE, R\nEND\n", setter::incomplete},
        {"no RESPONSE", "SOURCE DIRECT\nTYPE BYTE\nEND\n", setter::incomplete},
    };
    int n = 0;
    for (const row& c : rows) {
        const std::string name = "K" + std::to_string(++n);
        EXPECT_EQ(c.answer, define(digitalRegisterType, name.c_str(), std::string("LEVEL NONE\n") + c.lines)) << c.what;
    }
    // K1 comes from the first row, whose second VALUE_MAP was refused. The register is in the
    // table all the same, with the source read so far.
    gregister* k1 = gregisterTable.findElement(gstr("K1"));
    ASSERT_NE(nullptr, k1);
    auto* source = dynamic_cast<gdirectSource*>(k1->getDigitalSupplement()->source.get());
    ASSERT_NE(nullptr, source);
    int entries = 0;
    // Counting the linked entries shows that the second pair was not added behind the first, which
    // map(1) alone might not reveal.
    for (const gvalueMapEntry* e = source->valueMap.entries.first; e; e = e->next)
        ++entries;
    EXPECT_EQ(1, entries) << "the refused pair leaves the map as it was";
    EXPECT_EQ(2u, source->valueMap.map(1));
}

TEST_F(digitalReplySources, ThresholdsClassifyTheNumber)
{
    struct row {
        const char* what;
        const char* type;
        const char* thresholds; // lines
        std::string field;
        uint32_t expected;
    } rows[] = {
        {"a real number after a blank", "DECIMAL", "THRESHOLD 10, 1\nTHRESHOLD 20, 2\n", " 12.5", 1},
        {"equal to a key", "DECIMAL", "THRESHOLD 10, 1\nTHRESHOLD 20, 2\n", "20", 2},
        {"below every key", "DECIMAL", "THRESHOLD 10, 1\nTHRESHOLD 20, 2\n", "9.99", 7},
        {"keys out of order", "DECIMAL", "THRESHOLD 20, 2\nTHRESHOLD 10, 1\n", " 12.5", 1},
        {"keys out of order, above all", "DECIMAL", "THRESHOLD 20, 2\nTHRESHOLD 10, 1\n", "25", 2},
        {"a signed byte below 0", "SIGNED BYTE", "THRESHOLD 0, 1\n", "\xFF", 7},
        {"an unsigned byte", "BYTE", "THRESHOLD 0, 1\nTHRESHOLD 255, 3\n", "\xFF", 3},
        {"BCD", "BCD\nLENGTH 2", "THRESHOLD 1000, 1\n", "\x12\x34", 1},
    };
    int n = 0;
    for (const row& c : rows) {
        const std::string name = "T" + std::to_string(++n);
        // Every row has its own response besides its own register, so a reply reaches the register
        // of that row and leaves the earlier ones alone.
        const std::string response = "R" + std::to_string(n);
        gregister* reg = nullptr;
        ASSERT_EQ(setter::complete, define(digitalRegisterType, name.c_str(),
                                           std::string("LEVEL NONE\nSOURCE THRESHOLDS\nTYPE ") + c.type + "\nBOTTOM 7\n" +
                                               c.thresholds + "RESPONSE NORD, POMPE, " + response + "\nEND\nEND\n",
                                           &reg))
            << c.what;
        reply(pumpResponse(response.c_str()), c.field);
        // Falling below every key is a normal result, so BOTTOM must come without an error.
        EXPECT_EQ(0, reg->error) << c.what;
        EXPECT_EQ(c.expected, reg->getDigitalSupplement()->value.load()) << c.what;
    }
}

TEST_F(digitalReplySources, ThresholdsRefuseWhatIsNoNumber)
{
    // The numbers fail for different reasons: 1e400 has the form of a number but exceeds the
    // largest double, about 1.8e308, and 0x1A has a low nibble of 10, which is no decimal digit.
    struct row {
        const char* what;
        const char* type;
        std::string field;
    } rows[] = {
        {"letters", "DECIMAL", "abc"},
        {"blanks only", "DECIMAL", "   "},
        {"beyond the doubles", "DECIMAL", "1e400"},
        {"a BCD nibble above 9", "BCD\nLENGTH 1", "\x1A"},
    };
    int n = 0;
    for (const row& c : rows) {
        const std::string name = "E" + std::to_string(++n);
        const std::string response = "R" + std::to_string(n);
        gregister* reg = nullptr;
        ASSERT_EQ(setter::complete, define(digitalRegisterType, name.c_str(),
                                           std::string("LEVEL NONE\nSOURCE THRESHOLDS\nTYPE ") + c.type +
                                               "\nBOTTOM 7\nTHRESHOLD 0, 1\nRESPONSE NORD, POMPE, " + response + "\nEND\nEND\n",
                                           &reg))
            << c.what;
        reply(pumpResponse(response.c_str()), c.field);
        EXPECT_EQ(1, reg->error) << c.what;
        // A field wrongly taken as 0 would reach the key 0 and give 1, and one taken as below
        // every key would give 7. The 0 shows that neither was stored.
        EXPECT_EQ(0u, reg->getDigitalSupplement()->value.load()) << c.what;
    }

    struct keywordRow {
        const char* what;
        const char* lines;
        int answer;
    } keywordRows[] = {
        {"a threshold twice", "SOURCE THRESHOLDS\nTHRESHOLD 10, 1\nTHRESHOLD 10, 2\n", setter::badValue},
        {"BOTTOM twice", "SOURCE THRESHOLDS\nBOTTOM 1\nBOTTOM 2\n", setter::givenTwice},
        {"no BOTTOM", "SOURCE THRESHOLDS\nTYPE BYTE\nTHRESHOLD 1, 1\nRESPONSE NORD, POMPE, R\nEND\n", setter::incomplete},
        {"no THRESHOLD", "SOURCE THRESHOLDS\nTYPE BYTE\nBOTTOM 1\nRESPONSE NORD, POMPE, R\nEND\n", setter::incomplete},
    };
    for (const keywordRow& c : keywordRows) {
        const std::string name = "K" + std::to_string(++n);
        EXPECT_EQ(c.answer, define(digitalRegisterType, name.c_str(), std::string("LEVEL NONE\n") + c.lines)) << c.what;
    }
}

// Two sections read different bytes of the response R and a third reads AUTRE. The register must
// change once per reply, after every section concerned has read its field, and not at all while
// one of them is in error.
TEST_F(digitalReplySources, BitCollectionSectionsOfOneReplyCombineOnceAllHaveRead)
{
    gregister* reg = nullptr;
    // From 0x05 0x30 the first section keeps 0x05 and the second, at OFFSET 1, 0x30; AUTRE has not
    // been heard and adds nothing. The collection's MASK 255 turns 0x35 into 0xCA, which is 202
    // and so has an entry in VALUE_MAP. The map works on the finished number, not on the sections.
    ASSERT_EQ(setter::complete, define(digitalRegisterType, "B",
                                       "LEVEL NONE\nVALUE_LOG_INFO\nVALUES ALL\nBASE 16\nEND\n"
                                       "SOURCE BIT COLLECTION\nMASK 255\nVALUE_MAP 202, 1\n"
                                       "SECTION\nTYPE BYTE\nMASK 15\nRESPONSE NORD, POMPE, R\nEND\n"
                                       "SECTION\nTYPE BYTE\nOFFSET 1\nMASK 240\nRESPONSE NORD, POMPE, R\nEND\n"
                                       "SECTION\nTYPE BYTE\nMASK 256\nROTATE_LEFT 8\nRESPONSE NORD, POMPE, AUTRE\nEND\n"
                                       "END\nEND\n",
                                       &reg));
    gregisterDigitalSupplement& d = *reg->getDigitalSupplement();
    reply(pumpResponse("R"), "\x05\x30");
    EXPECT_EQ(1u, d.value.load()) << "0x35 XOR 0xFF is 0xCA, which VALUE_MAP makes 1";
    EXPECT_EQ((std::vector<std::string>{"0 1"}), journalLines()) << "one value per reply, not one per section";
    // 0x8A has no entry in VALUE_MAP and passes unchanged.
    reply(pumpResponse("R"), "\x05\x70");
    EXPECT_EQ(0x8Au, d.value.load()) << "0x75 XOR 0xFF";
    // The byte 1 turned left by 8 is 0x100, the one bit this section keeps. With the 0x75 held
    // from R it makes 0x175, and XOR 0xFF gives 0x18A.
    reply(pumpResponse("AUTRE"), "\x01");
    EXPECT_EQ(0x18Au, d.value.load()) << "another reply combines with what the others hold";

    reply(pumpResponse("R"), "\x05"); // the second section's byte is missing
    EXPECT_EQ(1, reg->error);
    EXPECT_EQ(0x18Au, d.value.load());
    // Taken at once, this 0 would make the value 0x8A. The section of AUTRE does read it, as the
    // next reply to R shows: with the old 0x100 the result there would be 0x100 and not 0.
    reply(pumpResponse("AUTRE"), std::string("\x00", 1));
    EXPECT_EQ(0x18Au, d.value.load()) << "a section in error holds the value back";
    reply(pumpResponse("R"), "\x0F\xF0");
    EXPECT_EQ(0, reg->error);
    EXPECT_EQ(0u, d.value.load()) << "0xFF XOR 0xFF: nothing of the reply that lacked a field";
    // An incomplete reply followed by a complete one. The 5 read from the first must leave no
    // trace in the second, where the sections give 0x01 and 0x10.
    reply(pumpResponse("R"), "\x05");
    reply(pumpResponse("R"), "\x01\x10");
    EXPECT_EQ(0xEEu, d.value.load()) << "0x11 XOR 0xFF, whichever section reads first";

    auto* source = dynamic_cast<gregisterBitCollection*>(d.source.get());
    ASSERT_NE(nullptr, source);
    // The mask follows the sections together. Clearing section 0, which was not masked, changes
    // nothing while section 2 still is, and the register is released when section 2 is cleared.
    dynamic_cast<gbitCollectionReplySection&>(*source->sections.at(2)).setResponseActivity(1);
    EXPECT_EQ(1, reg->autoMasked);
    dynamic_cast<gbitCollectionReplySection&>(*source->sections.at(0)).setResponseActivity(0);
    EXPECT_EQ(1, reg->autoMasked) << "while any section's response has stopped";
    dynamic_cast<gbitCollectionReplySection&>(*source->sections.at(2)).setResponseActivity(0);
    EXPECT_EQ(0, reg->autoMasked);
}

TEST_F(digitalReplySources, BitCollectionRotatesAndItsKeywords)
{
    gregister* reg = nullptr;
    // A negative count turns right: 0x30 becomes 0x03, of which MASK 15 keeps 3. Masking before
    // turning would have left 0.
    ASSERT_EQ(setter::complete, define(digitalRegisterType, "B",
                                       "LEVEL NONE\nSOURCE BIT COLLECTION\nSECTION\nTYPE BYTE\nMASK 15\nROTATE_LEFT -4\nRESPONSE "
                                       "NORD, POMPE, R\nEND\nEND\nEND\n",
                                       &reg));
    reply(pumpResponse("R"), "\x30");
    EXPECT_EQ(3u, reg->getDigitalSupplement()->value.load());

    // A row that ends inside a section can get accepted at best, since complete is the answer to
    // the END that closes the register. A section's MASK takes an optional second number, hence
    // "MASK 3, 1" passes, while a MASK of 0 would keep no bit and is refused.
    struct row {
        const char* what;
        const char* lines;
        int answer; // to the last line
    } rows[] = {
        {"MASK twice", "SOURCE BIT COLLECTION\nMASK 1\nMASK 2\n", setter::givenTwice},
        {"a MASK that is no number", "SOURCE BIT COLLECTION\nMASK x\n", setter::badValue},
        {"SECTION with a value", "SOURCE BIT COLLECTION\nSECTION 1\n", setter::badValue},
        {"no SECTION", "SOURCE BIT COLLECTION\nEND\n", setter::incomplete},
        {"a section without MASK", "SOURCE BIT COLLECTION\nSECTION\nTYPE BYTE\nRESPONSE NORD, POMPE, R\nEND\n",
         setter::incomplete},
        {"a section MASK of 0", "SOURCE BIT COLLECTION\nSECTION\nMASK 0\n", setter::badValue},
        {"a section MASK with a pattern", "SOURCE BIT COLLECTION\nSECTION\nMASK 3, 1\n", setter::accepted},
        {"ROTATE_LEFT beyond 31", "SOURCE BIT COLLECTION\nSECTION\nROTATE_LEFT 32\n", setter::badValue},
        {"ROTATE_LEFT twice", "SOURCE BIT COLLECTION\nSECTION\nROTATE_LEFT 1\nROTATE_LEFT 1\n", setter::givenTwice},
        {"a section mapped twice", "SOURCE BIT COLLECTION\nVALUE_MAP 1, 2\nVALUE_MAP 1, 3\n", setter::badValue},
    };
    int n = 0;
    for (const row& c : rows) {
        // Refused registers can remain in the table, as K1 does in the DIRECT test, so every row
        // needs a name of its own.
        const std::string name = "K" + std::to_string(++n);
        EXPECT_EQ(c.answer, define(digitalRegisterType, name.c_str(), std::string("LEVEL NONE\n") + c.lines)) << c.what;
    }
}
