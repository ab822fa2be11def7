/*
 * Reads a string register's logging rules from its block, then applies them to texts. The keywords
 * choose a mode, a pattern and the two surrounding texts; the defaults and the completeness check
 * settle what was left out. After that composeLine decides by mode whether a text is logged and
 * builds its line.
 */
#include "definition/gstringValueLog.h"

#include <utility>

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"

gstringValueLog::gstringValueLog() : match(std::make_unique<gpatternMatch>()) {}

gstringValueLog::~gstringValueLog() = default;

int gstringValueLog::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwPREFIX:
        return parseTextOnce(value, prefix);
    case kwSUFFIX:
        return parseTextOnce(value, suffix);
    case kwVALUES: {
        int32_t word = -1;
        int read = 0;
        const char* next = nullptr;
        const int answer = parseLogValues(value, mode, word, read, next);
        // An answer of unknown leaves the value to be tried here as INCLUDE or EXCLUDE followed by
        // a pattern.
        if (answer != setter::unknown)
            return answer;
        if (word != kwINCLUDE && word != kwEXCLUDE)
            return setter::badValue;
        // Compiled apart, so that a refused value leaves the pattern and mode as they were.
        gbytePatternList compiled;
        if (read != 2 || compiled.parseItem(next, next, true) != 1)
            return setter::badValue;
        pattern.swapPattern(compiled);
        mode = word == kwINCLUDE ? include : exclude;
        return setter::accepted;
    }
    default:
        return gparseObject::setAttribute(token, value);
    }
}

void gstringValueLog::setDefaults()
{
    if (mode == notGiven)
        mode = none;
    // With mode none the texts stay as given, since isComplete tells a stray PREFIX or SUFFIX by
    // its not being null.
    if (mode != none) {
        if (prefix.isNull())
            prefix = gstr::emptyString;
        if (suffix.isNull())
            suffix = gstr::emptyString;
    }
    gparseObject::setDefaults();
}

int gstringValueLog::isComplete()
{
    if (!gparseObject::isComplete())
        return 0;
    return mode != none || (prefix.isNull() && suffix.isNull()) ? 1 : 0;
}

void gstringValueLog::composeLine(gregister& reg, const gstr& text, bool alarm, gstr& out)
{
    bool selected = false;
    switch (mode) {
    case all:
        selected = true;
        break;
    case onState:
        selected = alarm;
        break;
    case offState:
        selected = !alarm;
        break;
    case include:
    case exclude: {
        gbytePatternList* parts[1] = {&pattern};
        const bool matched =
            match->find(parts, 1, gbyteSpan{text.c_str(), static_cast<uint32_t>(text.length)}, 1, 1) == 1;
        // For exclude the comparison turns the result round: no match gives false == false, so the
        // text is selected.
        selected = matched == (mode == include);
        break;
    }
    default:
        break;
    }
    if (!selected)
        return;
    gstr part;
    reg.getDisplayName(part, prefix);
    out.append(part);
    if (!text.isNull())
        out.append(text);
    reg.getDisplayName(part, suffix);
    out.append(part);
}
