/*
 * Feeds an analog register from a driver's data object. The settings are read first, with HUGE_VAL
 * marking a number not yet given; afterwards each delivery is turned into a list of values and
 * statuses, scaled, and handed to the register's supplement in one call. Mask changes and lost
 * data go to the register itself instead.
 */
#include "registers/ganalogDriverSource.h"

#include <vector>

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "stationobjects/g2serialObject.h"
#include "stationobjects/g2deviceDataObject.h"

int ganalogDriverSource::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwFACTOR: return parseNumberOnce(value, factor, HUGE_VAL);
    case kwOFFSET: return parseNumberOnce(value, offset, HUGE_VAL);
    default: {
        // The binding is asked first; only a keyword it does not know goes on to gparseObject.
        const int result = gdeviceObjectBinding::setAttribute(token, value);
        return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
    }
    }
}

void ganalogDriverSource::setDefaults()
{
    if (factor == HUGE_VAL)
        factor = 1.0;
    if (offset == HUGE_VAL)
        offset = 0.0;
    gdeviceObjectBinding::setDefaults();
    gparseObject::setDefaults();
}

int ganalogDriverSource::isComplete() { return gdeviceObjectBinding::isComplete() && gparseObject::isComplete() ? 1 : 0; }

gregister& ganalogDriverSource::ownerRegister() { return owner.owner; }

void ganalogDriverSource::valueChanged()
{
    const g2serialObjectParameterValueTreeLeaf* leaf = deliveredLeaf;
    if (!leaf)
        return;
    const bool usable = leaf->isUsable();
    std::vector<double> values;
    std::vector<int8_t> statuses;
    if (leaf->owner.definition && leaf->owner.definition->valueType == valueKind::analog) {
        // The element count is kept even when the leaf is unusable; its values then start at 0.
        const auto count = static_cast<size_t>(leaf->analogValues.count);
        values.assign(count, 0.0);
        statuses.assign(count, 0);
        if (usable) {
            for (size_t i = 0; i < count; ++i) {
                values[i] = leaf->analogValues.data[i];
                // The list of states may be shorter than the list of values; an element without a
                // state gets 0.
                statuses[i] = i < static_cast<size_t>(leaf->analogStates.count) ? leaf->analogStates.data[i] : 0;
            }
        }
    } else {
        values.assign(1, usable ? static_cast<double>(leaf->digital) : 0.0);
        statuses.assign(1, 0);
    }
    for (size_t i = 0; i < values.size(); ++i) {
        // With factor -0.5 and offset 100 a value of 20 becomes 90, and a status of 1 becomes -1.
        values[i] = values[i] * factor + offset;
        // Scaled the other way round, over range becomes under range.
        if (factor < 0)
            statuses[i] = static_cast<int8_t>(-statuses[i]);
    }
    owner.setValues(values, statuses, valueChange::fresh);
}

void ganalogDriverSource::maskChanged(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }

void ganalogDriverSource::dataMissing() { owner.owner.setError(registerError::raised, registerNews::told); }
