/*
 * Claims a name in the list's table of named values when NAME arrives, and leaves other keywords
 * to the element base. An entry created earlier by a reference is taken over if its form is unset
 * or agrees with this element's.
 */
#include "stationobjects/gnamedValueElement.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/gmessageElementList.h"

int gnamedValueElement::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwNAME)
        return gmessageElement::setAttribute(token, value);
    if (entry)
        return setter::givenTwice;
    gstr name;
    // The table is reached through the list, so NAME is refused while no list is set.
    if (!parseOneItem(value, name) || !list)
        return setter::badValue;
    g2namedValue* existing = list->namedValues.findElement(name);
    if (existing) {
        if (existing->defined)
            return setter::givenTwice;
        // A condition or a length that named it earlier fixed what kind of value it is.
        if (existing->form != fieldForm::none && existing->form != form())
            return setter::badValue;
    }
    g2namedValue* defined = list->namedValues.defineElement(name, undefinedReferenceCount);
    defined->defined = 1;
    defined->element = this;
    defined->form = form();
    entry = defined;
    return setter::accepted;
}
