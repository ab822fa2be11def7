#include "drivers/gcaptureLine.h"

#include <utility>

void gcaptureLine::addPart(gstr text, int32_t kind)
{
    length += text.length;
    parts.push_back(std::move(text));
    kinds.push_back(kind);
}

void gcaptureLine::extendLastPart(const gstr& text)
{
    if (parts.empty()) {
        addPart(text, captureKind::header);
        return;
    }
    parts.back().append(text);
    length += text.length;
}

gstr gcaptureLine::text() const
{
    gstr joined("");
    for (const gstr& p : parts)
        joined.append(p);
    return joined;
}

void gcaptureLine::clear()
{
    parts.clear();
    kinds.clear();
    selected = 0;
    length = 0;
}
