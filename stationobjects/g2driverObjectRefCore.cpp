/*
 * Holds what references to commands and to data objects share: choosing the values that select a
 * reader's record, passing on only changes of state, and filling in defaults. Both forms of update
 * throw here, so each kind of reference has to override the one that its subscription calls.
 */
#include "stationobjects/g2driverObjectRefCore.h"

#include "base/gexception.h"
#include "definition/g2serialObjectSourceData.h"
#include "definition/gparameterDeclaration.h"

void g2driverObjectRefCore::mergeParameterValues(const g2driverParameterValueHashtable& source,
                                                 const gparameterDeclarationList* readerDeclarations,
                                                 g2driverParameterValueHashtable& target) const
{
    // Own values win over the source's. With A = 1 fixed here, a source of A = 5 and B = 2, and a
    // reader that declares both, the target gets B = 2 and then A = 1. Own values are added even
    // when the reader does not declare them.
    if (readerDeclarations)
        target.addFrom(parameterValues, source, *readerDeclarations);
    jhashIterator own(parameterValues);
    gtypedValue* v = nullptr;
    while (own.get(v))
        target.setValue(*v);
}

void g2driverObjectRefCore::setAutoMask(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                        int32_t flag)
{
    if (holder.changeAutoMask(flag != 0))
        autoMaskChanged(holder, parameters);
}

void g2driverObjectRefCore::lost(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    if (holder.hasFlag(g2serialObjectSourceData::noValue))
        return;
    // Set before the report, so that a further loss for this record during reportNoValue ends at
    // the test above.
    holder.setFlag(g2serialObjectSourceData::noValue, true);
    reportNoValue(holder, parameters);
}

void g2driverObjectRefCore::update(g2serialObjectSourceData&, const g2driverParameterValueHashtable&,
                                   const g2serialObjectParameterValueTreeLeaf&)
{
    throw gtextException("g2driverObjectRefCore::update(g2serialObjectSourceData &,const g2driverParameterValueHashtable &,"
                         "const g2serialObjectParameterValueTreeLeaf &) was called");
}

void g2driverObjectRefCore::update(g2serialObjectSourceData&, const g2driverParameterValueHashtable&, const g2serialTransaction&)
{
    throw gtextException("g2driverObjectRefCore::update(g2serialObjectSourceData &,const g2driverParameterValueHashtable &,"
                         "const g2serialTransaction &) was called");
}

void g2driverObjectRefCore::addDefaultParameterValues(const gtypedValueTable& contextValues)
{
    // While the declarations are null nothing is added, and parameterValues keeps just the
    // reference's own values.
    if (const gparameterDeclarationList* declarations = referencedParameters())
        parameterValues.addDefaults(*declarations, contextValues, referencedDefaults());
}
