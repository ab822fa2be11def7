#pragma once
// A reference to one data object of a driver with the values of its parameters (OBJECT and
// PARAMETER lines): the part that register sources, processors and other definitions embed
// after the keyword that names the driver. Read by a processor, it is an object binding: the
// values of the object it selects reach the processor's input.
#include <cstdint>

#include "definition/gparseObject.h"
#include "stationobjects/g2driverObjectRefCore.h"

class gdriver;
class g2serialObject;

// What an object binding reports to (the processor that carries it).
class g2driverObjectBindingOwner {
public:
    virtual ~g2driverObjectBindingOwner() = default;
    // The bound object has a new value for these parameter values.
    virtual void onValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                         const g2serialObjectParameterValueTreeLeaf& leaf) = 0;
    virtual void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) = 0;
    virtual void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) = 0;
};

class g2driverObjectBinding : public gparseObject, public g2driverObjectRefCore {
public:
    // Non-zero for a binding that writes the object (the driver's own definitions): it may
    // name an object declared INTERNAL YES. Readers from outside leave it 0.
    uint8_t writer = 0;
    gdriver* driver = nullptr;                   // where OBJECT is looked up; set by the embedding object
    g2serialObject* dataObject = nullptr;        // not owned
    g2driverObjectBindingOwner* owner = nullptr; // not owned; none for a register binding

    // OBJECT (one name, once) and PARAMETER (name, typed value; each name once); END.
    int setAttribute(int32_t token, const gstr& value) override;
    // Types the object's declarations from the PARAMETER values; a value whose type clashes
    // with its declaration drops the object, so that the binding is incomplete.
    void setDefaults() override;
    int isComplete() override;

    using g2driverObjectRefCore::update;
    void update(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                const g2serialObjectParameterValueTreeLeaf& leaf) override;
    void subscribe(gobserverGroup& list, g2device& device) override;

protected:
    const gparameterDeclarationList* referencedParameters() const override;
    const gtypedValueTable* referencedDefaults() const override;
    void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override;
    void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override;
};

// A line of parameter values (PARAMETER, TEMPLATE_PARAM): "name, typed value" into the table,
// each name defined once; a refused value leaves no entry. Setter answers: 0, 3 (no name, or a
// value that is not a typed value) or 4.
int parseParameterValueLine(const gstr& value, gtypedValueTable& values);
