#include "stationobjects/g2namedField.h"

#include "definition/gkeywordTokens.h"
#include "definition/gmessageElementList.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"

int g2namedField::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwNAME)
        return gmessageElement::setAttribute(token, value);
    if (entry)
        return setter::givenTwice;
    gstr name;
    const char* next = nullptr;
    if (name.interpretItem(value.c_str(), next) != 1 || name.length == 0)
        return setter::badValue;
    gdriver* driver = list && list->owner ? list->owner->owner : nullptr;
    if (!driver)
        return setter::badValue;
    g2errorCode* code = driver->errorCodes.findElement(name);
    if (code && code->kind != 0 && code->kind != valueType())
        return setter::badValue;
    if (!code) {
        // Error codes are declared by the templates' ERROR_CODE lines, not defined as objects:
        // naming one here is no reference the reader must see resolved.
        int32_t uncounted = 0;
        code = driver->errorCodes.crossReferenceElement(name, uncounted);
    }
    if (code->kind == 0)
        code->kind = valueType();
    entry = code;
    return setter::accepted;
}
