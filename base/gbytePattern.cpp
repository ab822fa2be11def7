#include "base/gbytePattern.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/gstr.h"
#include "platform/charclass.h"

namespace {
// Groups nest at most this deep; a deeper pattern is refused rather than left to exhaust the stack.
constexpr int maxGroupDepth = 64;

int32_t saturate(int64_t n) { return n > gbytePattern::unbounded ? gbytePattern::unbounded : static_cast<int32_t>(n); }

bool isQuantifierStart(char c, bool bracesLiteral) { return c == '*' || c == '+' || c == '?' || (c == '{' && !bracesLiteral); }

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
    case '~': return true;
    case '{': return !context.bracesLiteral;
    default: return isItemTerminator(c, context);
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
    case '{': break;
    default: return p;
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

}

// The search's records, kept by a gpatternMatch between searches so that their memory is reused.
// Per element number and kind, an array over the subject's positions 0..n, made when first
// needed: offsets[kind * slots + slot] is its place in pool, -1 not made, -2 refused (too big).
struct gpatternRecords {
    std::vector<int32_t> pool;
    std::vector<int64_t> offsets;
    std::vector<uint32_t> scratch;
};

namespace {
constexpr uint32_t noNode = 0xFFFFFFFFu;
// Records stop growing at 64 MB; the search then goes on without new ones.
constexpr size_t recordLimit = size_t{16} << 20;
// Below this many least repeats, an element's repeats are walked one by one.
constexpr int32_t walkedRepeats = 8;

enum recordKind {
    skipRecord,  // per position: 0, or 1 + where an element's walk goes on when the rest failed there
    depthRecord, // per position: 0 unknown, else 1 + how many occurrences follow one another from it
    groupRecord, // per position: 0 unknown, 1 no match, else 2 + where the group's match ends
    kindCount,
    partRecord = kindCount, // per position: 1 when a part's alternatives and all after them failed
};

struct frame {
    const gbytePattern* element; // null: the alternatives of a part
    uint32_t start;              // where the element (or the part) begins
    uint32_t at;                 // element: where the rest of the pattern is tried
    uint32_t afterDepth;         // element with bounded repeats and skip records: depth at after
    int32_t taken;               // element: repeats beyond the least; part: the alternative tried
    int32_t part;                // the part (outside groups), or -1 inside a group
    int32_t base;                // first slot of the pattern the element belongs to
    bool skipping;               // element: walks over the positions its skip record rules out
};

// Frames on the machine stack while they are few; indices stay valid when it grows.
class frameStack {
public:
    size_t size() const { return count; }
    frame& operator[](size_t i) { return data[i]; }
    frame& top() { return data[count - 1]; }
    // The new top frame, for the caller to fill in place (a frame built aside and copied costs
    // a stalled store per field).
    frame& push()
    {
        if (count == capacity) {
            more.resize(capacity * 2);
            if (data == local)
                std::copy(local, local + count, more.begin());
            data = more.data();
            capacity = more.size();
        }
        return data[count++];
    }
    void pop() { --count; }
    void resize(size_t n) { count = n; }

private:
    frame local[16];
    std::vector<frame> more;
    frame* data = local;
    size_t capacity = 16;
    size_t count = 0;
};

bool bounded(const gbytePattern& e) { return e.maxRepeat != gbytePattern::unbounded; }

// Where the element's records are kept; -1 (none) for an element that was never numbered.
int32_t slotOf(const gbytePattern& e, int32_t base) { return e.index >= 0 ? base + e.index : -1; }

// The backtracking search over one subject, with its records of what failed.
class patternSearch {
public:
    patternSearch(const char* subject, uint32_t length, gbytePatternList* const* parts, int partCount, int mode,
                  std::unique_ptr<gpatternRecords>& records, uint64_t recordAfter, int32_t slots)
        : s(subject), n(length), parts(parts), partCount(partCount), mode(mode), records(records), recordAfter(recordAfter),
          slots(slots)
    {}

    uint64_t steps = 0;

    // The whole pattern from part k at start; on a match, fills positions (see gpatternMatch::find).
    bool matchAt(int k, uint32_t start, const char** positions)
    {
        uint32_t end = run({act::enterPart, nullptr, 0, k, start}, positions);
        return end != noNode;
    }

    // Where the group's match at x ends, or noNode.
    uint32_t groupEnd(const gbytePatternList& g, int32_t base, uint32_t x)
    {
        if (x >= n)
            return noNode;
        int32_t slot = slotOf(g, base);
        if (int32_t known = read(groupRecord, slot, x))
            return known == 1 ? noNode : static_cast<uint32_t>(known - 2);
        ++steps;
        uint32_t end = noNode;
        for (const gbytePattern* head : g.alternatives) {
            end = run({act::enterElement, head, base, -1, x}, nullptr);
            if (end != noNode)
                break;
        }
        write(groupRecord, slot, x, end == noNode ? 1 : static_cast<int32_t>(end) + 2);
        return end;
    }

private:
    enum class act { enterElement, enterPart, advance, failed, matched };
    struct action {
        act what;
        const gbytePattern* element;
        int32_t base;
        int32_t part;
        uint32_t at;
    };

    const char* s;
    uint32_t n;
    gbytePatternList* const* parts;
    int partCount;
    int mode;
    std::unique_ptr<gpatternRecords>& records;
    uint64_t recordAfter;
    int32_t slots;
    bool recording = false;
    frameStack frames;

    // Runs the search from the action until the frames above today's top are resolved: the end
    // of the match, or noNode. At the top level a match fills positions.
    uint32_t run(action a, const char** positions)
    {
        const size_t floor = frames.size();
        for (;;) {
            switch (a.what) {
            case act::enterElement: a = enterElement(*a.element, a.base, a.part, a.at); break;
            case act::enterPart: a = enterPart(a.part, a.at); break;
            case act::advance: a = advance(); break;
            case act::failed:
                if (frames.size() == floor)
                    return noNode;
                a = resume();
                break;
            case act::matched:
                if (positions)
                    fillPositions(positions, a.part, a.at);
                frames.resize(floor);
                return a.at;
            }
        }
    }

    static action failed() { return {act::failed, nullptr, 0, 0, 0}; }
    static action matched(int32_t part, uint32_t at) { return {act::matched, nullptr, 0, part, at}; }
    static action advancing() { return {act::advance, nullptr, 0, 0, 0}; }

    int32_t partBase(int j) const
    {
        int32_t base = 0;
        for (int i = 0; i < j; ++i)
            if (parts[i])
                base += parts[i]->elementCount;
        return base;
    }

    action enterPart(int j, uint32_t x)
    {
        if (read(partRecord, j, x))
            return failed();
        const gbytePatternList& list = *parts[j];
        if (list.alternatives.empty())
            return failed();
        int32_t base = partBase(j);
        frame& f = frames.push();
        f.element = nullptr;
        f.start = x;
        f.taken = 0;
        f.part = j;
        f.base = base;
        return {act::enterElement, list.alternatives[0], base, j, x};
    }

    action enterElement(const gbytePattern& e, int32_t base, int32_t part, uint32_t p)
    {
        uint32_t q = leastRepeats(e, base, p);
        if (q == noNode)
            return failed();
        if (part >= 0 && part == partCount - 1 && mode == 2 && !e.next) {
            // The last element of the last part takes all it can and never gives any back.
            for (int64_t more = 0; more < int64_t{e.maxRepeat} - e.minRepeat; ++more) {
                uint32_t r = successor(e, base, q);
                if (r == noNode)
                    break;
                q = r;
            }
            return matched(part, q);
        }
        bool skipping = false;
        uint32_t afterDepth = 0;
        int32_t slot = slotOf(e, base);
        if (isRecording() && make(skipRecord, slot)) {
            if (!bounded(e)) {
                skipping = true;
            } else if (make(depthRecord, slot)) {
                afterDepth = depth(e, base, q);
                skipping = true;
            }
        }
        frame& f = frames.push();
        f.element = &e;
        f.start = p;
        f.at = q;
        f.afterDepth = afterDepth;
        f.taken = 0;
        f.part = part;
        f.base = base;
        f.skipping = skipping;
        return advancing();
    }

    // The top element frame tries the rest of the pattern at its next position.
    action advance()
    {
        const size_t i = frames.size() - 1;
        uint32_t y = frames[i].at;
        if (frames[i].skipping) {
            const gbytePattern& e = *frames[i].element;
            const int32_t base = frames[i].base;
            const uint32_t afterDepth = frames[i].afterDepth;
            y = alive(slotOf(e, base), y);
            // A bounded repeat may not go further than its count from where its least repeats
            // ended; depths along one walk tell how far that is.
            if (y == noNode ||
                (bounded(e) && afterDepth - depth(e, base, y) > static_cast<uint32_t>(e.maxRepeat - e.minRepeat))) {
                frames.pop();
                return failed();
            }
            frames[i].at = y;
        }
        ++steps;
        const frame& f = frames[i];
        if (f.element->next)
            return {act::enterElement, f.element->next, f.base, f.part, y};
        if (f.part < 0)
            return matched(-1, y);
        for (int j = f.part + 1; j < partCount; ++j)
            if (parts[j])
                return {act::enterPart, nullptr, 0, j, y};
        if (mode == 1 && y != n)
            return failed();
        return matched(f.part, y);
    }

    // The rest of the pattern failed after the top frame's choice: the frame tries its next one.
    action resume()
    {
        const size_t i = frames.size() - 1;
        if (!frames[i].element) {
            const gbytePatternList& list = *parts[frames[i].part];
            size_t next = static_cast<size_t>(++frames[i].taken);
            if (next < list.alternatives.size())
                return {act::enterElement, list.alternatives[next], frames[i].base, frames[i].part, frames[i].start};
            write(partRecord, frames[i].part, frames[i].start, 1);
            frames.pop();
            return failed();
        }
        const gbytePattern& e = *frames[i].element;
        const int32_t base = frames[i].base;
        const uint32_t y = frames[i].at;
        if (!frames[i].skipping && isRecording() && make(skipRecord, slotOf(e, base))) {
            // A frame begun before the search kept records takes them up now.
            if (!bounded(e)) {
                frames[i].skipping = true;
            } else if (make(depthRecord, slotOf(e, base))) {
                const uint32_t afterDepth = depth(e, base, y) + static_cast<uint32_t>(frames[i].taken);
                frames[i].afterDepth = afterDepth;
                frames[i].skipping = true;
            }
        }
        if (frames[i].skipping) {
            // Nothing after this element can match from y: every later walk steps over it.
            uint32_t r = successor(e, base, y);
            forget(slotOf(e, base), y, r);
            return advancing();
        }
        if (frames[i].taken >= e.maxRepeat - e.minRepeat) {
            frames.pop();
            return failed();
        }
        uint32_t r = successor(e, base, y);
        if (r == noNode) {
            frames.pop();
            return failed();
        }
        frames[i].at = r;
        ++frames[i].taken;
        return advancing();
    }

    // The frames left on the stack are the match's: each part's alternatives began where the
    // part before ended.
    void fillPositions(const char** positions, int32_t lastPart, uint32_t end)
    {
        int32_t previous = -1;
        for (size_t i = 0; i < frames.size(); ++i) {
            const frame& f = frames[i];
            if (f.element)
                continue;
            positions[previous < 0 ? f.part : previous + 1] = s + f.start;
            previous = f.part;
        }
        positions[lastPart + 1] = s + end;
    }

    // One occurrence at x (it may take no byte), or noNode.
    uint32_t one(const gbytePattern& e, int32_t base, uint32_t x)
    {
        ++steps;
        if (const gbytePatternList* g = e.group())
            return groupEnd(*g, base, x);
        const char* r = e.matchOne(s + x, s + n);
        return r ? static_cast<uint32_t>(r - s) : noNode;
    }

    // One more occurrence at x, which must take bytes, or noNode.
    uint32_t successor(const gbytePattern& e, int32_t base, uint32_t x)
    {
        uint32_t r = one(e, base, x);
        return r == x ? noNode : r;
    }

    uint32_t leastRepeats(const gbytePattern& e, int32_t base, uint32_t p)
    {
        const int32_t least = e.minRepeat;
        if (least == 0)
            return p;
        if (least > walkedRepeats && e.width() != 0 && isRecording() && make(depthRecord, slotOf(e, base))) {
            const int32_t width = e.width();
            if (depth(e, base, p) < static_cast<uint32_t>(least))
                return noNode;
            if (width > 0)
                return p + static_cast<uint32_t>(least) * static_cast<uint32_t>(width);
        }
        uint32_t x = p;
        for (int32_t i = 0; i < least; ++i) {
            x = one(e, base, x);
            if (x == noNode)
                return noNode;
        }
        return x;
    }

    // How many occurrences follow one another from x (its depth record is made).
    uint32_t depth(const gbytePattern& e, int32_t base, uint32_t x)
    {
        const int32_t slot = slotOf(e, base);
        std::vector<uint32_t>& path = records->scratch;
        const size_t bottom = path.size();
        uint32_t y = x;
        while (y != noNode && read(depthRecord, slot, y) == 0) {
            path.push_back(y);
            y = successor(e, base, y);
        }
        uint32_t known = y == noNode ? noNode : static_cast<uint32_t>(read(depthRecord, slot, y) - 1);
        for (size_t i = path.size(); i > bottom; --i) {
            known += 1; // from noNode, the last position of the walk gets 0
            write(depthRecord, slot, path[i - 1], static_cast<int32_t>(known) + 1);
        }
        path.resize(bottom);
        return static_cast<uint32_t>(read(depthRecord, slot, x) - 1);
    }

    // The first position from x on the element's walk that its skip record does not rule out.
    uint32_t alive(int32_t slot, uint32_t x)
    {
        int32_t* a = array(skipRecord, slot);
        if (!a)
            return x;
        uint32_t r = x;
        while (r <= n && a[r] != 0)
            r = static_cast<uint32_t>(a[r] - 1);
        while (x != r && x <= n) {
            uint32_t following = static_cast<uint32_t>(a[x] - 1);
            a[x] = static_cast<int32_t>(r > n ? n + 1 : r) + 1;
            x = following;
        }
        return r > n ? noNode : r;
    }

    void forget(int32_t slot, uint32_t x, uint32_t following)
    {
        if (int32_t* a = array(skipRecord, slot))
            a[x] = static_cast<int32_t>(following == noNode ? n + 1 : following) + 1;
    }

    bool isRecording()
    {
        if (!recording && steps >= recordAfter) {
            recording = true;
            if (!records)
                records = std::make_unique<gpatternRecords>();
            records->pool.clear();
            records->scratch.clear();
            records->offsets.assign(static_cast<size_t>(slots) * kindCount + static_cast<size_t>(partCount), -1);
        }
        return recording;
    }

    size_t recordIndex(int kind, int32_t slot) const
    {
        return kind == partRecord ? static_cast<size_t>(slots) * kindCount + static_cast<size_t>(slot)
                                  : static_cast<size_t>(kind) * static_cast<size_t>(slots) + static_cast<size_t>(slot);
    }

    int32_t* array(int kind, int32_t slot)
    {
        if (!recording || slot < 0)
            return nullptr;
        int64_t offset = records->offsets[recordIndex(kind, slot)];
        return offset >= 0 ? records->pool.data() + offset : nullptr;
    }

    bool make(int kind, int32_t slot)
    {
        if (!recording || slot < 0 || slot >= (kind == partRecord ? partCount : slots))
            return false;
        int64_t& offset = records->offsets[recordIndex(kind, slot)];
        if (offset == -1) {
            std::vector<int32_t>& pool = records->pool;
            if (pool.size() + n + 1 > recordLimit) {
                offset = -2;
            } else {
                offset = static_cast<int64_t>(pool.size());
                pool.resize(pool.size() + n + 1);
            }
        }
        return offset >= 0;
    }

    int32_t read(int kind, int32_t slot, uint32_t x)
    {
        int32_t* a = array(kind, slot);
        return a ? a[x] : 0;
    }

    void write(int kind, int32_t slot, uint32_t x, int32_t value)
    {
        if (slot >= 0 && isRecording() && make(kind, slot))
            array(kind, slot)[x] = value;
    }
};

int32_t numberElements(gbytePatternList& list, int32_t next)
{
    for (gbytePattern* head : list.alternatives) {
        for (gbytePattern* e = head; e; e = e->next) {
            e->index = next++;
            if (auto* g = dynamic_cast<gbytePatternList*>(e))
                next = numberElements(*g, next);
        }
    }
    list.elementCount = next;
    return next;
}

// The bytes that every match of the part must begin with, when each alternative begins with a
// literal byte; false when a match may begin with any byte.
bool firstBytes(const gbytePatternList& list, bool (&set)[256])
{
    for (const gbytePattern* head : list.alternatives) {
        if (head->minRepeat == 0)
            return false;
        if (const gbytePatternList* g = head->group()) {
            if (!firstBytes(*g, set))
                return false;
        } else if (auto* literal = dynamic_cast<const gliteralPattern*>(head); literal && !literal->bytes.empty()) {
            set[literal->bytes[0]] = true;
        } else {
            return false;
        }
    }
    return !list.alternatives.empty();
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

bool gfieldMarkerPattern::kindOf(char marker, markerKind& kind)
{
    switch (marker) {
    case '.': kind = markerKind::anyByte; return true;
    case '~': kind = markerKind::printable; return true;
    case '@': kind = markerKind::letter; return true;
    case '#': kind = markerKind::digit; return true;
    case '$': kind = markerKind::hexDigit; return true;
    case '%': kind = markerKind::binaryDigit; return true;
    case '&': kind = markerKind::letterOrDigit; return true;
    default: return false;
    }
}

const char* gfieldMarkerPattern::matchOne(const char* position, const char* end) const
{
    if (position >= end)
        return nullptr;
    unsigned char c = static_cast<unsigned char>(*position);
    bool hit = false;
    switch (kind) {
    case markerKind::anyByte: hit = true; break;
    case markerKind::printable: hit = c >= 0x20 && c <= 0x7E; break;
    case markerKind::letter: hit = asciiIsAlpha(c); break;
    case markerKind::digit: hit = asciiIsDigit(c); break;
    case markerKind::hexDigit: hit = asciiIsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); break;
    case markerKind::binaryDigit: hit = c == '0' || c == '1'; break;
    case markerKind::letterOrDigit: hit = asciiIsAlpha(c) || asciiIsDigit(c); break;
    }
    return hit ? position + 1 : nullptr;
}

const char* gfieldMarkerPattern::parse(gpatternParseContext context)
{
    if (!kindOf(*context.position, kind))
        return nullptr;
    *context.minimumLength = 1;
    return context.position + 1;
}

gbytePatternList::~gbytePatternList()
{
    for (gbytePattern* head : alternatives)
        delete head;
}

const char* gbytePatternList::parseAlternatives(const char* text, bool quoted, int32_t* minimumLengthOut, bool quoteLiteral,
                                                bool bracesLiteral, int32_t allowEmptyOption)
{
    const char* stop = parseNested(text, quoted, minimumLengthOut, quoteLiteral, bracesLiteral, allowEmptyOption, 0);
    // Numbered even after a syntax error, so that what was parsed never shares another's records.
    numberElements(*this, 0);
    return stop;
}

const char* gbytePatternList::compile(const char* text, bool quoted, bool quoteLiteral, bool bracesLiteral)
{
    return parseAlternatives(text, quoted, &minimumLength, quoteLiteral, bracesLiteral, allowEmpty);
}

const char* gbytePatternList::parseNested(const char* text, bool quoted, int32_t* minimumLengthOut, bool quoteLiteral,
                                          bool bracesLiteral, int32_t allowEmptyOption, int depth)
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
            } else if (gfieldMarkerPattern::markerKind k; gfieldMarkerPattern::kindOf(c, k)) {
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

const char* gbytePatternList::matchOne(const char* position, const char* end) const
{
    if (position >= end)
        return nullptr;
    std::unique_ptr<gpatternRecords> records;
    int32_t slots = std::max(elementCount, index + 1);
    uint32_t length = static_cast<uint32_t>(std::min<int64_t>(end - position, UINT32_MAX - 2));
    patternSearch search(position, length, nullptr, 0, 0, records, 64 + 8 * (uint64_t{length} + 1), slots);
    uint32_t ended = search.groupEnd(*this, 0, 0);
    return ended == noNode ? nullptr : position + ended;
}

const char* gbytePatternList::parse(gpatternParseContext context)
{
    if (context.depth >= maxGroupDepth)
        return nullptr;
    const char* p = parseNested(context.position + 1, context.quoted, &minimumLength, context.quoteLiteral, context.bracesLiteral,
                                0, context.depth + 1);
    if (!p || *p != ')')
        return nullptr;
    *context.minimumLength = minimumLength;
    return p + 1;
}

gpatternMatch::gpatternMatch() = default;
gpatternMatch::~gpatternMatch() = default;

int gpatternMatch::find(gbytePatternList* const* parts, int partCount, gbyteSpan span, int anchored, int mode)
{
    if (partCount < 0)
        partCount = 0;
    count = partCount + 1;
    if (count <= static_cast<int>(std::size(inlinePositions))) {
        positions = inlinePositions;
    } else {
        morePositions.resize(static_cast<size_t>(count));
        positions = morePositions.data();
    }
    std::fill(positions, positions + count, nullptr);
    stepCount = 0;
    int k = 0;
    while (k < partCount && !parts[k])
        ++k;
    if (k == partCount)
        return 1;
    int64_t need = 0;
    int32_t slots = 0;
    for (int i = k; i < partCount && parts[i]; ++i)
        need += std::max(parts[i]->minimumLength, 0);
    for (int i = 0; i < partCount; ++i)
        if (parts[i])
            slots += parts[i]->elementCount;
    // Positions are 32-bit offsets with two values to spare.
    const uint32_t length = std::min<uint32_t>(span.length, UINT32_MAX - 2);
    const uint64_t after = recordAfter != ~uint64_t{0} ? recordAfter : 64 + 8 * (uint64_t{length} + 1);
    patternSearch search(span.start, length, parts, partCount, mode, records, after, slots);

    bool starts[256];
    bool filtered = false;
    if (!anchored) {
        std::fill(starts, starts + 256, false);
        filtered = firstBytes(*parts[k], starts);
    }
    const int single = filtered && std::count(starts, starts + 256, true) == 1
                           ? static_cast<int>(std::find(starts, starts + 256, true) - starts)
                           : -1;
    for (uint32_t start = 0; int64_t{length} - start >= need; ++start) {
        if (filtered) {
            // Only where the part's first byte stands can a match begin.
            if (single >= 0) {
                const void* hit = std::memchr(span.start + start, single, length - start);
                if (!hit)
                    break;
                start = static_cast<uint32_t>(static_cast<const char*>(hit) - span.start);
            } else {
                while (start < length && !starts[static_cast<unsigned char>(span.start[start])])
                    ++start;
                if (start == length)
                    break;
            }
            if (int64_t{length} - start < need)
                break;
        }
        if (search.matchAt(k, start, positions)) {
            stepCount = search.steps;
            return 1;
        }
        if (anchored || start == length)
            break;
    }
    stepCount = search.steps;
    std::fill(positions, positions + count, nullptr);
    return 0;
}
