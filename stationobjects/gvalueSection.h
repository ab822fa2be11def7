#pragma once
// SECTION of a value definition: a number read from the bytes that its driver data reference
// finds, rotated left by ROTATE_LEFT plus ROTATE_PARAM, XORed and masked (MASK), then handed to
// the value definition that owns the section.
#include <cstdint>

#include "base/garray.h"
#include "stationobjects/g2driverObjectRef.h"
#include "definition/gmaskRotation.h"
#include "stationobjects/grotateParam.h"
#include "definition/gparseObject.h"
#include "stationobjects/gnumberEncoding.h"

class g2serialObject;

// What a section reports to (the value definition, with the argument it gave the section).
class gvalueSectionOwner {
public:
    virtual ~gvalueSectionOwner() = default;
    // The data object that the section's names belong to.
    virtual g2serialObject* ownerContext() = 0;
    virtual void sectionAvailabilityChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                            int32_t argument) = 0;
    virtual void sectionNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                int32_t argument) = 0;
    virtual void sectionValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, uint32_t value,
                              int32_t argument) = 0;
};

class gvalueSection : public gparseObject {
public:
    gvalueSection(gvalueSectionOwner& owner, int32_t argument) : owner(owner), argument(argument) {}

    g2driverObjectRef<gvalueSection> reference{*this};
    gnumberEncoding encoding;
    gmaskRotation maskRotation;
    gvalueSectionOwner& owner;
    gptrArray<grotateParam> rotateParameters;
    int32_t argument;

    // ROTATE_PARAM, then the encoding (no signed types), MASK and ROTATE_LEFT, the reference's
    // keywords and END.
    int setAttribute(int32_t token, const gstr& value) override;
    // ROTATE_LEFT 0, the reference's defaults and WIDTH 0 when not given.
    void setDefaults() override;
    // A MASK, a complete reference and a complete encoding.
    int isComplete() override;

    // What the reference asks of its owner.
    g2serialObject* ownerContext() { return owner.ownerContext(); }
    void decode(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t length);
    void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
    {
        owner.sectionAvailabilityChanged(holder, parameters, argument);
    }
    void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
    {
        owner.sectionNoValue(holder, parameters, argument);
    }
};
