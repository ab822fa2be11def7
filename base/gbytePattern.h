#pragma once
// Byte patterns: a small regular-expression language of literal bytes, character classes, field
// markers (one byte of a kind), groups of alternatives and repetition counts, compiled to a tree
// of elements, and the search that matches up to three compiled patterns one after another
// (prefix, value, suffix) in a span of bytes.
//
// Matching is deliberately simple and predictable: repeats are as short as possible (except the
// last element of the last part in mode 2), the first alternative that leads to a complete match
// wins, and a group is never re-tried with another alternative or length.
//
// The search is the backtracking one that these rules describe, but it remembers what failed: a
// repeat that has already seen the rest of the pattern fail at a position skips that position for
// good, each group's match at a position is worked out once, and the failure of a part's
// alternatives at a position is kept. The first match found is the one the plain backtracking
// would find; the work is polynomial in the subject's length (about elements x subject length
// steps; a counted repeat of a group at most its count more per position) instead of exponential.
// The records take memory only once a search has done more than a few steps per subject byte,
// and at most 64 MB (beyond it the search goes on without new records, slower but the same).
#include <cstdint>
#include <memory>
#include <vector>

class gbytePatternList;

// What every element's parse is given (by value).
struct gpatternParseContext {
    const char* position;
    bool quoted;            // the item stood in double quotes: backslash escapes, "," is a byte
    int32_t* minimumLength; // where the element reports the bytes one occurrence needs
    bool quoteLiteral;      // a double quote inside a quoted item is an ordinary byte
    bool bracesLiteral;     // "{" and "}" are ordinary bytes and counted repetition is off
    int depth = 0;          // groups around the element
};

class gbytePattern {
public:
    static constexpr int32_t unbounded = 2147483647;

    int32_t minRepeat = 1;
    int32_t maxRepeat = 1;
    gbytePattern* next = nullptr; // the rest of the chain, owned
    // The element's number in its whole pattern (groups' elements included), given when the
    // pattern is compiled; the search keeps its records per number.
    int32_t index = -1;

    gbytePattern() = default;
    gbytePattern(const gbytePattern&) = delete;
    gbytePattern& operator=(const gbytePattern&) = delete;
    // Destroys the rest of the chain too.
    virtual ~gbytePattern();

    // The position after one occurrence at position, or null when there is none there.
    virtual const char* matchOne(const char* position, const char* end) const = 0;
    // The position after the element's text, or null on a syntax error.
    virtual const char* parse(gpatternParseContext context) = 0;
    // The bytes one occurrence always takes, or -1 when that varies (a group).
    virtual int32_t width() const = 0;
    // The element as a group, or null.
    virtual const gbytePatternList* group() const { return nullptr; }
};

// A run of literal bytes, compared byte for byte.
class gliteralPattern : public gbytePattern {
public:
    std::vector<unsigned char> bytes;

    const char* matchOne(const char* position, const char* end) const override;
    const char* parse(gpatternParseContext context) override;
    int32_t width() const override { return static_cast<int32_t>(bytes.size()); }
};

// "[...]": one byte in (or, negated, not in) a list of bytes and ranges.
class gpatternCharacterClass : public gbytePattern {
public:
    // Entries {1, byte} and {2, low, high}, ended by 0.
    std::vector<unsigned char> members;
    bool negated = false;

    const char* matchOne(const char* position, const char* end) const override;
    const char* parse(gpatternParseContext context) override;
    int32_t width() const override { return 1; }
};

// One byte of a kind: "." any, "~" printable, "@" letter, "#" digit, "$" hexadecimal digit,
// "%" 0 or 1, "&" letter or digit ("C" classes: no byte above 0x7F but for ".").
class gfieldMarkerPattern : public gbytePattern {
public:
    enum class markerKind : int32_t { anyByte, printable, letter, digit, hexDigit, binaryDigit, letterOrDigit };
    markerKind kind = markerKind::anyByte;

    // False for a byte that is no marker.
    static bool kindOf(char marker, markerKind& kind);
    const char* matchOne(const char* position, const char* end) const override;
    const char* parse(gpatternParseContext context) override;
    int32_t width() const override { return 1; }
};

// Alternatives separated by "|": a parenthesised group, or a whole pattern.
class gbytePatternList : public gbytePattern {
public:
    // Chain heads, in the order written; owned.
    std::vector<gbytePattern*> alternatives;
    // -1 until a pattern was parsed into the list (an optional pattern not given).
    int32_t minimumLength = -1;
    // When 0, an alternative that can match no byte at all is a syntax error.
    int32_t allowEmpty = 0;
    // One past the largest element number inside the list (for a whole pattern: how many
    // elements it has, groups' elements included).
    int32_t elementCount = 0;

    explicit gbytePatternList(int32_t allowEmpty = 0) : allowEmpty(allowEmpty) {}
    ~gbytePatternList() override;

    // Parses the alternatives at text. Returns where parsing stopped (the end of the text, ")",
    // "," or a double quote) or null on a syntax error; the caller checks what may follow.
    const char* parseAlternatives(const char* text, bool quoted, int32_t* minimumLengthOut, bool quoteLiteral, bool bracesLiteral,
                                  int32_t allowEmpty);
    // Parses a whole pattern into this list (its minimum length and option).
    const char* compile(const char* text, bool quoted, bool quoteLiteral = false, bool bracesLiteral = false);
    bool isGiven() const { return minimumLength >= 0; }
    // One pattern item of a comma-separated station-file value, plain or double-quoted: 0 not an
    // item, 1 it ends the text, 2 a comma follows (next is past it and the blanks after it). A
    // refused item leaves the list as it was.
    int parseItem(const char* text, const char*& next, bool bracesLiteral);
    // Takes over the other list's pattern (its alternatives, minimum length and element count);
    // the other list gets this one's old pattern.
    void swapPattern(gbytePatternList& other);

    // As a group element: the first alternative that matches there (its shortest match by the
    // rules above); never at the end.
    const char* matchOne(const char* position, const char* end) const override;
    // As a group element: "(" alternatives ")".
    const char* parse(gpatternParseContext context) override;
    int32_t width() const override { return -1; }
    const gbytePatternList* group() const override { return this; }

private:
    const char* parseNested(const char* text, bool quoted, int32_t* minimumLengthOut, bool quoteLiteral, bool bracesLiteral,
                            int32_t allowEmpty, int depth);
};

struct gbyteSpan {
    const char* start;
    uint32_t length;
};

struct gpatternRecords;

// The result of a search: where the match started and where each part ended. One object may
// serve many searches; it keeps its buffers between them.
class gpatternMatch {
public:
    gpatternMatch();
    ~gpatternMatch();
    gpatternMatch(const gpatternMatch&) = delete;
    gpatternMatch& operator=(const gpatternMatch&) = delete;

    // parts: count pattern lists, a null entry standing for an absent optional part. anchored: try
    // the span start only. mode: 0 normal, 1 the match ends at the span end, 2 the last element of
    // the last part takes as many repeats as it can. Returns 1 on a match.
    // Afterwards, with k leading null parts, position(k) is the match start and position(i + 1)
    // the end of present part i; the other entries are null.
    int find(gbytePatternList* const* parts, int count, gbyteSpan span, int anchored, int mode);

    const char* position(int i) const { return i >= 0 && i < count ? positions[i] : nullptr; }
    int entries() const { return count; }

    // The work of the last search: occurrences tried and continuations tried. It does not depend
    // on the machine, so tests bound it.
    uint64_t steps() const { return stepCount; }
    // After how many steps a search starts keeping records of failures (tests set 0 so that
    // small searches use them too).
    void setRecordAfter(uint64_t steps) { recordAfter = steps; }

private:
    const char* inlinePositions[4] = {};
    std::vector<const char*> morePositions;
    const char** positions = inlinePositions;
    int count = 0;
    uint64_t stepCount = 0;
    uint64_t recordAfter = ~uint64_t{0};
    std::unique_ptr<gpatternRecords> records;
};
