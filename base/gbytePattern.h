#pragma once
// Byte patterns: a small regular-expression language of literal bytes, character classes, field
// markers (one byte of a kind), groups of alternatives and repetition counts, compiled to a tree
// of elements, and the search that matches up to three compiled patterns one after another
// (prefix, value, suffix) in a span of bytes.
//
// Matching is deliberately simple and predictable: repeats are as short as possible (except the
// last element of the last part in mode 2), the first alternative that leads to a complete match
// wins, and a group is never re-tried with another alternative or length.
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

    gbytePattern() = default;
    gbytePattern(const gbytePattern&) = delete;
    gbytePattern& operator=(const gbytePattern&) = delete;
    // Destroys the rest of the chain too.
    virtual ~gbytePattern();

    // The position after one occurrence at position, or null when there is none there.
    virtual const char* matchOne(const char* position, const char* end) const = 0;
    // The position after the element's text, or null on a syntax error.
    virtual const char* parse(gpatternParseContext context) = 0;

    // Matches the chain from element (null: an empty chain) at position, then the present parts
    // among parts[1..count-1] in turn; ends[0] receives where the chain ended, ends[i] where
    // part i ended. Mode 0 normal, 1 the match must end at end, 2 the last element of the last
    // part takes as many repeats as it can.
    static int matchSequence(const gbytePattern* element, const char* position, const char* end,
                             gbytePatternList* const* parts, int count, const char** ends, int mode);
};

// A run of literal bytes, compared byte for byte.
class gliteralPattern : public gbytePattern {
public:
    std::vector<unsigned char> bytes;

    const char* matchOne(const char* position, const char* end) const override;
    const char* parse(gpatternParseContext context) override;
};

// "[...]": one byte in (or, negated, not in) a list of bytes and ranges.
class gpatternCharacterClass : public gbytePattern {
public:
    // Entries {1, byte} and {2, low, high}, ended by 0.
    std::vector<unsigned char> members;
    bool negated = false;

    const char* matchOne(const char* position, const char* end) const override;
    const char* parse(gpatternParseContext context) override;
};

// One byte of a kind: "." any, "~" printable, "@" letter, "#" digit, "$" hexadecimal digit,
// "%" 0 or 1, "&" letter or digit ("C" classes: no byte above 0x7F but for ".").
class gfieldMarkerPattern : public gbytePattern {
public:
    int kind = 0;

    static int kindOf(char marker); // -1 for a byte that is no marker
    const char* matchOne(const char* position, const char* end) const override;
    const char* parse(gpatternParseContext context) override;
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

    explicit gbytePatternList(int32_t allowEmpty = 0) : allowEmpty(allowEmpty) {}
    ~gbytePatternList() override;

    // Parses the alternatives at text. Returns where parsing stopped (the end of the text, ")",
    // "," or a double quote) or null on a syntax error; the caller checks what may follow.
    const char* parseAlternatives(const char* text, bool quoted, int32_t* minimumLengthOut, bool quoteLiteral,
                                  bool bracesLiteral, int32_t allowEmpty);
    // Parses a whole pattern into this list (its minimum length and option).
    const char* compile(const char* text, bool quoted, bool quoteLiteral = false, bool bracesLiteral = false);
    bool isGiven() const { return minimumLength >= 0; }
    // One pattern item of a comma-separated station-file value, plain or double-quoted: 0 not an
    // item, 1 it ends the text, 2 a comma follows (next is past it and the blanks after it). A
    // refused item leaves the list as it was.
    int parseItem(const char* text, const char*& next, bool bracesLiteral);
    // Takes over the other list's pattern (its alternatives and minimum length); the other list
    // gets this one's old pattern.
    void swapPattern(gbytePatternList& other);

    int matchAlternatives(const char* start, const char* end, gbytePatternList* const* parts, int count,
                          const char** ends, int mode) const;

    // As a group element: the first alternative that matches there; never at the end.
    const char* matchOne(const char* position, const char* end) const override;
    // As a group element: "(" alternatives ")".
    const char* parse(gpatternParseContext context) override;

private:
    const char* parseNested(const char* text, bool quoted, int32_t* minimumLengthOut, bool quoteLiteral,
                            bool bracesLiteral, int32_t allowEmpty, int depth);
};

struct gbyteSpan {
    const char* start;
    uint32_t length;
};

// The result of a search: where the match started and where each part ended.
class gpatternMatch {
public:
    // parts: count pattern lists, a null entry standing for an absent optional part. anchored: try
    // the span start only. mode: 0 normal, 1 the match ends at the span end, 2 the last element of
    // the last part takes as many repeats as it can. Returns 1 on a match.
    // Afterwards, with k leading null parts, position(k) is the match start and position(i + 1)
    // the end of present part i; the other entries are null.
    int find(gbytePatternList* const* parts, int count, gbyteSpan span, int anchored, int mode);

    const char* position(int i) const { return i >= 0 && i < count ? positions[i] : nullptr; }
    int entries() const { return count; }

private:
    std::unique_ptr<const char*[]> positions;
    int count = 0;
};
