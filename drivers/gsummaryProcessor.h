#pragma once
// SOURCE SUMMARY: a value made of the on/off states of bistate data objects of the driver, one
// OBJECT block each (an object binding: OBJECT and PARAMETER). An object counts while it holds
// a usable value that is on. A bistate owner is on while one counts, a digital owner gets how
// many count, a string owner their names sorted without regard to case in the same order on
// every machine (gstr::compareNoCase), one per line (a carriage return between them); an
// analog owner gets the count in every element. When none counts the owner gets off, 0 or the
// empty text.
//
// With a PROGRAM the objects may be of any kind: every change of one runs the program, which
// computes the value.
#include <cstdint>
#include <memory>

#include "base/garray.h"
#include "drivers/gprocessorProgram.h"
#include "drivers/gvalueProcessor.h"
#include "stationobjects/g2driverObjectBinding.h"

class gsummaryProcessor : public gvalueProcessor, public g2driverObjectBindingOwner {
public:
    gptrArray<g2driverObjectBinding> items; // in the order given
    std::unique_ptr<gprocessorProgram> program;

    // OBJECT (no value: opens the item's block), PROGRAM (no value: opens the program's block,
    // once); END.
    int setAttribute(int32_t token, const gstr& value) override;
    // Without PROGRAM every item's object must be bistate (an object not typed yet becomes
    // one); when one is of another kind, every item is dropped.
    void setDefaults() override;
    // At least one item.
    int isComplete() override;
    int acceptsKind(valueKind kind) const override { return isValueKind(kind); }
    void setDriver(gdriver* driver) override;
    void resolve() override;
    void subscribe(gobserverGroup& list, g2device& device) override;
    g2serialObjectSourceData* createSourceData() override;
    void invalidate(g2serialObjectSourceData& holder) override;

    void onValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                 const g2serialObjectParameterValueTreeLeaf& leaf) override;
    // The instance is auto-masked while every item is.
    void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override;
    // The instance loses its value while an item that is not auto-masked has none.
    void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override;

private:
    gdriver* driver = nullptr;

    void summarise(g2serialObjectSourceData& instance, const g2driverParameterValueHashtable& parameters);
};
