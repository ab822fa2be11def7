/*
 * Takes an element's CONDITION line and hands other keywords to the parse object.
 */
#include "stationobjects/gmessageElement.h"

#include "definition/gkeywordTokens.h"
#include "stationobjects/gmessageElementList.h"

int gmessageElement::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwCONDITION)
        return gparseObject::setAttribute(token, value);
    if (condition)
        return setter::givenTwice;
    // The condition is parsed against the list, so an element without one cannot have it.
    if (!list)
        return setter::badValue;
    auto parsed = std::make_unique<gcondition>();
    const char* next = nullptr;
    if (parsed->parse(value.c_str(), next, *list) != 1)
        return setter::badValue;
    // Kept only after a full parse; a refused condition is destroyed with the local.
    condition = std::move(parsed);
    return setter::accepted;
}
