#pragma once
// The ALLOW (and ALLOW2) patterns of a string register's filtering source: a text is taken
// only when one of them matches it whole. The patterns are tried from the last written to the
// first; the first match decides, so a text is taken at most once.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gbytePattern.h"
#include "base/gstr.h"

class gallowPatterns {
public:
    // One pattern item that ends the value; bracesLiteral: "{" opens a pattern element (ALLOW)
    // rather than a repeat count (ALLOW2). 0 when appended, 3 (the list unchanged) otherwise.
    int add(const gstr& value, bool bracesLiteral);
    bool empty() const { return patterns.empty(); }
    // Not for two threads at once: the match keeps its buffers.
    bool allows(const gstr& text);

private:
    std::vector<std::unique_ptr<gbytePatternList>> patterns;
    gpatternMatch match;
};
