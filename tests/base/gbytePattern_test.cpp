/*
 * Checks a byte pattern matcher from the pattern text to the positions found. Compiling gives a
 * list of alternatives, each a chain of elements with repeat counts, and a search runs one or more
 * lists in a row over a span. Mode 0 takes repeats as short as they can be, mode 1 makes the match
 * reach the end of the span, and mode 2 lets the very last repeat take all it can. A plain
 * recursive matcher supplies the expected results for random patterns, and step counts bound the
 * work on patterns that invite endless retrying.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/gbytePattern.h"

namespace {
// allowEmpty goes to the list's constructor, the other three to its compile call. Some callers
// fill the options by position, as in {false, true}, so the order of the fields matters.
struct compileOptions {
    bool quoted = false;
    bool allowEmpty = false;
    bool quoteLiteral = false;
    bool bracesLiteral = false;
};

// The compiled pattern, or null when the text is refused or does not end where a pattern may.
std::unique_ptr<gbytePatternList> compile(const std::string& text, compileOptions o = {})
{
    auto list = std::make_unique<gbytePatternList>(o.allowEmpty ? 1 : 0);
    const char* stop = list->compile(text.c_str(), o.quoted, o.quoteLiteral, o.bracesLiteral);
    // compile returns the place where it stopped, or null for an error. A closing parenthesis
    // there has no opening one and counts as refused, while a comma or the end of the text passes.
    if (!stop || *stop == ')')
        return nullptr;
    return list;
}

// "start-end" of the match of one pattern, or "none".
std::string match(const std::string& pattern, const std::string& subject, int anchored, int mode, compileOptions o = {})
{
    auto list = compile(pattern, o);
    if (!list)
        return "refused";
    gbytePatternList* parts[1] = {list.get()};
    gpatternMatch m;
    if (!m.find(parts, 1, {subject.data(), static_cast<uint32_t>(subject.size())}, anchored, mode))
        return "none";
    // position(0) is the start and position(1) the end of the single part. Both point into the
    // subject, so it must still exist here.
    return std::to_string(m.position(0) - subject.data()) + "-" + std::to_string(m.position(1) - subject.data());
}
}

TEST(gbytePattern, RepeatsAreLazyButTheLastOneInMode2)
{
    struct row {
        const char* pattern;
        const char* subject;
        int anchored, mode;
        const char* expected;
    };
    // A group gives one result for a starting place and is not asked for another. (a+)b on aab
    // fails at 0, because the group is content with one a and no b follows; it matches from 1,
    // giving 1-3. Likewise (a|ab)c finds nothing in abc, while the ungrouped a|ab is retried in
    // mode 1 and reaches 0-2.
    const row rows[] = {
        {"ab*", "a", 1, 0, "0-1"},       {"ab*", "abbb", 1, 0, "0-1"},     {"ab*", "abbb", 1, 2, "0-4"},
        {"ab*", "abbb", 1, 1, "0-4"},    {"ab*", "abbbc", 1, 1, "none"},   {"ab|a", "ab", 1, 0, "0-2"},
        {"a|ab", "ab", 1, 0, "0-1"},     {"a|ab", "ab", 1, 1, "0-2"},      {"(a+)b", "aab", 0, 0, "1-3"},
        {"(x|y)*z", "xyz", 1, 1, "0-3"}, {"(a|ab)c", "abc", 0, 0, "none"}, {"x{2,3}", "xxxx", 1, 0, "0-2"},
        {"x{2,3}", "xxxx", 1, 2, "0-3"}, {"x{2,}", "xxxx", 1, 2, "0-4"},   {"x{3}", "xx", 1, 0, "none"},
        {".+c", "abcabc", 1, 0, "0-3"},  {".+c", "abcabc", 1, 1, "0-6"},   {"b", "abab", 0, 0, "1-2"},
        {"b", "abab", 1, 0, "none"},     {"(ab)", "ab", 0, 0, "0-2"},      {"#+", "x12y", 0, 2, "1-3"},
        {"a?b", "b", 1, 0, "0-1"},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.expected, match(r.pattern, r.subject, r.anchored, r.mode)) << r.pattern << " on " << r.subject;
}

TEST(gbytePattern, FieldMarkersUseTheCClasses)
{
    struct row {
        const char* marker;
        const char* matching;
        const char* notMatching;
    };
    // The bytes that must fail lie at the borders: 1F and 7F on either side of the printable
    // range, the slash and colon around the digits. Bytes from 80 up belong to none of the letter,
    // digit or printable markers; only the dot takes them.
    const row rows[] = {
        {".", "a 9\x01\x80\xFF", ""}, {"~", " ~aZ", "\x1F\x7F\x80\xE9"}, {"@", "azAZ", "09_\xC0\xE9"},
        {"#", "0189", "a/:\xB2"},     {"$", "09afAF", "gG\xC0"},         {"%", "01", "2a"},
        {"&", "a0Z9", "_ \xE9"},
    };
    for (const row& r : rows) {
        for (const char* c = r.matching; *c; ++c)
            EXPECT_EQ("0-1", match(r.marker, std::string(1, *c), 1, 1)) << r.marker << " " << int(*c);
        for (const char* c = r.notMatching; *c; ++c)
            EXPECT_EQ("none", match(r.marker, std::string(1, *c), 1, 1)) << r.marker << " " << int(*c);
    }
    // The table's strings end at a zero byte, so that byte is tried here on its own, built with an
    // explicit length.
    EXPECT_EQ("0-1", match(".", std::string(1, '\0'), 1, 1));
}

TEST(gbytePattern, CharacterClasses)
{
    struct row {
        const char* pattern;
        bool quoted;
        const char* matching;
        const char* notMatching;
    };
    // A closing bracket directly after [ or [^ is a member, and so is a hyphen at either edge. In
    // [a-c-e] the end of the first range begins the second, so d is taken. Backslash is an
    // ordinary byte unless the pattern is quoted; quoted, [\--/] runs from the hyphen to the slash
    // and leaves out the comma just before it.
    const row rows[] = {
        {"[abc]", false, "abc", "dA"},
        {"[^a-c]", false, "dz-", "abc"},
        {"[]a]", false, "]a", "b["},
        {"[^]]", false, "a[", "]"},
        {"[a-]", false, "a-", "b"},
        {"[-a]", false, "-a", "b"},
        {"[a-c-e]", false, "abcde", "f"},
        {"[.(*]", false, ".(*", "a"},
        {"[\\]", false, "\\", "]"},
        {"[\\]]", true, "]", "\\"},
        {"[\\x80-\\xFF]", true, "\x80\xE9\xFF", "\x7F"},
        {"[\\--/]", true, "-./", ","},
        {"[,]", true, ",", "a"},
    };
    for (const row& r : rows) {
        compileOptions o;
        o.quoted = r.quoted;
        for (const char* c = r.matching; *c; ++c)
            EXPECT_EQ("0-1", match(r.pattern, std::string(1, *c), 1, 1, o)) << r.pattern << " " << int(*c);
        for (const char* c = r.notMatching; *c; ++c)
            EXPECT_EQ("none", match(r.pattern, std::string(1, *c), 1, 1, o)) << r.pattern << " " << int(*c);
    }
}

TEST(gbytePattern, SyntaxErrors)
{
    // Besides broken syntax the list holds limits. A range must rise, so [a-a] fails like [c-a]; a
    // count whose highest value is below 2 is refused, as in a{1} and a{0,1}; and 2147483647 is
    // one more than the largest count accepted. The last four texts are well formed but could
    // match nothing, which a list made without allowEmpty does not take.
    const char* refused[] = {
        "[abc",
        "[]",
        "[^]",
        "[c-a]",
        "[a-a]",
        "[a,b]",
        "[a-",
        "(ab",
        "(",
        "()",
        "(a|)",
        "(a*)",
        "a|",
        "|a",
        "",
        "{",
        "*a",
        "+",
        "?",
        "a**",
        "a*?",
        "a+*",
        "a{1}",
        "a{0}",
        "a{0,1}",
        "a{1,1}",
        "a{3,2}",
        "a{}",
        "a{,3}",
        "a{2",
        "a{2,",
        "a{2,3",
        "a{x}",
        "a{2147483647}",
        "a{0,2147483647}",
        "a{2147483648,}",
        "a{99999999999}",
        "a*",
        "x?",
        "(a)?",
        "a{0,5}",
    };
    for (const char* text : refused)
        EXPECT_FALSE(compile(text)) << text;

    // A closing bracket or brace without its opening one is an ordinary byte. ba{0,2} passes where
    // a{0,5} alone fails, because the b makes each match at least one byte long.
    const char* accepted[] = {"a{2}", "ba{0,2}", "a{2,}", "a{2147483646}", "ba{0,2147483646}", "x]y", "a}b", "(a|b)+"};
    for (const char* text : accepted)
        EXPECT_TRUE(compile(text)) << text;

    compileOptions quoted;
    quoted.quoted = true;
    EXPECT_FALSE(compile("a\\", quoted)) << "an escape cut short";
    EXPECT_FALSE(compile("[a\"]", quoted)) << "the closing quote inside a class";
    // With quoteLiteral the quote no longer ends the text, so the same class can reach its closing
    // bracket.
    quoted.quoteLiteral = true;
    EXPECT_TRUE(compile("[a\"]", quoted));
}

TEST(gbytePattern, EmptyMatchesOnlyWhereAllowed)
{
    compileOptions allow;
    allow.allowEmpty = true;
    for (const char* text : {"a*", "x?", "a*b*"}) {
        EXPECT_FALSE(compile(text)) << text;
        auto list = compile(text, allow);
        ASSERT_TRUE(list) << text;
        EXPECT_EQ(0, list->minimumLength);
    }
    EXPECT_EQ("0-0", match("a*", "bbb", 1, 0, allow));
    // Mode 1 demands the end of the span, so the starts 0, 1 and 2 fail and the empty match is
    // found at 3. The end itself must therefore be tried as a start.
    EXPECT_EQ("3-3", match("x?", "bbb", 0, 1, allow));
    // The option covers the pattern as a whole; a group must still take at least one byte.
    for (const char* text : {"()", "(a|)", "(a*)"})
        EXPECT_FALSE(compile(text, allow)) << text;
}

TEST(gbytePattern, ItemsEndAtTheirTerminator)
{
    gbytePatternList plain;
    const char* text = "ab ,cd";
    // The result points into the text passed in, so a caller can go on reading from the
    // terminator.
    const char* stop = plain.compile(text, false);
    ASSERT_TRUE(stop);
    EXPECT_EQ(',', *stop);
    EXPECT_EQ(2, plain.minimumLength) << "blanks before the comma are not part of it";

    // Blanks cut before the comma leave nothing behind that could take the greedy last place.
    gbytePatternList digits;
    stop = digits.compile("#+ \t,x", false);
    ASSERT_TRUE(stop);
    EXPECT_EQ(',', *stop);
    gbytePatternList* digitsOnly[1] = {&digits};
    const std::string number = "123;";
    gpatternMatch m;
    ASSERT_EQ(1, m.find(digitsOnly, 1, {number.data(), 4}, 1, 2));
    EXPECT_EQ(number.data() + 3, m.position(1));

    gbytePatternList quoted;
    const char* quotedText = "ab ,cd\" rest";
    stop = quoted.compile(quotedText, true);
    ASSERT_TRUE(stop);
    EXPECT_EQ('"', *stop);
    EXPECT_EQ(6, quoted.minimumLength) << "blanks and the comma are bytes";

    gbytePatternList literalQuote;
    stop = literalQuote.compile("a\"b", true, true);
    ASSERT_TRUE(stop);
    EXPECT_EQ(0, *stop);
    EXPECT_EQ(3, literalQuote.minimumLength);

    compileOptions q;
    q.quoted = true;
    EXPECT_EQ("0-2", match("\\.\\*", ".*", 1, 1, q)) << "escapes make special bytes literal";
    EXPECT_EQ("none", match("\\.", "x", 1, 1, q));
    // Without the doubling of C++ literals the pattern is a\* and the subject is an a with three
    // backslashes. The repeat belongs to the backslash, so all four bytes match.
    EXPECT_EQ("0-4", match("a\\*", "a\\\\\\", 1, 1)) << "unquoted, a backslash is a byte";
    EXPECT_EQ("0-3", match("\\x41\\t\\0", std::string("A\t\0", 3), 1, 1, q));

    compileOptions braces;
    braces.bracesLiteral = true;
    // With literal braces the plus repeats the closing brace before it, which accounts for the two
    // in the subject.
    EXPECT_EQ("0-5", match("{a}+{", "{a}}{", 1, 1, braces));
    EXPECT_EQ("none", match("a{2}", "aa", 1, 1, braces));
    EXPECT_EQ("0-4", match("a{2}", "a{2}", 1, 1, braces));
}

TEST(gbytePattern, MinimumLength)
{
    struct row {
        const char* pattern;
        int32_t minimum;
    };
    // Alternatives count with their shortest and repeats with their least count: (a|bc){4,} gives
    // 1 * 4 = 4, and [ab]{3}#. gives 3 + 1 + 1 = 5.
    const row rows[] = {
        {"abc", 3},
        {"ab*c", 2},
        {"a(bc|d)e", 3},
        {"x|yz", 1},
        {"[ab]{3}#.", 5},
        {"(a|bc){4,}", 4},
        // Saturates instead of overflowing 32 bits.
        {"a{2000000000}b{2000000000}", 2147483647},
        {"(abc){1000000000}", 2147483647},
        {"((ab){2000000000}){2000000000}c", 2147483647},
    };
    for (const row& r : rows) {
        auto list = compile(r.pattern);
        ASSERT_TRUE(list) << r.pattern;
        EXPECT_EQ(r.minimum, list->minimumLength) << r.pattern;
    }
    gbytePatternList notGiven;
    // -1 tells a list that was never compiled from one that may match nothing, whose minimum is 0.
    EXPECT_EQ(-1, notGiven.minimumLength);
    EXPECT_FALSE(notGiven.isGiven());

    // A span shorter than the minimum length gives no match.
    EXPECT_EQ("none", match("a{2000000000}b{2000000000}", std::string(100, 'a'), 0, 0));
    EXPECT_EQ("none", match("abc", "ab", 0, 0));
}

TEST(gbytePattern, PartsFollowEachOther)
{
    auto prefix = compile("VAL=");
    auto value = compile("#+");
    auto suffix = compile(";");
    auto alternatives = compile("a|ab");
    auto c = compile("c");
    std::string subject = "xxVAL=123;45";
    gbyteSpan span{subject.data(), static_cast<uint32_t>(subject.size())};
    // Gives -1 for an entry without a position, which no real offset can be.
    auto at = [&](const gpatternMatch& m, int i) {
        return m.position(i) ? static_cast<int>(m.position(i) - subject.data()) : -1;
    };

    gpatternMatch m;
    gbytePatternList* three[3] = {prefix.get(), value.get(), suffix.get()};
    ASSERT_EQ(1, m.find(three, 3, span, 0, 0));
    // Three parts give four entries, the start and then the end of each part: 2, 6, 9 and 10 in
    // xxVAL=123;45.
    EXPECT_EQ(4, m.entries());
    EXPECT_EQ(2, at(m, 0));
    EXPECT_EQ(6, at(m, 1));
    EXPECT_EQ(9, at(m, 2)) << "the value's repeat grows until the suffix matches";
    EXPECT_EQ(10, at(m, 3));

    // Without a suffix, mode 2 lets the value take all its digits.
    gbytePatternList* two[2] = {prefix.get(), value.get()};
    ASSERT_EQ(1, m.find(two, 2, span, 0, 2));
    EXPECT_EQ(9, at(m, 2));
    ASSERT_EQ(1, m.find(two, 2, span, 0, 0));
    // In mode 0 nothing after the value asks for more, so one digit is enough and it ends at 7
    // instead of 9.
    EXPECT_EQ(7, at(m, 2));

    // Absent parts: entries of the leading null parts and of absent parts stay empty.
    gbytePatternList* middle[3] = {nullptr, value.get(), nullptr};
    ASSERT_EQ(1, m.find(middle, 3, span, 0, 0));
    EXPECT_EQ(-1, at(m, 0));
    EXPECT_EQ(6, at(m, 1));
    EXPECT_EQ(7, at(m, 2));
    EXPECT_EQ(-1, at(m, 3));
    gbytePatternList* gap[3] = {prefix.get(), nullptr, suffix.get()};
    // The suffix would have to follow the prefix directly, but the digits stand between them.
    EXPECT_EQ(0, m.find(gap, 3, span, 0, 0)) << "a null part does not stand for anything to skip";
    gbytePatternList* none[2] = {nullptr, nullptr};
    EXPECT_EQ(1, m.find(none, 2, span, 0, 0));

    // A list's alternatives are retried when a following part fails; a group's never are.
    std::string abc = "abc";
    gbyteSpan abcSpan{abc.data(), 3};
    // In mode 1 the list first takes a, after which c fails on the b; it then takes ab, and c
    // fits. The group below keeps its a, so the same parts find nothing.
    gbytePatternList* listThenC[2] = {alternatives.get(), c.get()};
    EXPECT_EQ(1, m.find(listThenC, 2, abcSpan, 1, 1));
    auto group = compile("(a|ab)");
    gbytePatternList* groupThenC[2] = {group.get(), c.get()};
    EXPECT_EQ(0, m.find(groupThenC, 2, abcSpan, 1, 1));
    EXPECT_EQ(nullptr, m.position(0)) << "a failed search leaves no positions";
}

TEST(gbytePattern, MegabyteSubjectsAndLongPatterns)
{
    const size_t mega = 1 << 20;
    std::string as(mega, 'a');
    EXPECT_EQ("0-" + std::to_string(mega + 1), match("a*b", as + "b", 1, 0));
    // The options set allowEmpty, without which a pattern of nothing but .* is refused.
    EXPECT_EQ("0-" + std::to_string(mega), match(".*", as, 1, 1, {false, true}));
    EXPECT_EQ("0-" + std::to_string(mega), match("a+", as, 1, 2));
    EXPECT_EQ(std::to_string(mega) + "-" + std::to_string(mega + 3), match("xyz", as + "xyz", 0, 0));

    std::string abab;
    for (size_t i = 0; i < mega / 2; ++i)
        abab += "ab";
    EXPECT_EQ("0-" + std::to_string(mega), match("(ab)+", abab, 1, 1));
    EXPECT_EQ("0-" + std::to_string(mega + 1), match("(a|b)*c", abab + "c", 1, 0));
    EXPECT_EQ("0-" + std::to_string(mega), match("[ab]{2,}", abab, 1, 2));

    // A pattern of a hundred thousand elements matches without deep recursion.
    std::string longPattern;
    for (int i = 0; i < 100000; ++i)
        longPattern += ".";
    EXPECT_EQ("0-100000", match(longPattern, as, 1, 0));

    // Groups nested beyond reason are refused, not followed into a stack overflow.
    std::string deep = std::string(100000, '(') + "a" + std::string(100000, ')');
    EXPECT_FALSE(compile(deep));
    // Twenty levels must still compile, so a nesting limit may not be set below that.
    EXPECT_TRUE(compile(std::string(20, '(') + "a" + std::string(20, ')')));
}

namespace {
// The plain backtracking that the matching rules describe, without records: what the search
// must keep giving.
struct plainSearch {
    int mode = 0;

    // Matches one occurrence and returns the place after it, or null.
    const char* one(const gbytePattern& e, const char* p, const char* end) const
    {
        return e.group() ? group(*e.group(), p, end) : e.matchOne(p, end);
    }
    const char* group(const gbytePatternList& g, const char* p, const char* end) const
    {
        if (p >= end)
            return nullptr;
        // A fresh search has mode 0, so the inside of a group stays lazy and need not reach the
        // end whatever the outer mode is.
        plainSearch inner;
        for (const gbytePattern* head : g.alternatives) {
            const char* ended = nullptr;
            // With a count of 1 the loop over following parts is never entered, so the null parts
            // pointer is not read. The first alternative that fits settles the group's end, and
            // the caller cannot ask for another.
            if (inner.chain(head, p, end, nullptr, 1, &ended))
                return ended;
        }
        return nullptr;
    }
    bool chain(const gbytePattern* e, const char* p, const char* end, gbytePatternList* const* parts, int count,
               const char** ends) const
    {
        // The chain is used up: its end is noted and the next given part goes on from here. parts
        // and ends advance by the same i, so each end lands in its own entry and those of absent
        // parts stay null. Failure in a later part returns false into this chain, which may then
        // take one more repeat.
        if (!e) {
            ends[0] = p;
            for (int i = 1; i < count; ++i)
                if (parts[i])
                    return alternatives(*parts[i], p, end, parts + i, count - i, ends + i);
            return mode == 1 ? p == end : true;
        }
        // The required occurrences come first; one that fails leaves q null and ends the loop.
        const char* q = p;
        for (int32_t i = 0; i < e->minRepeat && q; ++i)
            q = one(*e, q, end);
        if (!q)
            return false;
        // Greedy only for the last element of the last entry. A null entry after it keeps count
        // above 1, so the element stays lazy then.
        if (mode == 2 && count == 1 && !e->next) {
            for (int32_t t = e->minRepeat; t < e->maxRepeat; ++t) {
                const char* r = one(*e, q, end);
                // An occurrence that takes no bytes would repeat without getting any further, so
                // it ends the repeat.
                if (!r || r == q)
                    break;
                q = r;
            }
            ends[0] = q;
            return true;
        }
        // Lazy: the rest is tried first and one more occurrence is taken only when it fails. For
        // #+ before a semicolon on 123; the rest fails after 1 and after 12 and fits after 123.
        for (int32_t t = e->minRepeat;; ++t) {
            if (chain(e->next, q, end, parts, count, ends))
                return true;
            if (t >= e->maxRepeat)
                return false;
            const char* r = one(*e, q, end);
            if (!r || r == q)
                return false;
            q = r;
        }
    }
    bool alternatives(const gbytePatternList& list, const char* p, const char* end, gbytePatternList* const* parts, int count,
                      const char** ends) const
    {
        // An alternative counts only if everything after it succeeds too, which is why a list is
        // retried where a group is not.
        for (const gbytePattern* head : list.alternatives)
            if (chain(head, p, end, parts, count, ends))
                return true;
        return false;
    }
    // Offsets of the match start and of each part's end ("-" for none), or "none".
    std::string find(gbytePatternList* const* parts, int count, const std::string& subject, int anchored) const
    {
        int k = 0;
        // At least one part must be given, since the loop below reads parts[k].
        while (k < count && !parts[k])
            ++k;
        // Failed attempts may leave ends behind, but a success writes the entry of each given part
        // anew.
        std::vector<const char*> positions(static_cast<size_t>(count) + 1, nullptr);
        const char* end = subject.data() + subject.size();
        for (const char* start = subject.data(); end - start >= parts[k]->minimumLength; ++start) {
            positions[k] = start;
            if (alternatives(*parts[k], start, end, parts + k, count - k, positions.data() + k + 1)) {
                std::string out;
                for (const char* p : positions)
                    out += (p ? std::to_string(p - subject.data()) : "-") + " ";
                return out;
            }
            // Leaving at the end keeps start from being moved past it when a minimum length of 0
            // lets the loop get that far.
            if (anchored || start == end)
                break;
        }
        return "none";
    }
};

// Writes positions in the same form as plainSearch::find, trailing blank included, so the two
// results compare as strings.
std::string found(gpatternMatch& m, gbytePatternList* const* parts, int count, const std::string& subject, int anchored, int mode)
{
    if (!m.find(parts, count, {subject.data(), static_cast<uint32_t>(subject.size())}, anchored, mode))
        return "none";
    std::string out;
    for (int i = 0; i < m.entries(); ++i)
        out += (m.position(i) ? std::to_string(m.position(i) - subject.data()) : "-") + " ";
    return out;
}
}

// Random small patterns, parts and subjects: the search with its records finds exactly what the
// plain backtracking finds, starts, part ends, alternatives and all.
TEST(gbytePattern, RecordsKeepTheMatchesOfPlainBacktracking)
{
    const char* atoms[] = {"a", "b", "ab", ".", "#", "[ab]", "(a|b)", "(ab|a)", "(a+b)", "(.*a)", "(b|a.)", "1"};
    // The empty count stands twice, so a quarter of the elements on average have no repeat.
    const char* counts[] = {"", "", "*", "+", "?", "{2}", "{1,3}", "{2,}"};
    uint32_t seed = 12345;
    auto next = [&](uint32_t bound) {
        // Unsigned arithmetic wraps by definition, and with the fixed seed each run sees the same
        // cases. The upper bits are used because the low bits of such a generator repeat after
        // short periods.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    std::string texts;
    auto randomPattern = [&] {
        // Many random texts are refused, for instance those that could match nothing while
        // allowEmpty is off, so the loop draws until one compiles.
        for (;;) {
            std::string text;
            int alternatives = next(4) == 0 ? 2 : 1;
            for (int a = 0; a < alternatives; ++a) {
                if (a)
                    text += "|";
                int elements = 1 + static_cast<int>(next(5));
                for (int i = 0; i < elements; ++i)
                    text += std::string(atoms[next(std::size(atoms))]) + counts[next(std::size(counts))];
            }
            compileOptions o;
            o.allowEmpty = next(3) == 0;
            if (auto list = compile(text, o)) {
                texts += " «" + text + "»";
                return list;
            }
        }
    };
    // Both searchers are reused for all rounds, so anything left over from an earlier search would
    // show as a difference from the plain one.
    gpatternMatch withRecords;
    withRecords.setRecordAfter(0);
    gpatternMatch automatic;
    int matches = 0;
    for (int round = 0; round < 6000; ++round) {
        std::unique_ptr<gbytePatternList> lists[3];
        gbytePatternList* parts[3] = {};
        texts.clear();
        int count = 1 + static_cast<int>(next(3));
        for (int i = 0; i < count; ++i) {
            // Only the first part may be absent, and only when others follow, so plainSearch::find
            // has a part to begin with.
            if (i == 0 && count > 1 && next(3) == 0)
                continue; // an absent prefix
            lists[i] = randomPattern();
            parts[i] = lists[i].get();
        }
        std::string subject;
        // Subjects have 0 to 13 bytes. The plain search remembers no failures, and its work can
        // grow exponentially with the length.
        for (uint32_t i = next(14); i > 0; --i)
            subject += "ab1"[next(3)];
        int anchored = static_cast<int>(next(2));
        plainSearch plain;
        plain.mode = static_cast<int>(next(3));
        std::string expected = plain.find(parts, count, subject, anchored);
        matches += expected != "none";
        std::string shown = "round " + std::to_string(round) + " subject '" + subject + "' mode " + std::to_string(plain.mode) +
                            " anchored " + std::to_string(anchored) + texts;
        ASSERT_EQ(expected, found(withRecords, parts, count, subject, anchored, plain.mode)) << shown;
        ASSERT_EQ(expected, found(automatic, parts, count, subject, anchored, plain.mode)) << shown;
    }
    EXPECT_GT(matches, 500) << "the cases must not all fail";
}

// Patterns that took exponential time: the work stays within a small multiple of elements times
// subject length, counted in steps so that the bound does not depend on the machine.
TEST(gbytePattern, WorkIsPolynomialInTheSubjectLength)
{
    auto repeat = [](const std::string& s, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += s;
        return out;
    };
    std::string printable;
    for (int i = 0; i < 400; ++i)
        printable += static_cast<char>('0' + i % 10);
    std::string k4(4096, 'a');
    struct row {
        std::string name, pattern, suffix, subject;
        // Goes into the bound as a factor. The first row counts six repeats, five commas and the
        // CR, which makes 12; rows with groups allow three for each group.
        int elements;
    };
    // Each subject lacks a byte that its pattern or suffix needs, so the search must fail, and a
    // plain search would try every way of sharing out the bytes first.
    const row rows[] = {
        {"six printable fields without the CR", "~*,~*,~*,~*,~*,~*", "\r", printable + ",1,2,3,4", 12},
        {"dots before a missing byte", repeat(".*", 8) + "x", "", std::string(40, 'a'), 9},
        {"63 repeats before a missing byte", repeat(".*", 63) + "x", "", k4, 64},
        {"63 counted repeats", repeat(".{0,4000}", 63) + "x", "", k4, 64},
        {"least repeats of a counted run", repeat("a{10,4000}", 63) + "x", "", k4, 64},
        {"repeated groups", repeat("(.*a)*", 31) + "x", "", k4, 32 * 3},
        {"groups of alternatives", repeat("(a|aa)+", 31) + "x", "", k4, 32 * 3},
        {"counted groups", repeat("(a|ab){0,500}", 20) + "x", "", k4, 21 * 3},
        {"a suffix that never comes", repeat("a*", 32) + "a", "b", k4, 33},
    };
    // Quoted, because the commas of the first row would otherwise end the pattern.
    compileOptions quoted;
    quoted.quoted = true;
    for (const row& r : rows) {
        auto pattern = compile(r.pattern, quoted);
        ASSERT_TRUE(pattern) << r.name;
        std::unique_ptr<gbytePatternList> suffix = r.suffix.empty() ? nullptr : compile(r.suffix, quoted);
        gbytePatternList* parts[3] = {nullptr, pattern.get(), suffix.get()};
        int count = suffix ? 3 : 2;
        for (int anchored : {1, 0}) {
            gpatternMatch m;
            EXPECT_EQ(0, m.find(parts, count, {r.subject.data(), static_cast<uint32_t>(r.subject.size())}, anchored, 0))
                << r.name;
            // For 63 repeats over 4096 bytes this is 8 * 64 * 4097 = 2097664 steps. The same bound
            // holds unanchored, where 4097 starts that each cost a pass over the subject would
            // exceed it.
            const uint64_t bound = 8 * static_cast<uint64_t>(r.elements) * (r.subject.size() + 1);
            EXPECT_LE(m.steps(), bound) << r.name << (anchored ? " anchored" : " unanchored");
        }
    }
}
