/*
 * Evaluates one script expression per table row and compares the checksum, LRC or CRC it gives
 * with a value worked out beforehand. The flag passed to evaluateScript says whether a text is
 * wanted: with true the tests read the outcome's text, with false its number. An error of -1 means
 * that the expression ran.
 */
#include <gtest/gtest.h>

#include <string>

#include "scriptlib/scriptEvaluation.h"

namespace {

// The bytes are cut into words of the given bit width, and a short last word is filled up with
// zeros. For 1, 2, 3 at 16 bits LOHI adds 0x0201 + 0x0003 = 516, while HILO adds 0x0102 + 0x0300 =
// 1026.
TEST(sclChecksums, SumsAndExclusiveOrsOverWordLanes)
{
    const std::string bytes123 = "\"\x01\x02\x03\"";
    const std::string bytes12345 = "\"\x01\x02\x03\x04\x05\"";
    struct {
        std::string expression;
        double value;
    } cases[] = {
        {"CHKSUM(\"\xFF\xFF\")", 510},
        {"CHKSUM(\"\")", 0},
        {"CHKSUMLOHI(" + bytes123 + ", 16)", 516},
        {"CHKSUMHILO(" + bytes123 + ", 16)", 1026},
        {"CHKSUMLOHI(" + bytes123 + ", 8)", 6},
        {"CHKSUMHILO(" + bytes123 + ", 8)", 6},
        {"CHKSUMLOHI(" + bytes12345 + ", 32)", 67305990},
        {"CHKSUMHILO(" + bytes12345 + ", 32)", 100795140},
        {"CHKSUMHILO(" + bytes12345 + ", 24)", 0x010203 + 0x040500},
        {"LRCLOHI(" + bytes123 + ", 16)", 0x0202},
        {"LRCHILO(" + bytes123 + ", 16)", 0x0202},
        {"LRCHILO(" + bytes12345 + ", 8)", 1 ^ 2 ^ 3 ^ 4 ^ 5},
        {"LRCLOHI(\"\x01\x02\x03\x04\", 32)", 0x04030201},
    };
    for (const auto& c : cases) {
        scriptOutcome o = evaluateScript(c.expression, false);
        EXPECT_EQ(-1, o.error) << c.expression;
        EXPECT_EQ(c.value, o.number) << c.expression;
    }
}

TEST(sclChecksums, OneByteCheckValues)
{
    // The sum 0xFF + 0xFF = 0x1FE keeps its low byte 0xFE. For "A" the total is 65 - 32 = 33, and
    // 33 % 95 + 32 gives "A" again. In the MITEQ$ row 1 - 32 = -31 leaves 70 as unsigned, hence
    // character 102; a signed remainder would give 1.
    struct {
        std::string expression;
        std::string value;
    } cases[] = {
        {"CHKSUM$(\"\xFF\xFF\")", "\xFE"},
        {"LRC$(\"\x0F\xF0\x01\")", "\xFE"},
        {"PRNCHKSUM$(\"A\")", "A"},
        {"PRNCHKSUM$(\"\")", " "},
        {"PRNCHKSUM$(\"AB\")", std::string(1, static_cast<char>((33 + 34) % 95 + 32))},
        // Bytes below the blank count negatively, the total is then taken as unsigned.
        {"MITEQ$(\"\x01\")", std::string(1, static_cast<char>(4294967265u % 95 + 32))},
    };
    for (const auto& c : cases) {
        scriptOutcome o = evaluateScript(c.expression, true);
        EXPECT_EQ(-1, o.error) << c.expression;
        EXPECT_EQ(c.value, o.text) << c.expression;
    }
}

TEST(sclChecksums, CrcsOfTheNineDigits)
{
    // The two optional numbers are the start value and the final exclusive or. CRC32 with
    // 4294967295 and 0 yields the complement of the default result, so its default inverts at the
    // end.
    struct {
        const char* expression;
        double value;
    } cases[] = {
        {"CRC16(\"123456789\")", 0xBB3D},
        {"CRCCCITT(\"123456789\")", 0x29B1},
        {"CRC32(\"123456789\")", 0xCBF43926},
        {"CRC16(\"123456789\", 65535, 0)", 0x4B37},
        {"CRCCCITT(\"123456789\", 0, 0)", 0x31C3},
        {"CRC32(\"123456789\", 4294967295, 0)", 0xCBF43926u ^ 0xFFFFFFFFu},
        {"CRC16(\"\")", 0},
    };
    for (const auto& c : cases) {
        scriptOutcome o = evaluateScript(c.expression, false);
        EXPECT_EQ(-1, o.error) << c.expression;
        EXPECT_EQ(c.value, o.number) << c.expression;
    }
}

TEST(sclChecksums, BadArguments)
{
    // The optional numbers come as a pair: one alone gives 78, three give 81.
    struct {
        const char* expression;
        int32_t error;
    } cases[] = {
        {"CHKSUMHILO(\"ab\", 12)", 29},  {"LRCLOHI(\"ab\", 64)", 29},    {"CHKSUMLOHI(\"ab\", 0)", 65},
        {"CRC16(\"ab\", 1)", 78},        {"CRC32(\"ab\", 1, 2, 3)", 81}, {"CRCCCITT(\"ab\", -1, 0)", 83},
        {"CRC16(\"ab\", 0, \"x\")", 83}, {"CRC16(\"ab\", 0, 0.25)", 83},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, evaluateScript(c.expression, false).error) << c.expression;
}

}
