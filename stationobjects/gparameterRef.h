#pragma once
// A command element that writes the current value of one declared parameter: of the driver
// (DRIVER_PARAM), of the template (TEMPLATE_PARAM) or of the command (PARAMETER).
#include <cstdint>

#include "definition/gvalueKind.h"
#include "stationobjects/gcommandElement.h"

class gparameterDeclaration;
class gtypedValue;

class gparameterRef : public gcommandElement {
public:
    gparameterDeclaration* parameter = nullptr; // not owned; null until bound

    // The parameter type the element writes.
    virtual valueKind valueType() const = 0;

    // The binding keywords, one of them once; every other keyword goes to the parse object.
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;

    // The bound parameter's value in its scope, or null when the command has none.
    const gtypedValue* currentValue(const gcommandEncodeContext& context) const;
};
