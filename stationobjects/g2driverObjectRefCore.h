#pragma once
// What every reader of driver values presents to the driver engine. A driver data reference
// reads a field of a command's replies and is told of every run of the command (update with
// the run, or lost); an object binding reads a data object and is told of every change of the
// value it reads (update with the leaf, setAutoMask, lost). A kind is told only what it
// subscribed to: the other update is a broken rule and throws its text.
//
// setAutoMask and lost keep the state record's flags and tell the implementer's owner only of
// a change: a value that is lost twice is reported once until a value clears noValue again.
#include <cstdint>

#include "stationobjects/g2driverParameterValueHashtable.h"

class g2device;
class g2serialObjectParameterValueTreeLeaf;
class g2serialObjectSourceData;
class g2serialTransaction;
class gobserverGroup;
class gparameterDeclarationList;

class g2driverObjectRefCore {
public:
    // The reference's own PARAMETER values, then the defaults added for the rest.
    g2driverParameterValueHashtable parameterValues{5};

    g2driverObjectRefCore() = default;
    g2driverObjectRefCore(const g2driverObjectRefCore&) = delete;
    g2driverObjectRefCore& operator=(const g2driverObjectRefCore&) = delete;
    virtual ~g2driverObjectRefCore() = default;

    // The values that select the reader's record for a notice: for each of the reader's
    // declarations that this reference does not fix, the source's value of its type; then the
    // reference's own values.
    virtual void mergeParameterValues(const g2driverParameterValueHashtable& source,
                                      const gparameterDeclarationList* readerDeclarations,
                                      g2driverParameterValueHashtable& target) const;
    virtual void setAutoMask(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, int32_t flag);
    virtual void lost(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters);
    virtual void update(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                        const g2serialObjectParameterValueTreeLeaf& leaf);
    virtual void update(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                        const g2serialTransaction& run);

    // Adds the referenced object's default of every parameter that neither the reference nor
    // the context's values give; nothing while no object is named.
    void addDefaultParameterValues(const gtypedValueTable& contextValues);
    // Subscribes to what the reference reads on the device, appending its node to the list;
    // nothing while no object is named or the device has none of that name.
    virtual void subscribe(gobserverGroup& list, g2device& device) = 0;

protected:
    // The parameters of what is referenced (null while nothing is), with their declared
    // defaults when it has any.
    virtual const gparameterDeclarationList* referencedParameters() const = 0;
    virtual const gtypedValueTable* referencedDefaults() const { return nullptr; }
    // The owner (or aggregate) hears that the holder's autoMask changed, or that the value was
    // lost.
    virtual void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) = 0;
    virtual void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) = 0;
};
