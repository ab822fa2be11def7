/*
 * Reads numbers and texts out of a device reply and stores them in the reply's run under the
 * element's name. The four elements share one pattern: the base class sees each keyword first, and
 * the encoding or search takes what the base does not know. Matching reads with a copy of the
 * cursor and moves the real one only on success, so a failed element leaves the caller's place
 * unchanged. The elements for values can be refused by the run, while those for error codes
 * cannot.
 */
#include "stationobjects/gvalueElements.h"

#include "stationobjects/gmessageElementList.h"
#include "stationobjects/g2replyRun.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gmessageElementValues.h"

int gnumericalValueElement::setAttribute(int32_t token, const gstr& value)
{
    // The base class answers first, so a keyword that it accepts or refuses never reaches the
    // encoding.
    int result = gnamedValueElement::setAttribute(token, value);
    return result == setter::unknown ? encoding.setAttribute(token, value, false) : result;
}

void gnumericalValueElement::setDefaults()
{
    // -1 marks a width not given. Run this after the attribute lines and before matching, which
    // uses the encoding as it stands.
    if (encoding.width == -1)
        encoding.width = 0;
}

int gnumericalValueElement::isComplete() { return gnamedValueElement::isComplete() && encoding.isComplete() ? 1 : 0; }

int gnumericalValueElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    uint32_t number = 0;
    if (!decodeReplyNumber(encoding, at, available, number))
        return elementMatch::noMatch;
    // A name read twice in one reply means the reply does not fit the template.
    if (!run.enterInteger(entry->name, number))
        return elementMatch::noMatch;
    cursor = at;
    return elementMatch::matched;
}

int gstringValueElement::setAttribute(int32_t token, const gstr& value)
{
    int result = gnamedValueElement::setAttribute(token, value);
    return result == setter::unknown ? search.setAttribute(token, value) : result;
}

int gstringValueElement::isComplete() { return gnamedValueElement::isComplete() && search.pattern.isGiven() ? 1 : 0; }

int gstringValueElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    gstr text;
    // The order matters: the text is entered only after it has been extracted, and a name the run
    // refuses makes the element fail although its bytes fitted.
    if (!search.extract(at, available, text) || !run.enterText(entry->name, text))
        return elementMatch::noMatch;
    cursor = at;
    return elementMatch::matched;
}

int gnumericalErrorCodeElement::setAttribute(int32_t token, const gstr& value)
{
    int result = g2namedField::setAttribute(token, value);
    return result == setter::unknown ? encoding.setAttribute(token, value, false) : result;
}

void gnumericalErrorCodeElement::setDefaults()
{
    if (encoding.width == -1)
        encoding.width = 0;
}

int gnumericalErrorCodeElement::isComplete() { return g2namedField::isComplete() && encoding.isComplete() ? 1 : 0; }

int gnumericalErrorCodeElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    uint32_t number = 0;
    if (!decodeReplyNumber(encoding, at, available, number))
        return elementMatch::noMatch;
    // The form tells which of the two last arguments counts; for a number the text is passed as
    // null. No answer is tested, so reading the number is enough to match.
    run.setErrorCode(entry->name, fieldForm::number, number, gstr::nullString);
    cursor = at;
    return elementMatch::matched;
}

int gstringErrorCodeElement::setAttribute(int32_t token, const gstr& value)
{
    int result = g2namedField::setAttribute(token, value);
    return result == setter::unknown ? search.setAttribute(token, value) : result;
}

int gstringErrorCodeElement::isComplete() { return g2namedField::isComplete() && search.pattern.isGiven() ? 1 : 0; }

int gstringErrorCodeElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    gstr text;
    if (!search.extract(at, available, text))
        return elementMatch::noMatch;
    // Here the text counts and the number is a filler 0.
    run.setErrorCode(entry->name, fieldForm::text, 0, text);
    cursor = at;
    return elementMatch::matched;
}
