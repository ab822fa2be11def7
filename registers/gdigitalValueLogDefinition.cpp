#include "registers/gdigitalValueLogDefinition.h"

#include <utility>

#include "definition/gkeywordTokens.h"
#include "definition/gvalueStrings.h"

int gdigitalValueLogDefinition::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwBASE: {
        if (base != 0)
            return setter::givenTwice;
        int32_t b = 0;
        if (parseInteger(value.c_str(), b) != 1 || (b != 2 && b != 8 && b != 10 && b != 16))
            return setter::badValue;
        base = b;
        return setter::accepted;
    }
    case kwPREFIX:
        return parseTextOnce(value, prefix);
    case kwSUFFIX:
        return parseTextOnce(value, suffix);
    case kwUSE_VALUE_NAMES:
        return parseYesNo(value, useValueNames);
    case kwVALUE_LOG_STR:
        return addLogText(value);
    case kwVALUES: {
        int32_t word = -1;
        int read = 0;
        const char* next = nullptr;
        const int answer = parseLogValues(value, mode, word, read, next);
        if (answer != setter::unknown)
            return answer;
        if (word != kwINCLUDE && word != kwEXCLUDE)
            return setter::badValue;
        if (read != 2 || !parseUnsignedList(next, list))
            return setter::badValue;
        mode = word == kwINCLUDE ? include : exclude;
        return setter::accepted;
    }
    case kwWIDTH: {
        if (width != 0)
            return setter::givenTwice;
        int32_t w = 0;
        if (parseInteger(value.c_str(), w) != 1 || w <= 0)
            return setter::badValue;
        width = w;
        return setter::accepted;
    }
    default:
        return gparseObject::setAttribute(token, value);
    }
}

int gdigitalValueLogDefinition::addLogText(const gstr& value)
{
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
    gindexedPtrArray<gstr> none;
    std::swap(none.elements, logTexts.elements);
    std::swap(none.keys, logTexts.keys);
}

void gdigitalValueLogDefinition::setDefaults()
{
    if (mode == notGiven)
        mode = none;
    if (mode > none) {
        if (prefix.isNull())
            prefix = gstr::emptyString;
        if (suffix.isNull())
            suffix = gstr::emptyString;
        if (base == 0)
            base = 10;
        settleYesNo(useValueNames, gyesNo::yes);
    }
    gparseObject::setDefaults();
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
    switch (mode) {
    case all:
        return true;
    case onState:
        return on;
    case offState:
        return !on;
    case include:
        return list.find(value) >= 0;
    case exclude:
        return list.find(value) < 0;
    default:
        return false;
    }
}
