#pragma once
// The station file's one vocabulary: 479 keywords, each known by its token number, which is what
// the definition objects and value parsers work with. Words are matched without regard to letter
// case. The table is built before its first use and never changes, so any thread may look up.
#include <cstdint>

#include "base/gobject.h"
#include "base/jhash.h"
#include "definition/gkeywordTokens.h"

class gfile;

constexpr int32_t definitionKeywordCount = 479;

class gdefinitionKeyword : public gkeywordName {
public:
    // Enters itself at the end of its chain in the table; the text is borrowed, never copied.
    gdefinitionKeyword(const char* text, int32_t token, jhashWordTable& table);

    const int32_t token;
};

// One bucket per keyword; the table owns none of its entries.
const jhashWordTable& definitionKeywordTable();
// The token of a word, or -1 when it is none of the keywords.
int32_t findDefinitionKeyword(const char* bytes, int32_t length);
int32_t findDefinitionKeyword(const gstr& word);
// The text of a token, or null outside 0..478.
const char* definitionKeywordText(int32_t token);

// Reads one line of a block from a station file:
// 0 a keyword: its token and the rest of the line (trimmed, never null) are stored;
// 1 the end of the file: nothing is stored;
// 2 a blank line or a comment ("#" in keyword position): the line is skipped;
// 3 an unknown first word: nothing is stored and the rest of the line stays unread.
// Keywords holding a blank can never start a line; they occur only as values.
int readDefinitionKeyword(gfile& file, int32_t& token, gstr& value);
