#include "stationobjects/gmessageElementList.h"

#include "definition/gparseObject.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gmessageElement.h"

// Made and destroyed here, where the elements' class is complete, so that the array can delete
// them.
gmessageElementList::gmessageElementList(g2commandResponseTemplate* owner, int32_t errorList) : owner(owner), errorList(errorList)
{}

gmessageElementList::~gmessageElementList() = default;

int gmessageElementList::addElement(const gstr& value)
{
    int32_t token = -1;
    if (parseKeyword(value.c_str(), token) != 1)
        return setter::badValue;
    gmessageElement* element = createMessageElement(token, errorList);
    if (!element)
        return setter::badValue;
    element->list = this;
    element->index = elements.count;
    elements.append(element);
    if (owner)
        owner->openChild = element;
    return setter::accepted;
}
