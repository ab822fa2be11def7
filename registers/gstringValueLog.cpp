/*
 * Picks the string register texts to journal and builds their lines. readSelectionList compiles
 * the pattern, which composeLine matches against the text before selects decides whether a line is
 * due.
 */
#include "registers/gstringValueLog.h"

#include <utility>

#include "registers/gregister.h"

gstringValueLog::gstringValueLog() : match(std::make_unique<gpatternMatch>()) {}

gstringValueLog::~gstringValueLog() = default;

bool gstringValueLog::readSelectionList(const char* list)
{
    gbytePatternList compiled;
    const char* next = list;
    if (compiled.parseItem(next, next, true) != 1)
        return false;
    // Swapped in only after a successful parse, so a bad list leaves the earlier pattern
    // untouched.
    pattern.swapPattern(compiled);
    return true;
}

int gstringValueLog::isComplete()
{
    if (!gparseObject::isComplete())
        return 0;
    return textsWithoutLog() ? 0 : 1;
}

void gstringValueLog::composeLine(gregister& reg, const gstr& text, bool alarm, gstr& out)
{
    bool listed = false;
    // Other modes skip the match, and listed stays false for them.
    if (mode == include || mode == exclude) {
        gbytePatternList* parts[1] = {&pattern};
        listed = match->find(parts, 1, gbyteSpan{text.c_str(), static_cast<uint32_t>(text.length)}, 1, 1) == 1;
    }
    if (!selects(alarm, listed))
        return;
    gstr part;
    reg.getDisplayName(part, prefix);
    out.append(part);
    if (!text.isNull())
        out.append(text);
    reg.getDisplayName(part, suffix);
    out.append(part);
}
