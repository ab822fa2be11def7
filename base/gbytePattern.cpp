#include "base/gbytePattern.h"

#include <algorithm>
#include <cstring>

#include "base/gstr.h"
#include "platform/charclass.h"

namespace {
// Groups nest at most this deep; a deeper pattern is refused rather than left to exhaust the stack.
constexpr int maxGroupDepth = 64;


int32_t saturate(int64_t n)
{
    return n > gbytePattern::unbounded ? gbytePattern::unbounded : static_cast<int32_t>(n);
}

bool isQuantifierStart(char c, bool bracesLiteral)
{
    return c == '*' || c == '+' || c == '?' || (c == '{' && !bracesLiteral);
}

// The byte that ends the item the pattern stands in.
bool isItemTerminator(char c, const gpatternParseContext& context)
{
    return (c == ',' && !context.quoted) || (c == '"' && context.quoted && !context.quoteLiteral);
}

bool endsSequence(char c, const gpatternParseContext& context)
{
    return c == 0 || c == ')' || c == '|' || isItemTerminator(c, context);
}

bool endsLiteralRun(char c, const gpatternParseContext& context)
{
    switch (c) {
    case 0:
    case '#':
    case '$':
    case '%':
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case '.':
    case '?':
    case '@':
    case '[':
    case '|':
    case '~':
        return true;
    case '{':
        return !context.bracesLiteral;
    default:
        return isItemTerminator(c, context);
    }
}

// One byte of a literal or a class: escaped in a quoted item, else as written.
bool readPatternByte(const char*& p, const gpatternParseContext& context, unsigned char& out)
{
    if (context.quoted && *p == '\\')
        return gstr::interpretBackslashEscapeSequence(p, out);
    out = static_cast<unsigned char>(*p);
    ++p;
    return true;
}

// A decimal count below 2147483647.
bool readCount(const char*& p, int32_t& out)
{
    if (!asciiIsDigit(static_cast<unsigned char>(*p)))
        return false;
    int64_t n = 0;
    while (asciiIsDigit(static_cast<unsigned char>(*p))) {
        n = n * 10 + (*p - '0');
        if (n >= gbytePattern::unbounded)
            return false;
        ++p;
    }
    out = static_cast<int32_t>(n);
    return true;
}

// The quantifier after an element, if any; null on a syntax error.
const char* parseQuantifier(const char* p, gbytePattern& element, bool bracesLiteral)
{
    switch (*p) {
    case '*':
        element.minRepeat = 0;
        element.maxRepeat = gbytePattern::unbounded;
        return p + 1;
    case '+':
        element.minRepeat = 1;
        element.maxRepeat = gbytePattern::unbounded;
        return p + 1;
    case '?':
        element.minRepeat = 0;
        element.maxRepeat = 1;
        return p + 1;
    case '{':
        break;
    default:
        return p;
    }
    if (bracesLiteral)
        return p;
    ++p;
    int32_t low = 0, high = 0;
    if (!readCount(p, low))
        return nullptr;
    if (*p == '}') {
        high = low;
    } else if (*p == ',') {
        ++p;
        if (*p == '}')
            high = gbytePattern::unbounded;
        else if (!readCount(p, high) || *p != '}')
            return nullptr;
    } else {
        return nullptr;
    }
    ++p;
    // A count that repeats nothing ({0}, {1}, {0,1}, {1,1}) is taken for a mistake.
    if (high < 2 || low > high)
        return nullptr;
    element.minRepeat = low;
    element.maxRepeat = high;
    return p;
}

// A stack that lives on the machine stack while it is small.
template <typename T, size_t N>
class smallStack {
public:
    bool empty() const { return size == 0; }
    void push(const T& v)
    {
        if (size < N)
            local[size] = v;
        else
            more.push_back(v);
        ++size;
    }
    T& top() { return size <= N ? local[size - 1] : more.back(); }
    void pop()
    {
        if (size > N)
            more.pop_back();
        --size;
    }

private:
    T local[N];
    std::vector<T> more;
    size_t size = 0;
};

// After a chain: the next present part continues where it ended.
int continueWithParts(const char* position, const char* end, gbytePatternList* const* parts, int count,
                      const char** ends, int mode)
{
    for (int i = 1; i < count; ++i) {
        if (parts[i])
            return parts[i]->matchAlternatives(position, end, parts + i, count - i, ends + i, mode);
    }
    return mode == 1 ? position == end : 1;
}
}

gbytePattern::~gbytePattern()
{
    // Iteratively, so that a long chain does not recurse once per element.
    gbytePattern* rest = next;
    next = nullptr;
    while (rest) {
        gbytePattern* after = rest->next;
        rest->next = nullptr;
        delete rest;
        rest = after;
    }
}

int gbytePattern::matchSequence(const gbytePattern* element, const char* position, const char* end,
                                gbytePatternList* const* parts, int count, const char** ends, int mode)
{
    // The chain is walked with an explicit stack of the elements that may still take one more
    // occurrence, so that neither long chains nor long subjects deepen the machine stack.
    struct frame {
        const gbytePattern* element;
        const char* position;
        int32_t taken;
    };
    smallStack<frame, 16> pending;
    const gbytePattern* e = element;
    const char* p = position;
    for (;;) {
        bool missed = false;
        while (e) {
            const char* q = p;
            for (int32_t i = 0; i < e->minRepeat && q; ++i)
                q = e->matchOne(q, end);
            if (!q) {
                missed = true;
                break;
            }
            if (mode == 2 && count == 1 && !e->next) {
                // The last element of the last part takes all it can and never gives any back.
                for (int32_t taken = e->minRepeat; taken < e->maxRepeat; ++taken) {
                    const char* r = e->matchOne(q, end);
                    if (!r || r == q)
                        break;
                    q = r;
                }
                p = q;
                e = nullptr;
                break;
            }
            pending.push({e, q, e->minRepeat});
            p = q;
            e = e->next;
        }
        if (!missed) {
            ends[0] = p;
            if (continueWithParts(p, end, parts, count, ends, mode))
                return 1;
        }
        // The nearest element that can take one more occurrence takes it; the rest of its chain
        // is tried again from there.
        for (;;) {
            if (pending.empty())
                return 0;
            frame& f = pending.top();
            if (f.taken < f.element->maxRepeat) {
                const char* r = f.element->matchOne(f.position, end);
                if (r && r != f.position) {
                    f.position = r;
                    ++f.taken;
                    p = r;
                    e = f.element->next;
                    break;
                }
            }
            pending.pop();
        }
    }
}

const char* gliteralPattern::matchOne(const char* position, const char* end) const
{
    if (static_cast<size_t>(end - position) < bytes.size())
        return nullptr;
    if (!bytes.empty() && std::memcmp(position, bytes.data(), bytes.size()) != 0)
        return nullptr;
    return position + bytes.size();
}

const char* gliteralPattern::parse(gpatternParseContext context)
{
    const char* p = context.position;
    bytes.clear();
    while (!endsLiteralRun(*p, context)) {
        const char* after = p;
        unsigned char b;
        if (!readPatternByte(after, context, b))
            return nullptr;
        // A byte followed by a quantifier stands alone, so that the quantifier repeats it only.
        if (isQuantifierStart(*after, context.bracesLiteral)) {
            if (bytes.empty()) {
                bytes.push_back(b);
                p = after;
            }
            break;
        }
        bytes.push_back(b);
        p = after;
    }
    if (!context.quoted && (*p == 0 || *p == ',')) {
        while (!bytes.empty() && asciiIsSpace(bytes.back()))
            bytes.pop_back();
    }
    *context.minimumLength = saturate(static_cast<int64_t>(bytes.size()));
    return p;
}

const char* gpatternCharacterClass::matchOne(const char* position, const char* end) const
{
    if (position >= end)
        return nullptr;
    unsigned char c = static_cast<unsigned char>(*position);
    bool hit = false;
    for (size_t i = 0; i < members.size() && members[i] != 0 && !hit;) {
        if (members[i] == 1) {
            hit = c == members[i + 1];
            i += 2;
        } else {
            hit = c >= members[i + 1] && c <= members[i + 2];
            i += 3;
        }
    }
    return hit != negated ? position + 1 : nullptr;
}

const char* gpatternCharacterClass::parse(gpatternParseContext context)
{
    const char* p = context.position + 1;
    members.clear();
    negated = false;
    if (*p == '^') {
        negated = true;
        ++p;
    }
    // One byte of a member: the end of the text or the item's terminator is a syntax error.
    auto memberByte = [&](unsigned char& out) {
        if (*p == 0)
            return false;
        if (isItemTerminator(*p, context))
            return false;
        return readPatternByte(p, context, out);
    };
    bool first = true;
    for (;;) {
        if (*p == 0)
            return nullptr;
        if (*p == ']' && !first) {
            ++p;
            break;
        }
        first = false;
        unsigned char low;
        if (!memberByte(low))
            return nullptr;
        if (*p == '-' && p[1] != ']') {
            unsigned char last = low;
            while (*p == '-' && p[1] != ']') {
                ++p;
                unsigned char bound;
                if (!memberByte(bound) || bound <= last)
                    return nullptr;
                last = bound;
            }
            members.insert(members.end(), {2, low, last});
        } else {
            members.insert(members.end(), {1, low});
        }
    }
    members.push_back(0);
    *context.minimumLength = 1;
    return p;
}

int gfieldMarkerPattern::kindOf(char marker)
{
    switch (marker) {
    case '.': return 0;
    case '~': return 1;
    case '@': return 2;
    case '#': return 3;
    case '$': return 4;
    case '%': return 5;
    case '&': return 6;
    default: return -1;
    }
}

const char* gfieldMarkerPattern::matchOne(const char* position, const char* end) const
{
    if (position >= end)
        return nullptr;
    unsigned char c = static_cast<unsigned char>(*position);
    bool hit = false;
    switch (kind) {
    case 0: hit = true; break;
    case 1: hit = c >= 0x20 && c <= 0x7E; break;
    case 2: hit = asciiIsAlpha(c); break;
    case 3: hit = asciiIsDigit(c); break;
    case 4: hit = asciiIsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); break;
    case 5: hit = c == '0' || c == '1'; break;
    case 6: hit = asciiIsAlpha(c) || asciiIsDigit(c); break;
    }
    return hit ? position + 1 : nullptr;
}

const char* gfieldMarkerPattern::parse(gpatternParseContext context)
{
    kind = kindOf(*context.position);
    if (kind < 0)
        return nullptr;
    *context.minimumLength = 1;
    return context.position + 1;
}

gbytePatternList::~gbytePatternList()
{
    for (gbytePattern* head : alternatives)
        delete head;
}

const char* gbytePatternList::parseAlternatives(const char* text, bool quoted, int32_t* minimumLengthOut,
                                                bool quoteLiteral, bool bracesLiteral, int32_t allowEmptyOption)
{
    return parseNested(text, quoted, minimumLengthOut, quoteLiteral, bracesLiteral, allowEmptyOption, 0);
}

const char* gbytePatternList::compile(const char* text, bool quoted, bool quoteLiteral, bool bracesLiteral)
{
    return parseAlternatives(text, quoted, &minimumLength, quoteLiteral, bracesLiteral, allowEmpty);
}

const char* gbytePatternList::parseNested(const char* text, bool quoted, int32_t* minimumLengthOut,
                                          bool quoteLiteral, bool bracesLiteral, int32_t allowEmptyOption,
                                          int depth)
{
    *minimumLengthOut = unbounded;
    const gpatternParseContext item{text, quoted, nullptr, quoteLiteral, bracesLiteral, depth};
    const char* p = text;
    for (;;) {
        std::unique_ptr<gbytePattern> head;
        gbytePattern* tail = nullptr;
        int64_t sequenceMinimum = 0;
        while (!endsSequence(*p, item)) {
            std::unique_ptr<gbytePattern> element;
            bool literal = false;
            char c = *p;
            if (c == '(') {
                element = std::make_unique<gbytePatternList>();
            } else if (c == '[') {
                element = std::make_unique<gpatternCharacterClass>();
            } else if (gfieldMarkerPattern::kindOf(c) >= 0) {
                element = std::make_unique<gfieldMarkerPattern>();
            } else if (isQuantifierStart(c, bracesLiteral)) {
                return nullptr; // a quantifier with nothing to repeat
            } else {
                element = std::make_unique<gliteralPattern>();
                literal = true;
            }
            int32_t elementMinimum = 0;
            gpatternParseContext context = item;
            context.position = p;
            context.minimumLength = &elementMinimum;
            p = element->parse(context);
            if (!p)
                return nullptr;
            p = parseQuantifier(p, *element, bracesLiteral);
            if (!p)
                return nullptr;
            // Blanks cut from the end of an item leave a run with nothing to match; dropped, so
            // that it cannot take the last place, where mode 2 lets an element take all it can.
            if (literal && head && static_cast<const gliteralPattern&>(*element).bytes.empty())
                continue;
            sequenceMinimum = saturate(sequenceMinimum + static_cast<int64_t>(element->minRepeat) * elementMinimum);
            gbytePattern* added = element.get();
            if (!head)
                head = std::move(element);
            else
                tail->next = element.release();
            tail = added;
        }
        if (!head)
            return nullptr;
        if (sequenceMinimum == 0 && !allowEmptyOption)
            return nullptr;
        alternatives.push_back(head.release());
        *minimumLengthOut = std::min(*minimumLengthOut, static_cast<int32_t>(sequenceMinimum));
        if (*p != '|')
            return p;
        ++p;
    }
}

int gbytePatternList::matchAlternatives(const char* start, const char* end, gbytePatternList* const* parts, int count,
                                        const char** ends, int mode) const
{
    for (const gbytePattern* head : alternatives) {
        if (matchSequence(head, start, end, parts, count, ends, mode))
            return 1;
    }
    return 0;
}

const char* gbytePatternList::matchOne(const char* position, const char* end) const
{
    if (position >= end)
        return nullptr;
    for (const gbytePattern* head : alternatives) {
        const char* ended = nullptr;
        if (matchSequence(head, position, end, nullptr, 1, &ended, 0))
            return ended;
    }
    return nullptr;
}

const char* gbytePatternList::parse(gpatternParseContext context)
{
    if (context.depth >= maxGroupDepth)
        return nullptr;
    const char* p = parseNested(context.position + 1, context.quoted, &minimumLength, context.quoteLiteral,
                                context.bracesLiteral, 0, context.depth + 1);
    if (!p || *p != ')')
        return nullptr;
    *context.minimumLength = minimumLength;
    return p + 1;
}

int gpatternMatch::find(gbytePatternList* const* parts, int partCount, gbyteSpan span, int anchored, int mode)
{
    if (partCount < 0)
        partCount = 0;
    count = partCount + 1;
    positions = std::make_unique<const char*[]>(static_cast<size_t>(count));
    int k = 0;
    while (k < partCount && !parts[k])
        ++k;
    if (k == partCount)
        return 1;
    int64_t need = 0;
    for (int i = k; i < partCount && parts[i]; ++i)
        need += std::max(parts[i]->minimumLength, 0);
    const char* end = span.start + span.length;
    for (const char* start = span.start; end - start >= need; ++start) {
        positions[k] = start;
        if (parts[k]->matchAlternatives(start, end, parts + k, partCount - k, positions.get() + k + 1, mode))
            return 1;
        if (anchored || start == end)
            break;
    }
    std::fill(positions.get(), positions.get() + count, nullptr);
    return 0;
}
