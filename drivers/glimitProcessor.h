#pragma once
// SOURCE LIMIT, DIGITAL or SOURCE LIMIT, ANALOG of a bistate data object: whether the value of
// another data object (OBJECT, PARAMETER) lies inside or outside a range (LIMIT_TYPE INSIDE,
// STRICTLY INSIDE, OUTSIDE, STRICTLY OUTSIDE). Each bound is a number (MIN_VALUE, MAX_VALUE) or
// the value of a limit object (MIN_OBJECT, MAX_OBJECT blocks); a range with one bound is open on
// the other side. An analog value is inside when one of its elements is, and outside when one
// is; element i meets element i of an analog limit (its last one beyond it).
//
// A limit object that has not delivered holds the result back; one that is auto-masked takes
// no part. The tested object's automatic mask is the instance's.
#include <cstdint>

#include "base/garray.h"
#include "definition/g2serialObjectSourceData.h"
#include "drivers/gvalueProcessor.h"
#include "stationobjects/g2driverObjectBinding.h"

// The record of one of the three values of an instance: the tested value or a limit.
// For a limit: autoMask set, absent; noValue set and autoMask clear, awaited.
class glimitValueData : public g2serialObjectSourceData {
public:
    uint32_t number = 0;   // a digital value
    garray<double> values; // an analog value, over and under range as +/- HUGE_VAL

    g2serialObjectSourceData* clone() const override;
};

class glimitProcessor : public gvalueProcessor, public g2driverObjectBindingOwner {
public:
    static constexpr int32_t inside = 1;
    static constexpr int32_t strictlyInside = 2;
    static constexpr int32_t outside = 3;
    static constexpr int32_t strictlyOutside = 4;
    // Positions of the three records in an instance's group.
    static constexpr int32_t testedPosition = 0;
    static constexpr int32_t minimumPosition = 1;
    static constexpr int32_t maximumPosition = 2;

    g2driverObjectBinding testedBinding;
    g2driverObjectBinding minBinding;
    g2driverObjectBinding maxBinding;
    valueKind testedKind = valueKind::none; // digital or analog, from the SOURCE line
    uint32_t minUnsigned = 0;
    uint32_t maxUnsigned = 0;
    double minValue;       // -HUGE_VAL while no lower number is given
    double maxValue;       // +HUGE_VAL while no upper number is given
    int32_t limitType = 0; // 0 until LIMIT_TYPE

    glimitProcessor();

    // The word after LIMIT: ANALOG or DIGITAL, and nothing after it.
    int parseArguments(int readResult, const char* rest) override;
    // LIMIT_TYPE, MIN_VALUE, MAX_VALUE, MIN_OBJECT, MAX_OBJECT, then the tested binding's
    // OBJECT and PARAMETER; END.
    int setAttribute(int32_t token, const gstr& value) override;
    // The tested object and the limit objects must be of the tested kind (see
    // requireObjectKind): a limit object of another kind leaves its bound not given.
    void setDefaults() override;
    // A tested object, a bound and a LIMIT_TYPE.
    int isComplete() override;
    int acceptsKind(valueKind kind) const override { return kind == valueKind::bistate; }
    void setDriver(gdriver* driver) override;
    void resolve() override;
    void subscribe(gobserverGroup& list, g2device& device) override;
    g2serialObjectSourceData* createSourceData() override;
    // Bounds given as numbers keep their values.
    void invalidate(g2serialObjectSourceData& holder) override;

    // What the three bindings report, each with its own record of the instance.
    void onValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                 const g2serialObjectParameterValueTreeLeaf& leaf) override;
    void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override;
    void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) override;

private:
    int32_t minimumMode = 0; // 0 not given, 1 a number, 2 an object
    int32_t maximumMode = 0;

    bool lowerGiven() const { return minimumMode == 1 || (minimumMode == 2 && minBinding.dataObject); }
    bool upperGiven() const { return maximumMode == 1 || (maximumMode == 2 && maxBinding.dataObject); }
    int setBound(int32_t token, const gstr& value);
    int openBound(int32_t token, const gstr& value);
    void storeValue(glimitValueData& record, const g2serialObjectParameterValueTreeLeaf& leaf) const;
    // When the tested value and the limits allow, the on/off value of the instance.
    void evaluate(g2serialObjectSourceData& instance, const g2driverParameterValueHashtable& parameters);
    // The instance loses its value when the tested value is gone or a limit is awaited.
    void checkNoValue(g2serialObjectSourceData& instance, const g2driverParameterValueHashtable& parameters);
};
