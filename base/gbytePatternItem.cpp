/*
 * Reads one plain or double-quoted pattern item into a temporary list, checks what follows it, and
 * only then exchanges it with the pattern the list holds.
 */
#include "base/gbytePattern.h"

#include <utility>

#include "base/gstr.h"
#include "platform/charclass.h"

namespace {
const char* skipBlanks(const char* p)
{
    while (asciiIsSpace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}
}

int gbytePatternList::parseItem(const char* text, const char*& next, bool bracesLiteral)
{
    const char* p = skipBlanks(text);
    if (*p == 0)
        return 0;
    bool quoted = *p == '"';
    if (quoted && *++p == 0)
        return 0;
    // Compiled aside: a refused item leaves the list as it was (not given, when it was not).
    gbytePatternList compiled(allowEmpty);
    p = compiled.parseAlternatives(p, quoted, &compiled.minimumLength, false, bracesLiteral, allowEmpty);
    if (!p)
        return 0;
    if (quoted) {
        // Parsing can also stop at the end of the text or at ")", so the closing quote has to be
        // checked here.
        if (*p != '"')
            return 0;
        p = skipBlanks(p + 1);
    }
    int result = skipToNextItem(p, next);
    if (result == 0)
        return 0;
    swapPattern(compiled);
    return result;
}

// Only the pattern itself is exchanged; allowEmpty, the repeat counts and the chain link stay with
// each list.
void gbytePatternList::swapPattern(gbytePatternList& other)
{
    std::swap(alternatives, other.alternatives);
    std::swap(minimumLength, other.minimumLength);
    std::swap(elementCount, other.elementCount);
}
