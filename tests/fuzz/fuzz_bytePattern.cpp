// Byte patterns: compiling any text (plain, quoted, with literal quotes or braces), reading one
// pattern item of a list, and matching up to three compiled patterns (prefix, value, suffix)
// against any bytes in every mode.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/gbytePattern.h"
#include "fuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    uint8_t options = in.byte();
    bool quoted = options & 1;
    bool quoteLiteral = options & 2;
    bool bracesLiteral = options & 4;
    int anchored = (options >> 3) & 1;
    int mode = ((options >> 4) & 3) % 3;
    int count = (options >> 6) % 3 + 1;

    std::unique_ptr<gbytePatternList> lists[3];
    gbytePatternList* parts[3] = {};
    for (int i = 0; i < count; ++i) {
        std::string text = in.text();
        auto list = std::make_unique<gbytePatternList>(in.byte() & 1);
        const char* stop = list->compile(text.c_str(), quoted, quoteLiteral, bracesLiteral);
        if (stop)
            FUZZ_CHECK(stop >= text.c_str() && stop <= text.c_str() + text.size());
        // The way station lines give a pattern: one item of a comma-separated value.
        gbytePatternList item;
        const char* next = nullptr;
        int r = item.parseItem(text.c_str(), next, bracesLiteral);
        FUZZ_CHECK(r >= 0 && r <= 2);
        if (r == 0)
            FUZZ_CHECK(!item.isGiven());
        if (r == 2)
            FUZZ_CHECK(next > text.c_str() && next <= text.c_str() + text.size());
        // A missing part stands for an absent optional one, as the searches give them.
        if (stop && *stop != ')') {
            lists[i] = std::move(list);
            parts[i] = lists[i].get();
        }
    }
    std::string subject = in.rest();
    gbyteSpan span{subject.data(), static_cast<uint32_t>(subject.size())};
    gpatternMatch match;
    if (match.find(parts, count, span, anchored, mode) != 1)
        return 0;
    // The match lies inside the span and its parts end one after the other.
    const char* previous = nullptr;
    for (int i = 0; i < match.entries(); ++i) {
        const char* p = match.position(i);
        if (!p)
            continue;
        FUZZ_CHECK(p >= span.start && p <= span.start + span.length);
        if (previous)
            FUZZ_CHECK(p >= previous);
        previous = p;
    }
    if (anchored && count > 0) {
        int k = 0;
        while (k < count && !parts[k])
            ++k;
        if (k < count)
            FUZZ_CHECK(match.position(k) == span.start);
    }
    if (mode == 1 && previous)
        FUZZ_CHECK(previous == span.start + span.length);
    return 0;
}
