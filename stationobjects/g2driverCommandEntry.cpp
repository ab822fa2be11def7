#include "stationobjects/g2driverCommandEntry.h"

#include "definition/g2command.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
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
    gstr name;
    const char* next = nullptr;
    if (name.interpretItem(value.c_str(), next) != 2 || name.isEmpty())
        return setter::badValue;
    const gtypedValue* before = parameters.findElement(name);
    if (before && before->defined)
        return setter::givenTwice;
    // Read aside: a refused value leaves no entry behind.
    gtypedValue parsed;
    if (parsed.parse(next, next) != 1)
        return setter::badValue;
    gtypedValue* entry = parameters.defineElement(name, undefinedReferenceCount);
    entry->kind = parsed.kind;
    entry->integer = parsed.integer;
    entry->real = parsed.real;
    entry->text = parsed.text;
    entry->defined = 1;
    return setter::accepted;
}

void g2driverCommandEntry::setDefaults()
{
    gparseObject::setDefaults();
    if (keepWithNext < 0)
        keepWithNext = 0;
}

int g2driverCommandEntry::isComplete()
{
    if (!target)
        return 0;
    jhashIterator it(parameters);
    gtypedValue* v = nullptr;
    while (it.get(v)) {
        gparameterDeclaration* declared = target->parameters.enterName(v->name, gparameterDeclaration::commandParameter);
        if (declared->type == 0)
            declared->type = v->kind;
        else if (declared->type != v->kind)
            return 0;
    }
    return gparseObject::isComplete();
}
