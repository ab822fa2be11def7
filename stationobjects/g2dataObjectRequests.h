#pragma once
// The changes that programs make to the data objects of a G2DEVICE, carried to the
// request-queue thread, which alone stores into the objects' values. Each request owns its
// parameter values (moved in) and its value, so that a sender that stops waiting leaves nothing
// that the worker could reach; the data object belongs to the open station.
#include <cstdint>
#include <vector>

#include "base/garray.h"
#include "base/grequest.h"
#include "base/gstr.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

class g2deviceDataObject;

// Masks (1) or unmasks (0) every value of the object that the given parameter values select;
// parameters not given select all their values.
class grequestDataObjectMask : public grequest {
public:
    // The values are taken over; the table comes back empty.
    grequestDataObjectMask(g2deviceDataObject& object, g2driverParameterValueHashtable& values, int32_t mask);
    void execute() override;

private:
    g2deviceDataObject& object;
    g2driverParameterValueHashtable values;
    int32_t mask;
};

// One value of the object's instance for the parameter values (made when new): a bistate or
// digital value, a string, or an analog value with its mark, appended as the newest at index
// noIndex, else stored at the zero-based index.
class grequestDataObjectValue : public grequest {
public:
    static constexpr int32_t noIndex = -1;
    // The values are taken over; the table comes back empty.
    grequestDataObjectValue(g2deviceDataObject& object, g2driverParameterValueHashtable& values);
    void execute() override;

    uint32_t integer = 0; // bistate or digital
    int32_t index = noIndex;
    double real = 0;
    int8_t mark = 0;
    gstr text;

private:
    g2deviceDataObject& object;
    g2driverParameterValueHashtable values;
};

// Every analog value of the instance with its mark.
class grequestDataObjectValues : public grequest {
public:
    grequestDataObjectValues(g2deviceDataObject& object, g2driverParameterValueHashtable& values,
                             const std::vector<double>& reals, const std::vector<int8_t>& marks);
    void execute() override;

private:
    g2deviceDataObject& object;
    g2driverParameterValueHashtable values;
    garray<double> reals;
    garray<int8_t> marks;
};
