// Functions that cut and search texts. Texts are byte strings (any byte, 0 included); lengths
// and positions count bytes and positions start at 1. Arguments arrive type-checked.
#include "scriptlib/sclStringFunctions.h"

#include <algorithm>
#include <cstring>

#include "base/gbytePattern.h"
#include "script/sclArgumentList.h"
#include "script/sclTask.h"

namespace {

int32_t lengthOf(const gstr& s) { return s.isNull() ? 0 : s.length; }

// A script pattern: backslash escapes, and "," and double quotes as ordinary bytes. It must be
// read to its last byte (a NUL byte inside ends the reading early and so is refused too).
void compilePattern(gbytePatternList& list, const gstr& pattern, const char* position)
{
    const char* end = list.compile(pattern.c_str(), true, true);
    if (!end || end != pattern.c_str() + lengthOf(pattern))
        sclTask::raiseAt(position, sclError::badRegularExpression);
}

// The first match of the pattern argument in the text: 1 with its start and end, 0 for none.
int findPattern(const sclArgumentList& arguments, const char*& start, const char*& end)
{
    gbytePatternList list(1);
    compilePattern(list, arguments.values[1].text, arguments.starts[1]);
    const gstr& s = arguments.values[0].text;
    gbytePatternList* parts[1] = {&list};
    gpatternMatch match;
    if (!match.find(parts, 1, gbyteSpan{s.c_str(), static_cast<uint32_t>(lengthOf(s))}, 0, 0))
        return 0;
    start = match.position(0);
    end = match.position(1);
    return 1;
}

gstr part(const gstr& s, int64_t from, int64_t count)
{
    int64_t length = lengthOf(s);
    from = std::clamp<int64_t>(from, 0, length);
    count = std::clamp<int64_t>(count, 0, length - from);
    return gstr(count > 0 ? s.data + from : "", static_cast<int32_t>(count));
}

}

void functionLen(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(lengthOf(arguments.values[0].text));
}

void functionLeft(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t n = 0;
    arguments.values[1].getUnsigned(n);
    gstr s;
    arguments.values[0].getString(s);
    if (static_cast<int64_t>(n) < lengthOf(s))
        s.setLength(static_cast<int32_t>(n));
    result.adoptString(s);
}

void functionRight(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t n = 0;
    arguments.values[1].getUnsigned(n);
    const gstr& s = arguments.values[0].text;
    gstr r = part(s, lengthOf(s) - static_cast<int64_t>(n), n);
    result.adoptString(r);
}

void functionMid(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t start = 1, n = 0;
    arguments.values[1].getPositive(start);
    arguments.values[2].getUnsigned(n);
    gstr r = part(arguments.values[0].text, static_cast<int64_t>(start) - 1, n);
    result.adoptString(r);
}

void functionPos(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    const gstr& s = arguments.values[0].text;
    const gstr& t = arguments.values[1].text;
    int32_t ls = lengthOf(s), lt = lengthOf(t);
    if (lt == 0) {
        result.setNumber(1);
        return;
    }
    for (int32_t i = 0; i + lt <= ls; ++i)
        if (std::memcmp(s.data + i, t.data, static_cast<size_t>(lt)) == 0) {
            result.setNumber(i + 1);
            return;
        }
    result.setNumber(-1);
}

void functionRegexPos(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    const char *start = nullptr, *end = nullptr;
    if (lengthOf(arguments.values[1].text) == 0)
        result.setNumber(1);
    else if (findPattern(arguments, start, end))
        result.setNumber(static_cast<double>(start - arguments.values[0].text.c_str() + 1));
    else
        result.setNumber(-1);
}

void functionRegexEnd(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    const char *start = nullptr, *end = nullptr;
    if (lengthOf(arguments.values[1].text) == 0)
        result.setNumber(1);
    else if (findPattern(arguments, start, end))
        result.setNumber(static_cast<double>(end - arguments.values[0].text.c_str()));
    else
        result.setNumber(-1);
}

void functionDecodeRegex(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    gbytePatternList prefix, pattern, suffix;
    gbytePatternList* parts[3] = {nullptr, &pattern, nullptr};
    if (lengthOf(arguments.values[1].text) > 0) {
        compilePattern(prefix, arguments.values[1].text, arguments.starts[1]);
        parts[0] = &prefix;
    }
    compilePattern(pattern, arguments.values[2].text, arguments.starts[2]);
    if (lengthOf(arguments.values[3].text) > 0) {
        compilePattern(suffix, arguments.values[3].text, arguments.starts[3]);
        parts[2] = &suffix;
    }
    const gstr& s = arguments.values[0].text;
    gpatternMatch match;
    gstr r("", 0);
    // Without a prefix the value's part starts at position(1) all the same: the leading null
    // part moves the match start there.
    if (match.find(parts, 3, gbyteSpan{s.c_str(), static_cast<uint32_t>(lengthOf(s))}, 1, 0))
        r.assign(match.position(1), static_cast<int32_t>(match.position(2) - match.position(1)));
    result.adoptString(r);
}
