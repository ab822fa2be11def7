/*
 * Routes keyword lines through nested objects and supplies the setters that read one value into
 * one field. parseAttribute passes a line down the openChild chain to the innermost open object,
 * and the answer travels back up. The once-only setters recognise a field already given by a mark
 * kept in it or beside it, and refuse a second line before parsing. The item parsers answer 1 when
 * the text ended and 2 when a comma follows, so a test against 1 also refuses further items.
 */
#include "definition/gparseObject.h"

#include <cmath>
#include <utility>

#include "base/gbytePattern.h"
#include "base/gtimeout.h"
#include "definition/gkeywordTokens.h"

int gparseObject::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwEND)
        return setter::unknown;
    if (value.length != 0)
        return setter::badValue;
    setDefaults();
    return isComplete() ? setter::complete : setter::incomplete;
}

int gparseObject::parseAttribute(int32_t token, const gstr& value)
{
    if (!openChild)
        return setAttribute(token, value);
    // The child may have an open child of its own, so this recurses. A child whose END answered
    // incomplete stays open and takes the next line as well.
    int result = openChild->parseAttribute(token, value);
    if (result != setter::complete)
        return result;
    // The "END" belonged to the child; this object stays open.
    openChild = nullptr;
    // Passing complete on would tell the caller that this object had closed too.
    return setter::accepted;
}

int parseBooleanKeyword(const gstr& value, int32_t& flag, int32_t firstToken, int32_t secondToken)
{
    if (flag != -1)
        return setter::givenTwice;
    int32_t token = -1;
    if (parseKeyword(value.c_str(), token) != 1)
        return setter::badValue;
    if (token == firstToken) {
        flag = 1;
        return setter::accepted;
    }
    if (token == secondToken) {
        flag = 0;
        return setter::accepted;
    }
    return setter::badValue;
}

int parseYesNo(const gstr& value, gyesNo& flag)
{
    if (flag != gyesNo::notGiven)
        return setter::givenTwice;
    // Starts at -1 because parseBooleanKeyword answers givenTwice for anything else.
    int32_t read = -1;
    int result = parseBooleanKeyword(value, read, kwYES, kwNO);
    if (result == setter::accepted)
        flag = yesNoOf(read == 1);
    return result;
}

int parseIntegerOnce(const gstr& value, int32_t& field, int32_t notGiven, int32_t lowest)
{
    // notGiven should lie below lowest: with -1 and 0, a value of -1 is refused and cannot be
    // mistaken for the mark.
    if (field != notGiven)
        return setter::givenTwice;
    int32_t n = 0;
    if (parseInteger(value.c_str(), n) != 1 || n < lowest)
        return setter::badValue;
    field = n;
    return setter::accepted;
}

int parseDelayOnce(const gstr& value, gtimeout& field, bool refuseZero)
{
    if (!field.isForever())
        return setter::givenTwice;
    gtimeout t;
    // parse never yields forever: the not-given mark cannot come back from a line.
    if (t.parse(value.c_str()) != 1 || (refuseZero && t.milliseconds == 0))
        return setter::badValue;
    field = t;
    return setter::accepted;
}

int parsePatternOnce(const gstr& value, gbytePatternList& list, bool bracesLiteral)
{
    if (list.isGiven())
        return setter::givenTwice;
    const char* next = nullptr;
    if (list.parseItem(value.c_str(), next, bracesLiteral) != 1) {
        // A second item was parsed into the list before it was refused: forget it.
        gbytePatternList empty;
        // The partial list moves into empty and is destroyed with it at the end of this block.
        list.swapPattern(empty);
        return setter::badValue;
    }
    return setter::accepted;
}

bool parseOneItem(const gstr& value, gstr& item)
{
    const char* next = nullptr;
    return item.interpretItem(value.c_str(), next) == 1 && !item.isEmpty();
}

int parseTextOnce(const gstr& value, gstr& field, bool literal)
{
    if (!field.isNull())
        return setter::givenTwice;
    gstr text;
    if (!text.interpret(value.c_str()))
        return setter::badValue;
    // A null field means not given, so an empty value must be stored as a non-null text.
    if (text.isNull())
        text = gstr::emptyString;
    // For example, "50%" is stored as "50%%".
    if (literal)
        text.replaceCharacter('%', gstr("%%"));
    field = std::move(text);
    return setter::accepted;
}

int parseMaskOnce(const gstr& value, uint32_t& mask, int32_t& maskGiven)
{
    // Zero is a valid mask, so the mark is a separate flag.
    if (maskGiven)
        return setter::givenTwice;
    uint32_t n = 0;
    if (parseUnsigned(value.c_str(), n) != 1)
        return setter::badValue;
    mask = n;
    maskGiven = 1;
    return setter::accepted;
}

int parseNumberOnce(const gstr& value, double& field, double notGiven)
{
    // notGiven must not be NaN, which compares unequal to itself and would make the first line
    // answer givenTwice.
    if (field != notGiven)
        return setter::givenTwice;
    double d = 0;
    // Infinities and NaN would make every comparison fail, or match by accident.
    if (parseDouble(value.c_str(), d) != 1 || !std::isfinite(d))
        return setter::badValue;
    field = d;
    return setter::accepted;
}

bool parseUnsignedList(const char* text, gvector<uint32_t>& list)
{
    gvector<uint32_t> read;
    for (;;) {
        uint32_t v = 0;
        const int result = parseUnsignedItem(text, text, v);
        if (result == 0)
            return false;
        read.append(v);
        if (result == 1)
            break;
    }
    // Reached only after the whole text was read: "3, 7, x" leaves list without the 3 and the 7.
    for (uint32_t v : read)
        list.append(v);
    return true;
}

int parseLogValues(const gstr& value, int32_t& mode, int32_t& word, int& read, const char*& next)
{
    if (mode != logValues::notGiven)
        return setter::givenTwice;
    word = -1;
    read = parseKeywordItem(value.c_str(), next, word);
    if (read == 0)
        return setter::badValue;
    int32_t common = logValues::notGiven;
    switch (word) {
    case kwNONE: common = logValues::none; break;
    case kwALL: common = logValues::all; break;
    case kwON_STATE: common = logValues::onState; break;
    case kwOFF_STATE: common = logValues::offState; break;
    default: return setter::unknown;
    }
    // The common modes take no list, so "ALL, 5" is refused here with mode unchanged.
    if (read != 1)
        return setter::badValue;
    mode = common;
    return setter::accepted;
}
