/*
 * Reads the settings that decide which values of a digital register are journaled and in what
 * form. Keywords are stored as they come, with markers for those not given; setDefaults then fills
 * the gaps for a journaling mode, and isComplete judges the result.
 */
#include "registers/gdigitalValueLogDefinition.h"

#include <utility>

#include "definition/gkeywordTokens.h"
#include "definition/gvalueStrings.h"

int gdigitalValueLogDefinition::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwBASE: {
        // 0 can mark a BASE not yet given because it is not an accepted base; WIDTH works the same
        // way, as it must be above 0.
        if (base != 0)
            return setter::givenTwice;
        int32_t b = 0;
        if (parseInteger(value.c_str(), b) != 1 || (b != 2 && b != 8 && b != 10 && b != 16))
            return setter::badValue;
        base = b;
        return setter::accepted;
    }
    case kwUSE_VALUE_NAMES: return parseYesNo(value, useValueNames);
    case kwVALUE_LOG_STR: return addLogText(value);
    case kwWIDTH: {
        if (width != 0)
            return setter::givenTwice;
        int32_t w = 0;
        if (parseInteger(value.c_str(), w) != 1 || w <= 0)
            return setter::badValue;
        width = w;
        return setter::accepted;
    }
    default: return gselectiveValueLog::setAttribute(token, value);
    }
}

bool gdigitalValueLogDefinition::readSelectionList(const char* text) { return parseUnsignedList(text, list); }

int gdigitalValueLogDefinition::addLogText(const gstr& value)
{
    // The entry is added only after both parts parse, so a malformed line leaves the table
    // unchanged. For "5, Open" the number is 5, next points at the text, and Open is stored under
    // key 5.
    uint32_t number = 0;
    const char* next = nullptr;
    const int head = parseEntryNumber(value, logTexts, number, next);
    if (head != setter::accepted)
        return head;
    gstr text;
    if (text.interpretItem(next, next) != 1)
        return setter::badValue;
    *logTexts.addNew(number) = text.isNull() ? gstr::emptyString : std::move(text);
    return setter::accepted;
}

void gdigitalValueLogDefinition::discardLogTexts()
{
    // Elements and keys are swapped together because they must stay in step; the old contents
    // leave with the local.
    gindexedPtrArray<gstr> none;
    std::swap(none.elements, logTexts.elements);
    std::swap(none.keys, logTexts.keys);
}

void gdigitalValueLogDefinition::setDefaults()
{
    gselectiveValueLog::setDefaults();
    // With NONE the markers stay untouched, which lets isComplete see what was given: BASE 16
    // without a journaling mode leaves base at 16 and is refused.
    if (mode > none) {
        if (base == 0)
            base = 10;
        settleYesNo(useValueNames, gyesNo::yes);
    }
}

int gdigitalValueLogDefinition::isComplete()
{
    if (!gparseObject::isComplete())
        return 0;
    if (mode > none)
        return 1;
    return prefix.isNull() && suffix.isNull() && base == 0 && useValueNames == gyesNo::notGiven;
}

bool gdigitalValueLogDefinition::selects(uint32_t value, bool on) const
{
    // find gives an index, so 0 is a hit on the first listed value and only a negative result
    // means absent.
    return gselectiveValueLog::selects(on, list.find(value) >= 0);
}
