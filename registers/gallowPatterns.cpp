/*
 * Compiles each pattern once as it is added, then matches whole texts against the kept ones.
 */
#include "registers/gallowPatterns.h"

#include "definition/gparseObject.h"

int gallowPatterns::add(const gstr& value, bool bracesLiteral)
{
    auto compiled = std::make_unique<gbytePatternList>();
    const char* next = nullptr;
    // On any result but 1 the unique_ptr frees the compiled pattern and the list stays as it was.
    if (compiled->parseItem(value.c_str(), next, bracesLiteral) != 1)
        return setter::badValue;
    patterns.push_back(std::move(compiled));
    return setter::accepted;
}

bool gallowPatterns::allows(const gstr& text)
{
    const gbyteSpan span{text.c_str(), static_cast<uint32_t>(text.length)};
    for (auto p = patterns.rbegin(); p != patterns.rend(); ++p) {
        gbytePatternList* parts[1] = {p->get()};
        if (match.find(parts, 1, span, 1, 1) == 1)
            return true;
    }
    return false;
}
