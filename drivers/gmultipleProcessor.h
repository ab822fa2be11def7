#pragma once
// SOURCE MULTIPLE: several processors (its SOURCE lines, none of them MULTIPLE) feed one data
// object; every value any of them delivers reaches the object at once, so the object holds the
// last one delivered. The object is auto-masked while every member is (AUTO_MASK ALL) or while
// any member is (SINGLE, the default); a member that loses its value makes the object lose it,
// told once until a value comes back.
#include <cstdint>

#include "base/garray.h"
#include "stationobjects/g2serialObject.h"
#include "drivers/gvalueProcessor.h"

class gmultipleProcessor : public gvalueProcessor, public gvalueSink {
public:
    static constexpr int32_t single = 0;
    static constexpr int32_t all = 1;

    gptrArray<gvalueProcessor> members; // in the order of their SOURCE lines
    int32_t autoMaskRule = -1;          // -1 until AUTO_MASK

    // AUTO_MASK (ALL or SINGLE, once) and SOURCE (any number; each opens its member); END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int acceptsKind(valueKind kind) const override { return isValueKind(kind); }
    void setDriver(gdriver* driver) override;
    void resolve() override;
    void subscribe(gobserverGroup& list, g2device& device) override;
    // A group with one record per member, made by the member.
    g2serialObjectSourceData* createSourceData() override;
    void invalidate(g2serialObjectSourceData& holder) override;

    // The sink the members deliver into: each value passes to the owner with the group's record.
    g2deviceDataObject* dataObjectOf(g2serialObjectSourceData& holder) override;
    g2serialObject* getDescriptor() override;
    g2serialObject* getDriverContext() override { return getDescriptor(); }
    void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override;
    void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override;
    void setBistate(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, int32_t on) override;
    void setDigital(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, uint32_t value) override;
    void setValueArrays(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                        const garray<double>& values, const garray<int8_t>& states) override;
    void pushAnalog(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, double value,
                    int8_t state) override;
    void setString(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                   const gstr& text) override;

private:
    // The group a member's record belongs to, once the member's record has a value again.
    g2serialObjectSourceData* passing(g2serialObjectSourceData& member);
};
