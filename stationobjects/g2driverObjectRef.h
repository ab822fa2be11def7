#pragma once
// A driver data reference: where a value processor or a value section finds its bytes in the
// reply of a driver command. DATA names the command and the DATA element of its template whose
// block holds the bytes; KEY (searched anywhere in the block), OFFSET and OFFSET_PARAM say where
// in the block they begin; PARAMETER fixes the command's parameter values that it reads. Every
// run of the command that it subscribed to either hands the bytes from there to the end of the
// block to the owner's decoder, or reports that the value was lost.
//
// The owner (objectType) supplies: ownerContext() (the data object whose driver and parameters
// the names are looked up in), decode (holder, values, bytes, length), autoMaskChanged and
// reportNoValue (holder, values).
#include <climits>
#include <cstdint>

#include "base/garray.h"
#include "base/gbytePattern.h"
#include "stationobjects/grotateParam.h"
#include "stationobjects/g2driverObjectRefCore.h"

class g2command;
class g2dataEntry;
class g2serialObject;

// What every reference does whatever its owner.
class g2driverObjectRefBase : public g2driverObjectRefCore {
public:
    g2command* request = nullptr;     // not owned; cleared when a PARAMETER does not fit it
    g2dataEntry* dataEntry = nullptr; // resolved from dataName; not owned
    gstr dataName;                    // until resolved
    gbytePatternList key{0};          // not given until KEY
    int32_t offset = INT_MAX;         // not given until OFFSET; 0 by default
    gptrArray<grotateParam> offsetParameters;

    // DATA, KEY, OFFSET, OFFSET_PARAM and PARAMETER; 2 for any other keyword.
    int setAttribute(int32_t token, const gstr& value);
    // OFFSET becomes 0; each PARAMETER must name a parameter of the request that is not
    // internal to it, with the parameter's type, else the request is dropped (incomplete).
    void setDefaults();
    // A request, and a start that cannot lie before the block.
    int isComplete() const;
    // Once the driver has been read: finds the DATA entry and adds the defaults of the
    // request's parameters that neither the reference nor the context gives.
    void resolve();
    // A subscriber of the command on the device.
    void subscribe(gobserverGroup& list, g2device& device) override;

    // Where the bytes of the run begin and how many there are: false when the DATA element did
    // not match in the reply that the run matched, the KEY is absent from its block, or the
    // offset leaves no byte of the block.
    bool locate(const g2serialTransaction& run, const g2driverParameterValueHashtable& parameters, const char*& bytes,
                int32_t& length) const;

protected:
    virtual g2serialObject* ownerContext() = 0;
    const gparameterDeclarationList* referencedParameters() const override;
};

template <class objectType>
class g2driverObjectRef : public g2driverObjectRefBase {
public:
    explicit g2driverObjectRef(objectType& owner) : owner(owner) {}

    objectType& owner;

    using g2driverObjectRefCore::update;
    void update(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                const g2serialTransaction& run) override
    {
        const char* bytes = nullptr;
        int32_t length = 0;
        if (locate(run, parameters, bytes, length))
            owner.decode(holder, parameters, bytes, length);
        else
            lost(holder, parameters);
    }

protected:
    g2serialObject* ownerContext() override { return owner.ownerContext(); }
    void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override
    {
        owner.autoMaskChanged(holder, parameters);
    }
    void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override
    {
        owner.reportNoValue(holder, parameters);
    }
};
