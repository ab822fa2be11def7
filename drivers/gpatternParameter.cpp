/*
 * Takes the bytes that match at the read position, stores them if a variable is named, and moves
 * the position past them; a failed read changes none of these.
 */
#include "drivers/gpatternParameter.h"

#include <utility>

#include "definition/gkeywordTokens.h"
#include "script/gargument.h"
#include "script/sclTask.h"
#include "definition/sclValue.h"

int gpatternParameter::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwVARIABLE: return parseVariableOnce(value, variable, sclValue::stringKind);
    case kwPATTERN: return parsePatternOnce(value, pattern);
    default: return grequestParameter::setAttribute(token, value);
    }
}

int gpatternParameter::isComplete() { return pattern.isGiven() && grequestParameter::isComplete() ? 1 : 0; }

int gpatternParameter::read(sclTask& task, const char* bytes, uint32_t length, uint32_t& position, int32_t& number)
{
    // A position equal to length passes and offers the pattern an empty rest; one beyond it would
    // make the unsigned length - position wrap.
    if (position > length || !pattern.isGiven())
        return 0;
    gbytePatternList* parts[] = {&pattern};
    gpatternMatch match;
    if (!match.find(parts, 1, gbyteSpan{bytes + position, length - position}, 1, 0))
        return 0;
    const auto matched = static_cast<uint32_t>(match.position(1) - match.position(0));
    if (!variable.isNull())
        task.setStringVariable(variable, gstr(bytes + position, static_cast<int32_t>(matched)));
    // From position 4, a match of 3 bytes leaves 7 for the next parameter, whether or not the text
    // was stored.
    position += matched;
    ++number;
    return 1;
}
