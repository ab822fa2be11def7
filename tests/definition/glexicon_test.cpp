/*
 * Checks the keywords of the definition language at three levels: the table that maps each word to
 * its number, the reading of one line of a file into a keyword and its value, and the parsing of
 * keywords inside a value. Lookup ignores case but otherwise needs the exact word, with -1 for no
 * match. The line reader gives 0 for a keyword, 1 at the end of the file, 2 for a blank or comment
 * line and 3 for an unknown word. The item parser gives 0 for a bad item and otherwise tells
 * whether another follows.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "base/gfile.h"
#include "definition/glexicon.h"
#include "support/tempdir.h"

TEST(glexicon, EveryKeywordIsFoundWithItsNumber)
{
    // As many buckets as keywords, and as many entries: none was lost or entered twice.
    EXPECT_EQ(definitionKeywordCount, definitionKeywordTable().bucketCount());
    EXPECT_EQ(definitionKeywordCount, definitionKeywordTable().countEntries());
    std::set<std::string> seen;
    for (int32_t token = 0; token < definitionKeywordCount; ++token) {
        const char* text = definitionKeywordText(token);
        ASSERT_TRUE(text) << token;
        std::string upper = text, lower = text, mixed = text;
        for (size_t i = 0; i < upper.size(); ++i) {
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values. Only odd positions of mixed are lowered, so TITLE is tried as TiTlE.
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(upper[i])));
            if (i % 2)
                mixed[i] = lower[i];
        }
        // The lowered words must differ from one another, as two that differed only in case could
        // not be told apart by the lookup.
        EXPECT_TRUE(seen.insert(lower).second) << text;
        EXPECT_EQ(token, findDefinitionKeyword(gstr(upper.c_str()))) << text;
        EXPECT_EQ(token, findDefinitionKeyword(gstr(lower.c_str()))) << text;
        EXPECT_EQ(token, findDefinitionKeyword(mixed.data(), static_cast<int32_t>(mixed.size()))) << text;
    }
    EXPECT_EQ(nullptr, definitionKeywordText(-1));
    EXPECT_EQ(nullptr, definitionKeywordText(definitionKeywordCount));

    // Numbers that do not follow the alphabet.
    struct known {
        const char* text;
        int32_t token;
    };
    // Forms with a space and with an underscore are separate keywords: "SET DELAY" is 349 and
    // "SET_DELAY" is 350.
    const known binding[] = {
        {"=", kwEQ},
        {"<>", 5},
        {"BOUNDS", 58},
        {"BOTTOM", kwBOTTOM},
        {"COLUMN", 72},
        {"COLOR PATTERN", 73},
        {"END", 128},
        {"SET DELAY", 349},
        {"SET_DELAY", kwSET_DELAY},
        {"COMMAND ELEMENT", kwCOMMAND_ELEMENT_SPACED},
        {"TYPE", 446},
        {"16 BITS (LO-HI)", kwN16_BITS_LO_HI},
        {"YES", kwYES},
        {"yEs", 478},
    };
    for (const known& k : binding)
        EXPECT_EQ(k.token, findDefinitionKeyword(gstr(k.text))) << k.text;
    EXPECT_EQ(59, kwBOTTOM);
    EXPECT_EQ(350, kwSET_DELAY);
    EXPECT_EQ(77, kwCOMMAND_ELEMENT_SPACED);
    EXPECT_EQ(478, kwYES);

    for (const char* word : {"YE", "YESS", "", "END ", " END", "SET"})
        EXPECT_EQ(-1, findDefinitionKeyword(gstr(word))) << word;
    EXPECT_EQ(-1, findDefinitionKeyword(gstr()));
    // The length is given so that the NUL counts as a fourth character; a lookup that stopped at
    // it would find END.
    EXPECT_EQ(-1, findDefinitionKeyword(gstr(std::string("END\0", 4).c_str(), 4)));
    EXPECT_EQ(-1, findDefinitionKeyword(gstr("\xC9ND")));
}

TEST(glexicon, ReadsOneLineOfABlock)
{
    tempDir dir;
    // The lines follow the steps below in order. The string with the NUL is given its length, 5,
    // because a plain literal would end at its first byte.
    std::string content = std::string("   \n"
                                      "# comment END\n"
                                      "#END\n"
                                      "end\n"
                                      "End x\n"
                                      "SET DELAY 5\n"
                                      "  TITLE   a, b  \n"
                                      "VALUE # not a comment\n"
                                      "END\r\n"
                                      "\t\r\n") +
                          std::string("\0END\n", 5) + "\xC9ND\n" + "NAME\n" + "YES";
    std::string path = dir.write("station.stn", content);
    gfile f;
    ASSERT_EQ(1, f.open(gfileName(path.c_str()), gfile::modeRead, 0, 0));

    struct step {
        int result;
        int32_t token;
        const char* value;
    };
    const step steps[] = {
        {2, -1, nullptr}, {2, -1, nullptr}, {2, -1, nullptr}, {0, 128, ""}, {0, 128, "x"}, {3, -1, nullptr},
    };
    int32_t token = -1;
    gstr value("before");
    int line = 0;
    for (const step& s : steps) {
        token = -1;
        EXPECT_EQ(s.result, readDefinitionKeyword(f, token, value)) << "line " << line;
        // A null value marks a step that gives no keyword, for which only the result is compared.
        if (s.value) {
            EXPECT_EQ(s.token, token) << "line " << line;
            EXPECT_STREQ(s.value, value.c_str()) << "line " << line;
        }
        ++line;
    }
    // The unknown first word left the rest of its line unread.
    EXPECT_STREQ("DELAY 5", f.readLine().c_str());

    const step rest[] = {
        {0, kwTITLE, "a, b"}, {0, kwVALUE, "# not a comment"}, {0, kwEND, ""}, {2, -1, nullptr},
        {3, -1, nullptr}, // a NUL byte before the word
    };
    for (const step& s : rest) {
        token = -1;
        EXPECT_EQ(s.result, readDefinitionKeyword(f, token, value)) << "line " << line;
        if (s.value) {
            EXPECT_EQ(s.token, token) << "line " << line;
            EXPECT_STREQ(s.value, value.c_str()) << "line " << line;
            EXPECT_FALSE(value.isNull());
        }
        ++line;
    }
    // After an unknown word the caller must skip the rest of the line itself, or the next call
    // would go on in the middle of it.
    f.skipUntil('\n', nullptr, true);
    EXPECT_EQ(3, readDefinitionKeyword(f, token, value)) << "a byte above 0x7F";
    f.skipUntil('\n', nullptr, true);
    EXPECT_EQ(0, readDefinitionKeyword(f, token, value));
    EXPECT_EQ(kwNAME, token);

    // The last line without a line feed, then the end of the file.
    value = "kept";
    EXPECT_EQ(0, readDefinitionKeyword(f, token, value));
    EXPECT_EQ(kwYES, token);
    EXPECT_STREQ("", value.c_str());
    // At the end of the file neither token nor value is touched, whereas the keyword without a
    // value just before replaced "kept" with an empty string.
    value = "kept";
    EXPECT_EQ(1, readDefinitionKeyword(f, token, value));
    EXPECT_EQ(kwYES, token);
    EXPECT_STREQ("kept", value.c_str());
}

TEST(glexicon, KeywordItems)
{
    int32_t token = -1;
    const char* next = nullptr;
    EXPECT_EQ(1, parseKeyword("yes", token));
    EXPECT_EQ(kwYES, token);
    // The result 2 says that a comma and another item follow, and next then points to where to go
    // on; 1 says that this was the last. Blanks around an item are ignored.
    EXPECT_EQ(2, parseKeywordItem(" NO , Yes", next, token));
    EXPECT_EQ(kwNO, token);
    EXPECT_EQ(1, parseKeywordItem(next, next, token));
    EXPECT_EQ(kwYES, token);
    EXPECT_EQ(1, parseKeyword("SET DELAY", token));
    EXPECT_EQ(kwSET_DELAY_SPACED, token);
    EXPECT_EQ(1, parseKeyword("\"16 bits (lo-hi)\"", token));
    EXPECT_EQ(kwN16_BITS_LO_HI, token);

    token = -7;
    // Quotes must come in pairs, and an empty item is no keyword.
    for (const char* bad : {"MAYBE", "", "\"YES", "YES\"", "\xFF"})
        EXPECT_EQ(0, parseKeyword(bad, token)) << bad;
    EXPECT_EQ(-7, token) << "a failed item stores nothing";
}
