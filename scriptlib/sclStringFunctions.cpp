// Functions that cut and search texts. Texts are byte strings (any byte, 0 included); lengths
// and positions count bytes and positions start at 1. Arguments arrive type-checked.
#include <algorithm>
#include <cstring>

#include "script/sclArgumentList.h"
#include "script/sclTask.h"

namespace {

int32_t lengthOf(const gstr& s) { return s.isNull() ? 0 : s.length; }

gstr part(const gstr& s, int64_t from, int64_t count)
{
    int64_t length = lengthOf(s);
    from = std::clamp<int64_t>(from, 0, length);
    count = std::clamp<int64_t>(count, 0, length - from);
    return gstr(count > 0 ? s.data + from : "", static_cast<int32_t>(count));
}

}

void sclTask::functionLen(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(lengthOf(arguments.values[0].text));
}

void sclTask::functionLeft(sclValue& result, sclArgumentList& arguments, const char* position)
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

void sclTask::functionRight(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t n = 0;
    arguments.values[1].getUnsigned(n);
    const gstr& s = arguments.values[0].text;
    gstr r = part(s, lengthOf(s) - static_cast<int64_t>(n), n);
    result.adoptString(r);
}

void sclTask::functionMid(sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t start = 1, n = 0;
    arguments.values[1].getPositive(start);
    arguments.values[2].getUnsigned(n);
    gstr r = part(arguments.values[0].text, static_cast<int64_t>(start) - 1, n);
    result.adoptString(r);
}

void sclTask::functionPos(sclValue& result, sclArgumentList& arguments, const char* position)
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
