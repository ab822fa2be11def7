/*
 * Feeds keyword lines to a gchecksumDefinition and checks how each is answered, whether the
 * definition is complete, and what 32-bit value it computes over a string of bytes. Lines go
 * through define(), which gives them to the checksum or, while a PROGRAM block is open, to the
 * embedding block. A PROCESSOR checksum takes its value from a program found by name in the
 * fixture's driver, so program() has to define it there before compute() can succeed. Accepting
 * lines, being complete and computing are separate stages, and a definition can pass one and fail
 * the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/gchecksumDefinition.h"
#include "stationobjects/gdriver.h"

namespace {

using line = std::pair<int32_t, const char*>;

// A driver whose programs a checksum may run, and the block that embeds the checksum.
class checksumDefinition : public ::testing::Test {
protected:
    gdriver driver;
    gparseObject block;

    // The count lives outside the fixture, so it is zeroed on both sides of a test to keep one
    // test's leftovers out of another's.
    void SetUp() override { undefinedReferenceCount = 0; }
    void TearDown() override { undefinedReferenceCount = 0; }

    // The lines as the embedding block forwards them: while the program call is open it takes
    // them itself. The first answer that is not 0, else 0.
    int define(gchecksumDefinition& checksum, const std::vector<line>& lines)
    {
        for (const line& l : lines) {
            gstr value(l.second);
            // The route is chosen again for each line because a line can open or close the child.
            // An empty PROGRAM line goes to the checksum and opens it, the next PROGRAM line names
            // the program inside it, and after END a COMPLEMENT reaches the checksum again.
            int result =
                block.openChild ? block.parseAttribute(l.first, value) : checksum.setAttribute(block, &driver, l.first, value);
            if (result != setter::accepted)
                return result;
        }
        return setter::accepted;
    }
    void program(const char* name, const char* code)
    {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_EQ(setter::accepted, driver.parseAttribute(kwPROGRAM, gstr(name)));
        ASSERT_EQ(setter::accepted, driver.parseAttribute(kwCODE, gstr(code)));
        ASSERT_EQ(setter::accepted, driver.parseAttribute(kwEND, gstr("")));
    }
};

TEST_F(checksumDefinition, ComputesEachAlgorithm)
{
    // The customary check input for CRCs, so the expected CRC values can be compared with
    // published ones.
    const std::string digits = "123456789";
    // Wider sums and LRCs take the data in words and fill a short last word with zero bytes. For
    // 01 02 03, LO-HI adds 0x0201 and 0x0003 to 0x0204, while HI-LO adds 0x0102 and 0x0300 to
    // 0x0402. The PRINTABLE rows follow (byte - 32) mod 95 + 32: 200 gives 168, then 73, then 105.
    // Complement 1 inverts the bits and 2 negates, so a sum of 1 becomes 0xFFFFFFFE or 0xFFFFFFFF.
    struct row {
        const char* checksum;
        const char* complement; // or null
        std::string data;
        uint32_t value;
    } rows[] = {
        {"SUM", nullptr, "\xFF\x02", 0x101}, // not cut to 8 bits: the field's format does that
        {"SUM, 16 BITS (LO-HI)", nullptr, "\x01\x02\x03", 0x0204},
        {"SUM, 16 BITS (HI-LO)", nullptr, "\x01\x02\x03", 0x0402},
        {"SUM, 32 BITS (HI-LO)", nullptr, "\x01\x02\x03\x04\x05", 0x06020304},
        {"SUM", nullptr, "", 0},
        {"LRC", nullptr, "\x55\x55", 0},
        {"LRC, 24 BITS (LO-HI)", nullptr, "\x01\x02\x03\xF0", 0x0302F1},
        {"CRC CCITT, 65535, 0", nullptr, digits, 0x29B1},
        {"CRC 16, 0, 0", nullptr, digits, 0xBB3D},
        {"CRC 16, 65536, 0", nullptr, digits, 0xBB3D}, // the register holds 16 bits
        {"CRC 32, 4294967295, 4294967295", nullptr, digits, 0xCBF43926},
        {"MOD 128", nullptr, "\x7F\x02", 1},
        {"MOD 256", nullptr, "\xFF\x02", 1},
        {"PRINTABLE", nullptr, " ", 32},
        {"PRINTABLE", nullptr, "\x1F", 37},  // below the space, the sum wraps in 32 bits
        {"PRINTABLE", nullptr, "\xC8", 105}, // a byte above 127 counts as itself, not as a negative
        {"SUM", "1", "\x01", 0xFFFFFFFE},
        {"SUM", "2", "\x01", 0xFFFFFFFF},
        {"MOD 256", "2", "", 0},
    };
    for (const row& r : rows) {
        // A fresh definition for each row, since a second CHECKSUM line on the same one is refused
        // as given twice.
        gchecksumDefinition c;
        ASSERT_EQ(setter::accepted, define(c, {{kwCHECKSUM, r.checksum}})) << r.checksum;
        if (r.complement) {
            ASSERT_EQ(setter::accepted, define(c, {{kwCOMPLEMENT, r.complement}})) << r.checksum;
        }
        ASSERT_EQ(1, c.isComplete()) << r.checksum;
        // No row expects 12345, so a compute() that reports success without storing a value fails
        // the next check.
        uint32_t value = 12345;
        EXPECT_EQ(1, c.compute(gstr(r.data.data(), static_cast<int32_t>(r.data.size())), nullptr, value)) << r.checksum;
        EXPECT_EQ(r.value, value) << r.checksum << (r.complement ? " complemented" : "");
    }
}

TEST_F(checksumDefinition, KeywordLines)
{
    struct row {
        const char* name;
        int32_t token;
        const char* value;
        int result;
    } rows[] = {
        {"a CRC without its numbers", kwCHECKSUM, "CRC 16", setter::badValue},
        {"a CRC with one number", kwCHECKSUM, "CRC CCITT, 1", setter::badValue},
        {"a CRC with three numbers", kwCHECKSUM, "CRC 32, 1, 2, 3", setter::badValue},
        {"a negative initial value", kwCHECKSUM, "CRC 32, -1, 0", setter::badValue},
        {"a width that is no width word", kwCHECKSUM, "SUM, 12 BITS", setter::badValue},
        {"a second algorithm", kwCHECKSUM, "SUM, LRC", setter::badValue},
        {"a width after MOD 256", kwCHECKSUM, "MOD 256, 8 BITS", setter::badValue},
        {"a keyword that is no algorithm", kwCHECKSUM, "ANALOG", setter::badValue},
        {"no algorithm", kwCHECKSUM, "", setter::badValue},
        {"a width word", kwCHECKSUM, "LRC, 32 BITS (HI-LO)", setter::accepted},
        {"complement 3", kwCOMPLEMENT, "3", setter::badValue},
        {"complement with more", kwCOMPLEMENT, "1, 2", setter::badValue},
        {"complement 2", kwCOMPLEMENT, "2", setter::accepted},
        {"a program named on the line", kwPROGRAM, "SUMS", setter::badValue},
        {"another keyword", kwTYPE, "BYTE", setter::unknown},
    };
    for (const row& r : rows) {
        gchecksumDefinition c;
        EXPECT_EQ(r.result, define(c, {{r.token, r.value}})) << r.name;
        // A refused PROGRAM line must not leave a child open, or define() would send the next
        // row's line to the block instead of the new checksum.
        EXPECT_EQ(nullptr, block.openChild) << r.name;
    }

    gchecksumDefinition c;
    EXPECT_EQ(setter::accepted, define(c, {{kwCHECKSUM, "LRC, 16 BITS (HI-LO)"}, {kwCOMPLEMENT, "1"}}));
    EXPECT_EQ(gchecksumDefinition::lrc, c.algorithm);
    // The width is held in bytes: 16 bits give 2.
    EXPECT_EQ(2, c.width);
    EXPECT_EQ(setter::givenTwice, define(c, {{kwCHECKSUM, "SUM"}}));
    EXPECT_EQ(setter::givenTwice, define(c, {{kwCOMPLEMENT, "2"}}));
    // The refused second COMPLEMENT has not replaced the first.
    EXPECT_EQ(gchecksumDefinition::bitwiseNot, c.complement);

    gchecksumDefinition crc;
    EXPECT_EQ(setter::accepted, define(crc, {{kwCHECKSUM, "CRC CCITT, 65535, 7"}}));
    // The first number after the CRC name is the initial value and the second the final XOR; two
    // different numbers show that they are not swapped.
    EXPECT_EQ(65535u, crc.initialValue);
    EXPECT_EQ(7u, crc.finalXor);
}

// Each line here is accepted by itself, and only isComplete() judges the combination. An algorithm
// is required, a complement does not go with a CRC or a PROCESSOR, and a program belongs to
// PROCESSOR alone, which needs one. Program P is not defined in the driver, so naming it is enough
// to be complete.
TEST_F(checksumDefinition, Completeness)
{
    struct row {
        const char* name;
        std::vector<line> lines;
        int complete;
    } rows[] = {
        {"no algorithm", {}, 0},
        {"complement without algorithm", {{kwCOMPLEMENT, "1"}}, 0},
        {"a sum", {{kwCHECKSUM, "SUM"}}, 1},
        {"a complemented sum", {{kwCHECKSUM, "SUM"}, {kwCOMPLEMENT, "2"}}, 1},
        {"a complemented CRC", {{kwCHECKSUM, "CRC 16, 0, 0"}, {kwCOMPLEMENT, "1"}}, 0},
        {"a processor without program", {{kwCHECKSUM, "PROCESSOR"}}, 0},
        {"a complemented processor",
         {{kwCHECKSUM, "PROCESSOR"}, {kwPROGRAM, ""}, {kwPROGRAM, "P"}, {kwEND, ""}, {kwCOMPLEMENT, "1"}},
         0},
        {"a program for a sum", {{kwCHECKSUM, "SUM"}, {kwPROGRAM, ""}, {kwPROGRAM, "P"}, {kwEND, ""}}, 0},
        {"a processor with its program", {{kwCHECKSUM, "PROCESSOR"}, {kwPROGRAM, ""}, {kwPROGRAM, "P"}, {kwEND, ""}}, 1},
    };
    for (const row& r : rows) {
        gchecksumDefinition c;
        ASSERT_EQ(setter::accepted, define(c, r.lines)) << r.name;
        EXPECT_EQ(r.complete, c.isComplete()) << r.name;
    }
}

TEST_F(checksumDefinition, AProcessorRunsTheDriversProgramOnTheBytes)
{
    // For the bytes "AB" and a BASE of 1000 this gives 1000 + 2 * 256 + 65 = 1577, so the
    // argument, the buffer's length and its first byte all show in the result.
    program("WEIGHT", "RESULT = BASE + LEN(BUFFER$) * 256 + BUFFER(1)");
    program("NEGATIVE", "RESULT = -1");
    struct row {
        const char* name;
        const char* program;
        int result;
        uint32_t value;
    } rows[] = {
        {"the program's RESULT with its arguments", "WEIGHT", 1, 1000 + 2 * 256 + 'A'},
        {"a RESULT out of range", "NEGATIVE", 0, 7},
        {"a program never defined", "LATER", 0, 7},
    };
    for (const row& r : rows) {
        gchecksumDefinition c;
        ASSERT_EQ(
            setter::accepted,
            define(c,
                   {{kwCHECKSUM, "PROCESSOR"}, {kwPROGRAM, ""}, {kwPROGRAM, r.program}, {kwARGUMENT, "BASE, 1000"}, {kwEND, ""}}))
            << r.name;
        EXPECT_EQ(setter::givenTwice, define(c, {{kwPROGRAM, ""}})) << r.name;
        // Compares pointers, not names: the checksum refers to the entry in the driver's table and
        // holds no copy of the program.
        EXPECT_EQ(driver.programs.findElement(gstr(r.program)), c.program.program) << r.name << ": one of the driver's own";
        // The failing rows expect this 7 back, which shows that compute() leaves the value alone
        // when it returns 0.
        uint32_t value = 7;
        EXPECT_EQ(r.result, c.compute(gstr("AB"), nullptr, value)) << r.name;
        EXPECT_EQ(r.value, value) << r.name;
    }
    // The bytes of an empty range are an empty buffer, not none.
    gchecksumDefinition empty;
    ASSERT_EQ(
        setter::accepted,
        define(empty, {{kwCHECKSUM, "PROCESSOR"}, {kwPROGRAM, ""}, {kwPROGRAM, "WEIGHT"}, {kwARGUMENT, "BASE, 3"}, {kwEND, ""}}));
    uint32_t value = 0;
    EXPECT_EQ(1, empty.compute(gstr(), nullptr, value));
    // BASE is 3, the length 0 and BUFFER(1) is -1, so the program returns 3 + 0 - 1 = 2.
    EXPECT_EQ(2u, value) << "BUFFER(1) of no byte is -1";
}

}
