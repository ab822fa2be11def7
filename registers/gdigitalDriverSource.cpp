/*
 * Passes what the device binding delivers on to the digital register: a new value goes to the
 * owning supplement, mask changes and losses to the register itself. Value names are looked up in
 * the bound data object each time, and each lookup copes with no object being bound.
 */
#include "registers/gdigitalDriverSource.h"

#include "stationobjects/g2serialObject.h"
#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"

int gdigitalDriverSource::setAttribute(int32_t token, const gstr& value)
{
    // The binding sees each keyword first. Only unknown goes on to gparseObject, so a binding
    // keyword with a bad value keeps its own error.
    const int result = gdeviceObjectBinding::setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

void gdigitalDriverSource::setDefaults()
{
    gdeviceObjectBinding::setDefaults();
    gparseObject::setDefaults();
}

int gdigitalDriverSource::isComplete() { return gdeviceObjectBinding::isComplete() && gparseObject::isComplete() ? 1 : 0; }

gstr gdigitalDriverSource::getValueName(int32_t of)
{
    const g2serialObject* object = objectBlock.dataObject;
    return object ? object->valueName(static_cast<uint32_t>(of)) : gstr();
}

int gdigitalDriverSource::findValueByName(const gstr& name, int32_t& found)
{
    // The result goes through a local, so found keeps the caller's value when 0 is returned.
    uint32_t v = 0;
    if (!objectBlock.dataObject || !objectBlock.dataObject->findValueByName(name, v))
        return 0;
    found = static_cast<int32_t>(v);
    return 1;
}

void gdigitalDriverSource::writeValueNames(gbyteStream& stream)
{
    if (objectBlock.dataObject)
        objectBlock.dataObject->writeValueNames(stream);
    else
        stream.writeByte(0);
}

gregister& gdigitalDriverSource::ownerRegister() { return owner.owner; }

void gdigitalDriverSource::valueChanged()
{
    // A null leaf counts as 0 as well. A usable leaf of 7 sets 7; once masked, it sets 0.
    const g2serialObjectParameterValueTreeLeaf* leaf = deliveredLeaf;
    owner.setValue(leaf && leaf->isUsable() && !leaf->isMasked() ? leaf->digital : 0, valueChange::fresh);
}

void gdigitalDriverSource::maskChanged(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }

void gdigitalDriverSource::dataMissing() { owner.owner.setError(registerError::raised, registerNews::told); }
