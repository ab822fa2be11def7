/*
 * Reads a reference to a data object, with its parameter values, and ties it to a device. OBJECT
 * is looked up through driver, which has to be set before that line is read. setDefaults then
 * checks the values against the object's declarations, and subscribe links the binding to the
 * device's object of the same name. From then on new values, mask changes and losses go straight
 * to owner, and are dropped when there is none.
 */
#include "stationobjects/g2driverObjectBinding.h"

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"
#include "definition/gobserver.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2driverObjectSubscription.h"
#include "stationobjects/gdriver.h"

int parseParameterValueLine(const gstr& value, gtypedValueTable& values)
{
    gstr parameterName;
    const char* next = nullptr;
    if (parameterName.interpretItem(value.c_str(), next) != 2 || parameterName.length == 0)
        return setter::badValue;
    // Tested before the value is parsed, so a repeated name answers givenTwice even when its value
    // is bad.
    if (values.findValue(parameterName))
        return setter::givenTwice;
    gtypedValue parsed;
    const char* end = nullptr;
    if (parsed.parse(next, end) != 1)
        return setter::badValue;
    auto* entry = new gtypedValue();
    *entry = parsed;
    // Set after the copy, because assignment carries the name over as well.
    entry->name = parameterName;
    entry->defined = 1;
    if (!values.enter(entry)) {
        delete entry;
        return setter::givenTwice;
    }
    return setter::accepted;
}

int g2driverObjectBinding::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwOBJECT: {
        if (dataObject)
            return setter::givenTwice;
        gstr objectName;
        if (!parseOneItem(value, objectName) || !driver)
            return setter::badValue;
        g2serialObject* found = driver->findObject(objectName);
        // A writer skips markReferenced altogether. dataObject is set only after this test, so a
        // refused OBJECT line leaves it null and a later one can still be accepted.
        if (!writer && found->markReferenced() != setter::accepted)
            return setter::badValue;
        dataObject = found;
        return setter::accepted;
    }
    case kwPARAMETER: return parseParameterValueLine(value, parameterValues);
    default: return gparseObject::setAttribute(token, value);
    }
}

void g2driverObjectBinding::setDefaults()
{
    if (dataObject) {
        jhashIterator values(parameterValues);
        gtypedValue* v = nullptr;
        while (values.get(v)) {
            // The first value refused ends the loop and skips the base class's defaults; with
            // dataObject null, isComplete answers 0.
            if (!dataObject->parameters.bindName(v->name, gparameterDeclaration::commandParameter, v->kind)) {
                dataObject = nullptr;
                return;
            }
        }
    }
    gparseObject::setDefaults();
}

int g2driverObjectBinding::isComplete() { return dataObject && gparseObject::isComplete() ? 1 : 0; }

void g2driverObjectBinding::update(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                   const g2serialObjectParameterValueTreeLeaf& leaf)
{
    if (owner)
        owner->onValue(holder, parameters, leaf);
}

void g2driverObjectBinding::subscribe(gobserverGroup& list, g2device& device)
{
    if (!dataObject)
        return;
    g2deviceDataObject* observed = device.dataObjects.findElement(dataObject->name);
    if (!observed)
        return;
    // The node joins the list before it becomes a dependent, because a subscription without a list
    // drops its notices.
    auto* node = new g2driverObjectSubscription(*this, observed);
    list.add(node);
    observed->addDependent(*node, parameterValues);
}

const gparameterDeclarationList* g2driverObjectBinding::referencedParameters() const
{
    return dataObject && dataObject->defined ? &dataObject->parameters : nullptr;
}

const gtypedValueTable* g2driverObjectBinding::referencedDefaults() const { return dataObject ? &dataObject->defaults : nullptr; }

void g2driverObjectBinding::autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    if (owner)
        owner->autoMaskChanged(holder, parameters);
}

void g2driverObjectBinding::reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    if (owner)
        owner->reportNoValue(holder, parameters);
}
