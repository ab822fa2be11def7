/*
 * Ties a message element to one of its driver's error codes through NAME, reaching the driver
 * through the element's list and that list's template.
 */
#include "stationobjects/g2namedField.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/gmessageElementList.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"

int g2namedField::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwNAME)
        return gmessageElement::setAttribute(token, value);
    if (entry)
        return setter::givenTwice;
    gstr name;
    if (!parseOneItem(value, name))
        return setter::badValue;
    gdriver* driver = list && list->owner ? list->owner->owner : nullptr;
    if (!driver)
        return setter::badValue;
    g2errorCode* code = driver->errorCodes.findElement(name);
    if (code && code->form != fieldForm::none && code->form != form())
        return setter::badValue;
    // A reference until the driver's ERROR_CODE line defines the code.
    if (!code)
        code = driver->errorCodes.crossReferenceElement(name, undefinedReferenceCount);
    // An element that finds the code without a form fixes it here, so a later element of another
    // form is refused.
    if (code->form == fieldForm::none)
        code->form = form();
    entry = code;
    return setter::accepted;
}
