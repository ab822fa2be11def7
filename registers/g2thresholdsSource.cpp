/*
 * Turns the value delivered by a bound data object into the value of a digital register. Parsing
 * fills the steps, the choice of element and the binding; setDefaults then settles the choice
 * before isComplete judges it. Afterwards each delivered value is reduced to one number,
 * classified by the steps and set on the owner as fresh, while masks and lost data go straight to
 * the register.
 */
#include "registers/g2thresholdsSource.h"

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"
#include "stationobjects/g2deviceDataObject.h"

int g2thresholdsSource::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwVALUE)
        return setChoice(value);
    int result = steps.setAttribute(token, value);
    if (result == setter::unknown)
        result = gdeviceObjectBinding::setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

int g2thresholdsSource::setChoice(const gstr& text)
{
    // Tested before the word is parsed, so a second VALUE is reported as given twice even when its
    // word is bad.
    if (valueChoice != notGiven)
        return setter::givenTwice;
    int32_t word = -1;
    if (parseKeyword(text.c_str(), word) != 1)
        return setter::badValue;
    switch (word) {
    case kwVALUE: valueChoice = value; break;
    case kwMINIMUM: valueChoice = minimum; break;
    case kwMAXIMUM: valueChoice = maximum; break;
    default: return setter::badValue;
    }
    return setter::accepted;
}

void g2thresholdsSource::setDefaults()
{
    gdeviceObjectBinding::setDefaults();
    gparseObject::setDefaults();
    if (valueChoice == notGiven)
        valueChoice = value;
}

int g2thresholdsSource::isComplete()
{
    if (!steps.isComplete() || !gdeviceObjectBinding::isComplete() || !gparseObject::isComplete())
        return 0;
    const g2serialObject* object = objectBlock.dataObject;
    // A choice still at notGiven passes only with an analog object, so for a digital one
    // setDefaults has to run first.
    return valueChoice == value || (object && object->valueType == valueKind::analog) ? 1 : 0;
}

gregister& g2thresholdsSource::ownerRegister() { return owner.owner; }

void g2thresholdsSource::valueChanged()
{
    const g2serialObjectParameterValueTreeLeaf* leaf = deliveredLeaf;
    const bool usable = leaf && leaf->isUsable() && !leaf->isMasked();
    const bool analog = leaf && leaf->owner.definition && leaf->owner.definition->valueType == valueKind::analog;
    // A missing leaf or one without a definition also lands here; usable is false without a leaf,
    // so it is not dereferenced and 0 is classified.
    if (!analog) {
        owner.setValue(steps.classify(usable ? static_cast<double>(leaf->digital) : 0.0), valueChange::fresh);
        return;
    }
    const garray<double>& elements = leaf->analogValues;
    // Tested before usable, so an empty analog object gives BOTTOM even when its value is not
    // usable; it also keeps the index below from becoming -1.
    if (elements.count == 0) {
        // No element to choose: no number to classify.
        owner.setValue(steps.bottom, valueChange::fresh);
        return;
    }
    if (!usable) {
        owner.setValue(steps.classify(0.0), valueChange::fresh);
        return;
    }
    int32_t chosen = elements.count - 1;
    if (valueChoice == minimum || valueChoice == maximum) {
        chosen = 0;
        // Strict comparisons keep the first of equal elements: for 4, 2, 2 minimum chooses index
        // 1.
        for (int32_t i = 1; i < elements.count; ++i)
            if (valueChoice == minimum ? elements[i] < elements[chosen] : elements[i] > elements[chosen])
                chosen = i;
    }
    owner.setValue(steps.classify(elements[chosen]), valueChange::fresh);
}

void g2thresholdsSource::maskChanged(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }

void g2thresholdsSource::dataMissing() { owner.owner.setError(registerError::raised, registerNews::told); }
