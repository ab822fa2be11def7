/*
 * Binds a message element to a driver or template parameter and looks up that parameter's value in
 * the run it is given; setAttribute stores the declaration, and the two read methods go through
 * it, so an unbound element yields null and 0.
 */
#include "stationobjects/g2parameterField.h"

#include "definition/gkeywordTokens.h"
#include "stationobjects/gmessageElementList.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gtypedValue.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/g2replyRun.h"
#include "stationobjects/gdriver.h"

int g2parameterField::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwDRIVER_PARAM && token != kwTEMPLATE_PARAM)
        return gmessageElement::setAttribute(token, value);
    // One pointer serves both keywords, so DRIVER_PARAM after TEMPLATE_PARAM is refused too.
    if (parameter)
        return setter::givenTwice;
    gstr name;
    if (!parseOneItem(value, name))
        return setter::badValue;
    g2commandResponseTemplate* owner = list ? list->owner : nullptr;
    gparameterDeclarationList* table = nullptr;
    int32_t kind = gparameterDeclaration::templateParameter;
    if (token == kwTEMPLATE_PARAM) {
        table = owner ? &owner->parameters : nullptr;
    } else {
        kind = gparameterDeclaration::driverParameter;
        table = owner && owner->owner ? &owner->owner->parameters : nullptr;
    }
    if (!table)
        return setter::badValue;
    // On failure parameter stays null, so the element remains incomplete.
    gparameterDeclaration* declaration = table->bindName(name, kind, valueType());
    if (!declaration)
        return setter::badValue;
    parameter = declaration;
    return setter::accepted;
}

const gtypedValue* g2parameterField::currentValue(const g2replyRun& run) const
{
    return parameter ? run.parameterValue(*parameter) : nullptr;
}

uint32_t g2parameterField::currentInteger(const g2replyRun& run) const
{
    // A missing value reads the same as 0 here; currentValue tells the two apart.
    const gtypedValue* v = currentValue(run);
    return v ? v->integer : 0;
}
