/*
 * Extracts a text from a field with the pattern search and passes it to the owner when an ALLOW
 * pattern matches the whole of it.
 */
#include "drivers/gfilterProcessor.h"

#include <memory>

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"

int gfilterProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    if (token != kwALLOW)
        return search.setAttribute(token, value);
    // The pointer is released only after append(), so a refused pattern, or one that append()
    // throws on, is freed.
    auto pattern = std::make_unique<gbytePatternList>(0);
    const char* next = nullptr;
    if (pattern->parseItem(value.c_str(), next, false) != 1)
        return setter::badValue;
    allowed.append(pattern.get());
    pattern.release();
    return setter::accepted;
}

void gfilterProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                              const char* bytes, int32_t length)
{
    gstr text;
    // Only a failed search loses the value; running through the loop without a match calls nothing
    // on the owner.
    if (!search.extract(bytes, length, text)) {
        lose(holder, parameters);
        return;
    }
    for (int32_t i = allowed.count - 1; i >= 0; --i) {
        if (matchesWhole(*allowed.data[i], text.c_str(), text.length)) {
            owner->setString(holder, parameters, text);
            return;
        }
    }
}
