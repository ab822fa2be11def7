#pragma once
// The base of the processors that read one field of a command's replies: a driver data
// reference (DATA, KEY, OFFSET, OFFSET_PARAM, PARAMETER) finds the field in every reply of the
// runs it subscribed to and hands its bytes to the kind (onText), or reports the value lost.
// Keyword lines go to the kind first (its own keywords and its decoding part), then to the
// reference, then to the parse object.
#include <cstdint>

#include "stationobjects/g2driverObjectRef.h"
#include "drivers/gvalueProcessor.h"

class gvalueSource : public gvalueProcessor {
public:
    g2driverObjectRef<gvalueSource> reference{*this};

    int setAttribute(int32_t token, const gstr& value) override;
    // The reference's defaults, then the kind's.
    void setDefaults() override;
    // A complete reference and a complete kind.
    int isComplete() override;
    void resolve() override { reference.resolve(); }
    void subscribe(gobserverGroup& list, g2device& device) override { reference.subscribe(list, device); }

    // What the reference asks of its owner.
    g2serialObject* ownerContext();
    void decode(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t length)
    {
        onText(holder, parameters, bytes, length);
    }
    void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters);
    void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters);

protected:
    // The kind's keywords and its decoding part's; 2 for others.
    virtual int setOwnAttribute(int32_t token, const gstr& value) = 0;
    virtual void setOwnDefaults() {}
    virtual int isOwnComplete() = 0;
    // The field: `length` bytes from its start to the end of its block.
    virtual void onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                        int32_t length) = 0;
    // The field holds no value for the kind: the owner hears it once until a value returns.
    void lose(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
    {
        reference.lost(holder, parameters);
    }
};
