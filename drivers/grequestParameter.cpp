/*
 * Checks the name given for a variable and stores it only when it passes, so a refused line leaves
 * variable unchanged.
 */
#include "drivers/grequestParameter.h"

#include <utility>

#include "script/gargument.h"

int grequestParameter::parseVariableOnce(const gstr& value, gstr& variable, int32_t kind)
{
    if (!variable.isNull())
        return setter::givenTwice;
    gstr name;
    if (!parseOneItem(value, name) || sclNameType(name) != kind)
        return setter::badValue;
    variable = std::move(name);
    return setter::accepted;
}
