#include "stationobjects/gparameterElements.h"

#include "scriptlib/gtypedValue.h"
#include "stationobjects/gmessageElementValues.h"

int gbistateElement::setAttribute(int32_t token, const gstr& value)
{
    int result = g2parameterField::setAttribute(token, value);
    return result == setter::unknown ? patterns.setAttribute(token, value) : result;
}

int gbistateElement::isComplete()
{
    return g2parameterField::isComplete() && patterns.isComplete() ? 1 : 0;
}

int gbistateElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    uint32_t state = 0;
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
    if (encoding.width == -1)
        encoding.width = 0;
}

int gdigitalNumberElement::isComplete()
{
    return g2parameterField::isComplete() && encoding.isComplete() ? 1 : 0;
}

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

int gdigitalStringsElement::isComplete()
{
    return g2parameterField::isComplete() && valueStrings.isComplete() ? 1 : 0;
}

int gdigitalStringsElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    uint32_t number = 0;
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

int gstringElement::isComplete()
{
    return g2parameterField::isComplete() && search.pattern.isGiven() ? 1 : 0;
}

int gstringElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    const char* at = cursor;
    gstr found;
    if (!search.extract(at, available, found))
        return elementMatch::noMatch;
    const gtypedValue* expected = currentValue(run);
    const gstr& text = expected ? expected->text : gstr::emptyString;
    if (found.compare(text) != 0)
        return elementMatch::noMatch;
    cursor = at;
    return elementMatch::matched;
}
