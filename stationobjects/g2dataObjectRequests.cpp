/*
 * Holds mask and value changes for a data object until execute applies them. The constructors swap
 * the parameter values out of the sender's table, so each request keeps its own. On execution
 * those values select leaves of the object, and each store goes through a leaf under that leaf's
 * own key.
 */
#include "stationobjects/g2dataObjectRequests.h"

#include "stationobjects/g2serialObject.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2serialObjectParameterValueTreeLeaf.h"

// Any non-zero mask is stored as 1, so 5 masks just as 1 does.
grequestDataObjectMask::grequestDataObjectMask(g2deviceDataObject& object, g2driverParameterValueHashtable& values, int32_t mask)
    : object(object), mask(mask ? 1 : 0)
{
    this->values.swap(values);
}

void grequestDataObjectMask::execute()
{
    for (g2serialObjectParameterValueTreeLeaf* leaf : object.leavesSelectedBy(values))
        leaf->setMasked(leaf->key, mask);
}

grequestDataObjectValue::grequestDataObjectValue(g2deviceDataObject& object, g2driverParameterValueHashtable& values)
    : object(object)
{
    this->values.swap(values);
}

void grequestDataObjectValue::execute()
{
    // The definition's value type picks the setter, so without a definition the request ends
    // before a leaf is looked up.
    if (!object.definition)
        return;
    g2serialObjectParameterValueTreeLeaf& leaf = object.leafFor(values);
    switch (object.definition->valueType) {
    case valueKind::bistate: leaf.setBistate(leaf.key, integer ? 1 : 0, 1); break;
    case valueKind::digital: leaf.setDigital(leaf.key, integer, 1); break;
    case valueKind::analog:
        // With noIndex (-1) the value is pushed as the newest; index 0 already addresses a stored
        // position.
        if (index == noIndex)
            leaf.pushAnalog(leaf.key, real, mark, 1);
        else
            leaf.setAnalogAt(leaf.key, index, real, mark, 1);
        break;
    case valueKind::string: leaf.setString(leaf.key, text, 1); break;
    default: break;
    }
}

grequestDataObjectValues::grequestDataObjectValues(g2deviceDataObject& object, g2driverParameterValueHashtable& values,
                                                   const std::vector<double>& reals, const std::vector<int8_t>& marks)
    : object(object)
{
    this->values.swap(values);
    // Copied one by one, so the sender's vectors need not outlive the constructor.
    for (double r : reals)
        this->reals.append(r);
    for (int8_t m : marks)
        this->marks.append(m);
}

void grequestDataObjectValues::execute()
{
    g2serialObjectParameterValueTreeLeaf& leaf = object.leafFor(values);
    leaf.setValueArrays(leaf.key, reals, marks, 1);
}
