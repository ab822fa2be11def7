#pragma once
// A message element that expects the current value of a driver or template parameter.
#include <cstdint>

#include "definition/gvalueKind.h"
#include "stationobjects/gmessageElement.h"

class gparameterDeclaration;
class gtypedValue;

class g2parameterField : public gmessageElement {
public:
    gparameterDeclaration* parameter = nullptr; // not owned; null until bound

    // The parameter type it expects.
    virtual valueKind valueType() const = 0;

    // DRIVER_PARAM or TEMPLATE_PARAM, one of them once; other keywords to the element base.
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return parameter ? 1 : 0; }

protected:
    // The parameter's integer in the run: 0 when it has no value.
    uint32_t currentInteger(const g2replyRun& run) const;
    const gtypedValue* currentValue(const g2replyRun& run) const;
};
