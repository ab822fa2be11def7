/*
 * Checks pieces of a reply against the current value of the bound parameter. In setAttribute the
 * parameter binding sees a keyword before the element's decoder does, except for the scaling
 * keywords of the analog element, and only an unknown result is passed on. Each match decodes from
 * a copy of the cursor and compares the result with the value from the run. The cursor is written
 * back only when both agree, so after noMatch the caller's cursor still stands at the start of the
 * element.
 */
#include "stationobjects/gparameterElements.h"

#include "definition/gkeywordTokens.h"
#include "definition/gtypedValue.h"
#include "stationobjects/gmessageElementValues.h"

int ganalogElement::setAttribute(int32_t token, const gstr& value)
{
    // Taken ahead of the binding and the response field: OFFSET here is the number added in the
    // scaling, and the field never sees it.
    if (token == kwFACTOR || token == kwOFFSET) {
        return parseNumberOnce(value, token == kwFACTOR ? factor : offset, HUGE_VAL);
    }
    int result = g2parameterField::setAttribute(token, value);
    return result == setter::unknown ? field.setAttribute(token, value, false) : result;
}

void ganalogElement::setDefaults()
{
    // HUGE_VAL is the not-given mark, so it must be replaced before match calculates with it;
    // isComplete doesn't test for it.
    if (offset == HUGE_VAL)
        offset = 0.0;
    if (factor == HUGE_VAL)
        factor = 1.0;
    field.setDefaults();
}

int ganalogElement::isComplete() { return g2parameterField::isComplete() && field.isComplete() ? 1 : 0; }

int ganalogElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    double read = 0;
    uint8_t mark = 0;
    if (!field.decode(at, available, read, mark))
        return elementMatch::noMatch;
    const gtypedValue* v = currentValue(run);
    // The parameter is scaled and the number read is not: with FACTOR 0.5, OFFSET 10 and a value
    // of 4, the reply must read 12. Without a current value 0.0 stands in, so the reply must then
    // read OFFSET itself.
    if (read != offset + factor * (v ? v->real : 0.0))
        return elementMatch::noMatch;
    cursor = at;
    return elementMatch::matched;
}

int gbistateElement::setAttribute(int32_t token, const gstr& value)
{
    int result = g2parameterField::setAttribute(token, value);
    return result == setter::unknown ? patterns.setAttribute(token, value) : result;
}

int gbistateElement::isComplete() { return g2parameterField::isComplete() && patterns.isComplete() ? 1 : 0; }

int gbistateElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    uint32_t state = 0;
    // A pattern that matches is not enough: ON text (state 1) while the parameter holds 0 is
    // noMatch.
    if (!patterns.match(at, available, state) || state != currentInteger(run))
        return elementMatch::noMatch;
    cursor = at;
    return elementMatch::matched;
}

int gdigitalNumberElement::setAttribute(int32_t token, const gstr& value)
{
    int result = g2parameterField::setAttribute(token, value);
    return result == setter::unknown ? encoding.setAttribute(token, value, false) : result;
}

void gdigitalNumberElement::setDefaults()
{
    // A width still at -1 was not given; one that was given is kept.
    if (encoding.width == -1)
        encoding.width = 0;
}

int gdigitalNumberElement::isComplete() { return g2parameterField::isComplete() && encoding.isComplete() ? 1 : 0; }

int gdigitalNumberElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    uint32_t number = 0;
    if (!decodeReplyNumber(encoding, at, available, number) || number != currentInteger(run))
        return elementMatch::noMatch;
    cursor = at;
    return elementMatch::matched;
}

int gdigitalStringsElement::setAttribute(int32_t token, const gstr& value)
{
    int result = g2parameterField::setAttribute(token, value);
    return result == setter::unknown ? valueStrings.setAttribute(token, value) : result;
}

int gdigitalStringsElement::isComplete() { return g2parameterField::isComplete() && valueStrings.isComplete() ? 1 : 0; }

int gdigitalStringsElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    uint32_t number = 0;
    // valueStrings turns the text into its number, so the comparison is between numbers, never
    // between texts.
    if (!valueStrings.match(at, available, number) || number != currentInteger(run))
        return elementMatch::noMatch;
    cursor = at;
    return elementMatch::matched;
}

int gstringElement::setAttribute(int32_t token, const gstr& value)
{
    int result = g2parameterField::setAttribute(token, value);
    return result == setter::unknown ? search.setAttribute(token, value) : result;
}

// Only PATTERN is required; PREFIX and SUFFIX may be left out.
int gstringElement::isComplete() { return g2parameterField::isComplete() && search.pattern.isGiven() ? 1 : 0; }

int gstringElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    gstr found;
    // Only the bytes that PATTERN matched are compared, but the cursor passes the suffix too: with
    // prefix "<" and suffix ">", the reply "<AB>" compares AB and ends after ">".
    if (!search.extract(at, available, found))
        return elementMatch::noMatch;
    const gtypedValue* expected = currentValue(run);
    // The run may have no value for the parameter; the empty string then takes its place, so the
    // null pointer is not followed.
    const gstr& text = expected ? expected->text : gstr::emptyString;
    if (found.compare(text) != 0)
        return elementMatch::noMatch;
    cursor = at;
    return elementMatch::matched;
}
