#pragma once
// A data object of a structured driver: a typed value with one value per combination of its
// parameters, fed by its SOURCE. The object is also the value sink of its SOURCE: the source
// delivers into the object, which stores the value in the leaf of that combination of
// parameter values (the leaf that the state record points back to).
//
// The driver's OBJECT line makes and opens it (parseType must answer 1, then setOwner); every
// look-up of the object by name through the driver calls setOwner again. References from
// outside the driver call markReferenced, so that an object declared INTERNAL YES can refuse
// them and an object already referred to cannot be declared internal afterwards.
#include <cstdint>
#include <memory>

#include "base/garray.h"
#include "base/gobject.h"
#include "base/gstr.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gparseObject.h"
#include "definition/gvalueKind.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

class gbyteStream;
class gdriver;
class gvalueProcessor;
class g2deviceDataObject;
class g2serialObject;
class g2serialObjectSourceData;

// What a value source delivers into: the data object (or the composite source that owns it).
// Every operation takes first the state record of the one value concerned and then the
// parameter values that selected it, which are passed on unchanged.
class gvalueSink {
public:
    virtual ~gvalueSink() = default;

    // The polled object (on one device) whose value the record belongs to.
    virtual g2deviceDataObject* dataObjectOf(g2serialObjectSourceData& holder) = 0;
    // The data object at the end of the chain: its value type, ELEMENTS and driver.
    virtual g2serialObject* getDescriptor() = 0;
    virtual g2serialObject* getDriverContext() = 0;

    // The source changed the record's void bit (autoMask).
    virtual void autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) = 0;
    // The source made the record not valid (noValue).
    virtual void reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters) = 0;

    virtual void setBistate(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, int32_t on) = 0;
    virtual void setDigital(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                            uint32_t value) = 0;
    virtual void setValueArrays(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                const garray<double>& values, const garray<int8_t>& states) = 0;
    virtual void pushAnalog(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, double value,
                            int8_t state) = 0;
    virtual void setString(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                           const gstr& text) = 0;
};

class g2serialObject : public gobject, public gparseObject, public gvalueSink {
public:
    // INTERNAL, with the mark of an object referred to from outside before INTERNAL was read.
    enum class internalMark : int32_t {
        refused = -2,
        notGiven = -1,
        no = 0,
        yes = 1,
    };

    gdriver* owner = nullptr; // the driver that last looked the object up
    // PARAMETER declarations in declaration order (kind commandParameter), typed by their
    // default values, which `defaults` holds by name.
    gparameterDeclarationList parameters{5};
    g2driverParameterValueHashtable defaults{5};
    valueKind valueType = valueKind::none; // none until OBJECT
    internalMark internal = internalMark::notGiven;
    gindexedPtrArray<gstr> valueNames; // VALUE_NAME, by value number
    int32_t elements = 0;              // analog history length; 0 until given
    std::unique_ptr<gvalueProcessor> source;

    g2serialObject();
    ~g2serialObject() override;

    // PARAMETER, SOURCE, VALUE_NAME (digital only), INTERNAL and ELEMENTS (analog only); other
    // keywords go to the parse object (2 for unknown ones).
    int setAttribute(int32_t token, const gstr& value) override;
    // INTERNAL not given (or refused) becomes NO, ELEMENTS 1; the object becomes defined.
    void setDefaults() override;
    // A SOURCE was given.
    int isComplete() override;

    // The type word of the OBJECT line (ANALOG, BISTATE, DIGITAL or STRING): 1 when it ends the
    // text, 2 when a comma follows, 0 (type unchanged) for anything else.
    int parseType(const char* text);
    // Records the driver and hands it to the SOURCE.
    void setOwner(gdriver* driver);
    // Lets the SOURCE resolve its names once its driver has been read.
    void resolveSource();
    // A reference from outside the driver: refused (badValue) when the object is INTERNAL YES,
    // else accepted, and an object not yet declared either way can no longer become internal.
    int markReferenced();

    // The text of VALUE_NAME n, or the null string.
    const gstr& valueName(uint32_t n) const;
    // The lowest value number whose name equals the text: 1 and n, else 0.
    int findValueByName(const gstr& text, uint32_t& n) const;
    // Each value name in ascending order of number (the byte 1, the number, the text), then 0.
    void writeValueNames(gbyteStream& stream) const;
    // Replaces the value names by a list that writeValueNames wrote. A list that is cut short,
    // holds an entry byte other than 0 or 1 or names one number twice throws fsocketError
    // (13 short, 3 malformed) and leaves the names as they were.
    void readValueNames(gbyteStream& stream);

    // The value sink of the SOURCE: each setter stores into the record's leaf and tells the
    // leaf's owner (notify flag 1).
    g2deviceDataObject* dataObjectOf(g2serialObjectSourceData& holder) override;
    g2serialObject* getDescriptor() override { return this; }
    g2serialObject* getDriverContext() override { return this; }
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
    int setParameter(const gstr& value);
    int setSource(const gstr& value);
    int setValueName(const gstr& value);
    int setElements(const gstr& value);
};
