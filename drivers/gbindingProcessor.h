#pragma once
// The base of the processors that test the value of another data object of the driver (VALUE
// LIST, PATTERN): an object binding (OBJECT, PARAMETER) tells the processor of every change of
// the object's value for the instance (onValue), and of its automatic mask and its loss, which
// pass to the owner as they are. They feed bistate objects only.
#include <cstdint>

#include "drivers/gvalueProcessor.h"
#include "stationobjects/g2driverObjectBinding.h"
#include "stationobjects/g2serialObjectParameterValueTreeLeaf.h"

class gbindingProcessor : public gvalueProcessor, public g2driverObjectBindingOwner {
public:
    g2driverObjectBinding binding;

    gbindingProcessor();

    // The kind's keywords, then the binding's; END is the processor's.
    int setAttribute(int32_t token, const gstr& value) override;
    // The binding's defaults, the kind's, then the bound object's kind is checked.
    void setDefaults() override;
    int isComplete() override;
    int acceptsKind(valueKind kind) const override { return kind == valueKind::bistate; }
    void setDriver(gdriver* driver) override { binding.driver = driver; }
    void resolve() override;
    void subscribe(gobserverGroup& list, g2device& device) override { binding.subscribe(list, device); }

    void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override;
    void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override;

protected:
    virtual int setOwnAttribute(int32_t token, const gstr& value) = 0;
    virtual void setOwnDefaults() {}
    virtual int isOwnComplete() = 0;
    // The value kind the bound object must have.
    virtual valueKind boundKind() const = 0;
};

// The bound object must be of the kind: an object named before its own block takes the kind, an
// object of another kind is dropped (the binding is then incomplete).
void requireObjectKind(g2driverObjectBinding& binding, valueKind kind);
// A value that a test may read: valid, not void, not masked. Another counts as 0, 0.0 or "".
inline bool isUsableValue(const g2serialObjectParameterValueTreeLeaf& leaf) { return leaf.isUsable() && !leaf.isMasked(); }
