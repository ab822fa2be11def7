/*
 * Binds a command element to one declared parameter and later looks up its value. The keyword
 * picks the declaration kind, the kind picks the table, and the table resolves the name to the
 * declaration that currentValue uses when the command is encoded.
 */
#include "stationobjects/gparameterRef.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparameterDeclaration.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

namespace {

// The declaration kind that the keyword refers to; false for a keyword that names no parameter.
bool scopeOf(int32_t token, int32_t& kind)
{
    switch (token) {
    case kwDRIVER_PARAM: kind = gparameterDeclaration::driverParameter; return true;
    case kwTEMPLATE_PARAM: kind = gparameterDeclaration::templateParameter; return true;
    case kwPARAMETER: kind = gparameterDeclaration::commandParameter; return true;
    default: return false;
    }
}

}

int gparameterRef::setAttribute(int32_t token, const gstr& value)
{
    int32_t kind = 0;
    if (!scopeOf(token, kind))
        return gcommandElement::setAttribute(token, value);
    // The three keywords share this one pointer, so PARAMETER after DRIVER_PARAM is also refused
    // as given twice.
    if (parameter)
        return setter::givenTwice;
    gstr name;
    if (!parseOneItem(value, name))
        return setter::badValue;
    gparameterDeclarationList* table = declarations(kind);
    if (!table)
        return setter::badValue;
    // The derived element's valueType goes into the lookup along with the name and kind.
    gparameterDeclaration* declaration = table->bindName(name, kind, valueType());
    if (!declaration)
        return setter::badValue;
    // Set only after every check has passed, so a refused line leaves the element unbound and
    // isComplete false.
    parameter = declaration;
    return setter::accepted;
}

int gparameterRef::isComplete() { return parameter && gcommandElement::isComplete() ? 1 : 0; }

const gtypedValue* gparameterRef::currentValue(const gcommandEncodeContext& context) const { return valueOf(parameter, context); }
