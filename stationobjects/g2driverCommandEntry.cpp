/*
 * Collects the parameter values of one entry in a driver's default initialisation list and checks
 * their types against its target when the entry ends.
 */
#include "stationobjects/g2driverCommandEntry.h"

#include "stationobjects/g2command.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/g2driverObjectBinding.h"
#include "stationobjects/gdriver.h"

int g2driverCommandEntry::parseTarget(gdriver& driver, const gstr& value)
{
    gstr name;
    if (!parseOneItem(value, name))
        return 0;
    target = driver.findDataObject(name);
    return 1;
}

int g2driverCommandEntry::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwPARAMETER)
        return gparseObject::setAttribute(token, value);
    return parseParameterValueLine(value, parameters);
}

void g2driverCommandEntry::setDefaults()
{
    gparseObject::setDefaults();
    if (keepWithNext < 0)
        keepWithNext = 0;
}

// Also fills in the target's declarations. If one entry gives an undeclared name an integer, the
// name becomes an integer there, and a later entry that gives it a string is refused. Types
// entered before a clash is met stay entered.
int g2driverCommandEntry::isComplete()
{
    if (!target)
        return 0;
    jhashIterator it(parameters);
    gtypedValue* v = nullptr;
    while (it.get(v)) {
        gparameterDeclaration* declared = target->parameters.enterName(v->name, gparameterDeclaration::commandParameter);
        if (declared->type == valueKind::none)
            declared->type = v->kind;
        else if (declared->type != v->kind)
            return 0;
    }
    return gparseObject::isComplete();
}
