#include "stationobjects/gparameterRef.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparameterDeclaration.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

namespace {

int32_t scopeOf(int32_t token)
{
    switch (token) {
    case kwDRIVER_PARAM: return gparameterDeclaration::driverParameter;
    case kwTEMPLATE_PARAM: return gparameterDeclaration::templateParameter;
    case kwPARAMETER: return gparameterDeclaration::commandParameter;
    default: return -1;
    }
}

}

int gparameterRef::setAttribute(int32_t token, const gstr& value)
{
    int32_t kind = scopeOf(token);
    if (kind < 0)
        return gcommandElement::setAttribute(token, value);
    if (parameter)
        return setter::givenTwice;
    gstr name;
    if (!parseOneItem(value, name))
        return setter::badValue;
    gparameterDeclarationList* table = declarations(kind);
    if (!table)
        return setter::badValue;
    gparameterDeclaration* declaration = table->bindName(name, kind, valueType());
    if (!declaration)
        return setter::badValue;
    parameter = declaration;
    return setter::accepted;
}

int gparameterRef::isComplete()
{
    return parameter && gcommandElement::isComplete() ? 1 : 0;
}

const gtypedValue* gparameterRef::currentValue(const gcommandEncodeContext& context) const
{
    return valueOf(parameter, context);
}
