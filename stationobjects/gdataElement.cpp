/*
 * Reads the attributes of a raw data block in a reply and, when the block has a LENGTH, works out
 * its extent and checks it against the pattern. The setters bind the block's name to the
 * template's data table and its length and factor to named integer values of the list; match later
 * fetches those values from the run. An element without LENGTH is never measured here, since its
 * pattern is offered through jointPattern instead.
 */
#include "stationobjects/gdataElement.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/gmessageElementList.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/g2replyRun.h"
#include "stationobjects/gmessageElementValues.h"

namespace {

// Far beyond any reply, and far from overflowing when added to or multiplied once more.
constexpr int64_t saturated = INT64_C(1) << 62;

// Both arguments must be 0 or more. The limit is tested by division, before a product could
// overflow: with b = 4, an a of 2^60 still gives exactly 2^62, and anything larger gives
// saturated.
int64_t saturatingProduct(int64_t a, int64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    if (a > saturated / b)
        return saturated;
    return a * b;
}

}

int gdataElement::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwNAME: return setName(value);
    case kwLENGTH: return setLength(value);
    case kwFACTOR: {
        if (factor != 0 || factorEntry)
            return setter::givenTwice;
        int32_t n = 0;
        if (parseInteger(value.c_str(), n) != 1 || n <= 0)
            return setter::badValue;
        factor = n;
        return setter::accepted;
    }
    case kwFACTOR_VALUE: return setFactorValue(value);
    case kwPATTERN: return parsePatternOnce(value, pattern);
    default: return gmessageElement::setAttribute(token, value);
    }
}

int gdataElement::setName(const gstr& value)
{
    if (dataEntry)
        return setter::givenTwice;
    gstr name;
    if (!parseOneItem(value, name) || !list || !list->owner)
        return setter::badValue;
    jhashTypedTable<g2dataEntry>& table = list->owner->dataEntries;
    // The check comes before defineElement, so a duplicate name leaves the table as it was. An
    // entry that exists but is not yet defined is accepted and becomes this element's.
    g2dataEntry* existing = table.findElement(name);
    if (existing && existing->defined)
        return setter::givenTwice;
    g2dataEntry* entry = table.defineElement(name, undefinedReferenceCount);
    entry->defined = 1;
    entry->element = this;
    dataEntry = entry;
    return setter::accepted;
}

int gdataElement::setLength(const gstr& value)
{
    if (lengthEntry)
        return setter::givenTwice;
    gstr name;
    const char* next = nullptr;
    int result = name.interpretItem(value.c_str(), next);
    if (result == 0 || name.length == 0 || !list)
        return setter::badValue;
    // Every number is read before the name is entered, so a refused line leaves no trace.
    int32_t size = 1, back = 0, adjustment = 0;
    // Each later item is read only while the previous result was 2 (more follows), so the line may
    // stop after any item and the rest keep 1, 0 and 0. A name followed by "2, 1" gives two-byte
    // items measured from one element back, with no adjustment.
    if (result == 2) {
        result = parseIntegerItem(next, next, size);
        if (result == 0 || size < 1 || size > 4)
            return setter::badValue;
    }
    if (result == 2) {
        result = parseIntegerItem(next, next, back);
        if (result == 0 || back < 0)
            return setter::badValue;
    }
    if (result == 2 && parseInteger(next, adjustment) != 1)
        return setter::badValue;
    g2namedValue* entry = referIntegerValue(*list, name);
    if (!entry)
        return setter::badValue;
    lengthEntry = entry;
    itemSize = size;
    elementsBack = back;
    lengthAdjustment = adjustment;
    return setter::accepted;
}

int gdataElement::setFactorValue(const gstr& value)
{
    // FACTOR and FACTOR_VALUE exclude each other, whichever comes first.
    if (factor != 0 || factorEntry)
        return setter::givenTwice;
    return parseIntegerValueReference(list, value, factorEntry, factorAdjustment);
}

void gdataElement::setDefaults()
{
    // Without LENGTH the factor must stay 0, because isComplete refuses a factor that has no
    // length to scale.
    if (lengthEntry && factor == 0 && !factorEntry)
        factor = 1;
}

int gdataElement::isComplete()
{
    if (!dataEntry || !pattern.isGiven())
        return 0;
    if (!lengthEntry && (factor != 0 || factorEntry))
        return 0;
    return 1;
}

int gdataElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    int64_t value = 0;
    if (!lengthEntry || !integerValue(run, lengthEntry->name, value))
        return elementMatch::cannotEvaluate;
    // The order is adjust, scale, multiply by item size, then subtract what was already passed. A
    // value of 5 with adjustment -1, factor 2 and item size 2 gives 4, 8, then 16 bytes.
    int64_t length = value + lengthAdjustment;
    if (length < 0)
        return elementMatch::cannotEvaluate;
    if (factor > 1)
        length = saturatingProduct(length, factor);
    if (factorEntry) {
        int64_t multiplier = 0;
        if (!integerValue(run, factorEntry->name, multiplier))
            return elementMatch::cannotEvaluate;
        multiplier += factorAdjustment;
        if (multiplier < 0)
            return elementMatch::cannotEvaluate;
        length = saturatingProduct(length, multiplier);
    }
    length = saturatingProduct(length, itemSize);
    if (elementsBack != 0) {
        // The length counts from the start of an earlier element, so the bytes between that start
        // and the cursor are taken off: 16 bytes, with 3 already passed, leave 13 for this block.
        // An element at index 4 with elementsBack 2 measures from element 2.
        int64_t first = static_cast<int64_t>(index) - elementsBack;
        const char* firstStart = first >= 0 ? run.elementStart(static_cast<int32_t>(first)) : nullptr;
        if (!firstStart || firstStart > cursor)
            return elementMatch::cannotEvaluate;
        length -= cursor - firstStart;
        if (length < 0)
            return elementMatch::cannotEvaluate;
    }
    // An empty block matches without trying the pattern and leaves the cursor where it is.
    if (length == 0)
        return elementMatch::matched;
    // A saturated length ends here as noMatch, and the INT32_MAX bound keeps the cast to 32 bits
    // below exact.
    if (available < 0 || length > available || length > INT32_MAX)
        return elementMatch::noMatch;
    gbytePatternList* parts[1] = {&pattern};
    gpatternMatch found;
    if (!found.find(parts, 1, gbyteSpan{cursor, static_cast<uint32_t>(length)}, 1, 1))
        return elementMatch::noMatch;
    cursor += length;
    return elementMatch::matched;
}
